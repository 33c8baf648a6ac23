// qiantai-cardd import: loads member cards or certificates from a CSV file,
// all of them or none.
#include "cardimport.h"
#include "commandline.h"
#include "commands.h"

#include "base/logcategories.h"

#include <QDebug>
#include <QFile>

#include <cstdio>

namespace qiantai::cardd {

// Parses by hand instead of through Parse, because its two positional arguments would be rejected
// there as unexpected.
int ImportCommand(const QStringList& arguments)
{
    const QString command = QStringLiteral("import");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loads member cards or welfare certificates from a CSV file (UTF-8 or GBK) whose "
                       "first line names the "
                       "columns; all rows or none.\n"
                       "members: card_no, member_account, password, balance (yuan) [, points, status]\n"
                       "certificates: certificate_no, face_value (yuan) [, deduction (yuan), state]"));
    const DatabaseOptions database;
    database.addTo(parser);
    // Changes nothing but the hash cost that is passed to insertCards.
    const QCommandLineOption fast(QStringLiteral("fast-hashes"),
                                  QStringLiteral("Hash passwords at the least cost (for trials only)."));
    parser.addOption(fast);
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("members or certificates"));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The CSV file."));
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(arguments))
        return Usage(parser, parser.errorText(), command);
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(HelpText(parser, command)));
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    const QString kind = positional.value(0);
    // value(0) is empty when no argument was given, so missing arguments get this same usage
    // error; a count other than two fails too.
    if (positional.size() != 2 || (kind != QLatin1String("members") && kind != QLatin1String("certificates")))
        return Usage(parser, QStringLiteral("give members or certificates, and the file"), command);
    // Read only after the arguments check, so bad usage is reported before any database option is
    // judged.
    const std::optional<StoreLocation> location = database.location(parser);
    // location() has printed its reason already.
    if (!location)
        return 2;
    QFile file(positional[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError("cannot read", file.fileName());
        // Exit 1, not 2: the command line was right, but the file could not be read.
        return 1;
    }
    const bool members = kind == QLatin1String("members");
    // The whole file is read and parsed before the store is opened, so a CSV error loads nothing
    // and touches no database.
    const Result<CardImport> parsed =
        ParseCardImport(file.readAll(), members ? ImportKind::Members : ImportKind::Certificates);
    if (!parsed) {
        std::fprintf(stderr, "qiantai-cardd: %s: %s; nothing loaded\n", qPrintable(file.fileName()),
                     qPrintable(parsed.error()));
        return 1;
    }
    const CardImport& rows = parsed.value();
    // Built from rows.members only, as two lists whose indices match: card i goes with password i.
    // Certificates are handed over as they were parsed.
    QList<MemberCard> cards;
    QList<std::string> passwords;
    for (const ImportedMember& m : rows.members) {
        cards << m.card;
        passwords << m.password;
    }
    CardStore store(*location);
    // Stays -1 unless insertCards names a row, so an initialise failure prints no line.
    int failedRow = -1;
    Result<> loaded = store.initialise();
    if (loaded)
        loaded =
            store.insertCards(cards, passwords, rows.certificates,
                              parser.isSet(fast) ? HashCost::Minimum : HashCost::Interactive, &failedRow);
    if (!loaded) {
        const QString where =
            failedRow >= 0 ? QStringLiteral("line %1: ").arg(rows.lines.value(failedRow)) : QString();
        std::fprintf(stderr, "qiantai-cardd: %s: %s%s; nothing loaded\n", qPrintable(file.fileName()),
                     qPrintable(where), qPrintable(loaded.error()));
        return 1;
    }
    // Counts only the kind that was asked for.
    const int count = int(members ? rows.members.size() : rows.certificates.size());
    qCInfo(lcCardServer).noquote() << "import" << kind << "from" << file.fileName() << ":" << count
                                   << "loaded";
    std::printf("%d %s loaded\n", count, qPrintable(kind));
    return 0;
}

} // namespace qiantai::cardd

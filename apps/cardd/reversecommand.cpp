// qiantai-cardd reverse: the store gives a charge back, whichever till made
// it (a charge whose sale was never recorded, or one a till cannot undo).
#include "commandline.h"
#include "commands.h"

#include "base/logcategories.h"

#include <QDebug>

#include <cstdio>
#include <unistd.h>

namespace qiantai::cardd {

// Reads --journal and checks it, then asks the store to give that journal row back. The printed
// message and the exit status tell a database failure apart from a refusal.
int ReverseCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Gives a charge of the journal back (balance or certificate), whichever till made it."));
    const DatabaseOptions database;
    database.addTo(parser);
    const QCommandLineOption journal(QStringLiteral("journal"), QStringLiteral("Journal id of the charge."),
                                     QStringLiteral("id"));
    parser.addOption(journal);
    int status = 0;
    const QString command = QStringLiteral("reverse");
    if (!Parse(parser, arguments, &status, command))
        return status;
    bool ok = false;
    // A missing --journal leaves an empty value, which toLongLong rejects, so it gets the same
    // usage error as 0 or a negative id.
    const qint64 id = parser.value(journal).toLongLong(&ok);
    if (!ok || id <= 0)
        return Usage(parser, QStringLiteral("--journal wants the journal id of a charge"), command);
    const std::optional<StoreLocation> location = database.location(parser);
    if (!location)
        return 2;
    CardStore store(*location);
    // The caller's uid identifies who gave the money back; it is passed to the store and logged.
    const QString who = QStringLiteral("the store's reverse command (uid %1)").arg(::getuid());
    const ChargeAnswer a = store.reverseJournal(id, who);
    // Always logged, whatever the logging rules: money went back by hand.
    qCWarning(lcCardServer).noquote() << "reverse --journal" << id << "by" << who << "->"
                                      << (a.outcome == Outcome::Done ? QStringLiteral("done") : a.message);
    // Failed and Refused both exit 1 but print differently; any other outcome counts as given
    // back.
    if (a.outcome == Outcome::Failed) {
        PrintError("database", a.message);
        return 1;
    }
    if (a.outcome == Outcome::Refused) {
        std::fprintf(stderr, "qiantai-cardd: journal %lld: %s\n", (long long)id, qPrintable(a.message));
        return 1;
    }
    // replayed: the charge had already been given back, and repeating the command still exits 0.
    std::printf("journal %lld given back%s\n", (long long)id, a.replayed ? " (already before)" : "");
    return 0;
}

} // namespace qiantai::cardd

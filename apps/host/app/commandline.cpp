/*
 * Turns the host's arguments into a ParsedCommandLine whose outcome is Help, Version, Wrong with a
 * message, or Run with a filled HostCommandLine. Options are read first with QCommandLineParser.
 * The positional words then either pick a sub-command from the Commands table, within its own
 * argument count, or fill the window's store, centre and operator code. Afterwards a store is
 * required, a SQLite store gets a default centre beside it, and the report command's options are
 * checked.
 */
#include "commandline.h"

#include "store/databaseurl.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qiantai::host {
namespace {

struct CommandWord {
    const char* word;
    HostCommand command;
    // These bound how many positional words may follow the command word; export, for example,
    // takes one or two (TABLE [FILE.csv]).
    int minWords, maxWords; // the command's own arguments
};

const CommandWord Commands[] = {
    {"init-demo", HostCommand::InitDemo, 0, 0}, {"migrate", HostCommand::Migrate, 0, 0},
    {"query", HostCommand::Query, 1, 1},        {"check", HostCommand::Check, 0, 0},
    {"report", HostCommand::Report, 0, 0},      {"reservations", HostCommand::Reservations, 0, 0},
    {"import", HostCommand::Import, 2, 2},      {"export", HostCommand::Export, 1, 2},
    {"param", HostCommand::Param, 0, 2},        {"serial", HostCommand::Serial, 1, 1},
};

// A first argument that names no file or URL is meant as a sub-command.
bool LooksLikeCommand(const QString& arg)
{
    // Only letters and hyphens, starting with a letter: "migrate" matches, while "shop.db" or
    // "/var/pos/store.db" do not, since they hold a dot or a slash.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z-]*$"));
    return word.match(arg).hasMatch();
}

// Giving a value name makes the option take a value, and a fallback is what value() returns when
// the option is absent.
QCommandLineOption Option(const char* name, const char* value = nullptr, const char* fallback = nullptr)
{
    QCommandLineOption o(QString::fromLatin1(name));
    if (value)
        o.setValueName(QString::fromLatin1(value));
    if (fallback)
        o.setDefaultValue(QString::fromLatin1(fallback));
    return o;
}

void AddOptions(QCommandLineParser& parser)
{
    // Qt's own -platform NAME stays allowed; the application object reads it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(Option("platform", "NAME"));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
    for (const char* valued :
         {"db", "centre", "operator", "keys", "day", "cashier", "out", "cards", "release", "z", "till"})
        parser.addOption(Option(valued, "VALUE"));
    // These three always have a value: products 300, format text and width 42 when not given.
    parser.addOption(Option("products", "N", "300"));
    parser.addOption(Option("format", "FORMAT", "text"));
    parser.addOption(Option("width", "N", "42"));
    for (const char* flag : {"init-demo", "fullscreen", "print"})
        parser.addOption(Option(flag));
}

ParsedCommandLine Wrong(const QString& error)
{
    ParsedCommandLine p;
    p.outcome = ParsedCommandLine::Outcome::Wrong;
    p.error = error;
    return p;
}

void ReadReportOptions(const QCommandLineParser& parser, ReportOptions* report)
{
    report->day = parser.value(QStringLiteral("day"));
    report->cashier = parser.value(QStringLiteral("cashier")).trimmed();
    report->format = parser.value(QStringLiteral("format")).toLower();
    report->out = parser.value(QStringLiteral("out"));
    report->cards = parser.value(QStringLiteral("cards"));
    report->print = parser.isSet(QStringLiteral("print"));
    // A width that is not a number reads as 0.
    report->width = parser.value(QStringLiteral("width")).toInt();
    report->z = parser.value(QStringLiteral("z")).trimmed();
    report->till = parser.value(QStringLiteral("till")).trimmed();
}

// The sub-command's word and its own arguments; the window takes
// STORE [CENTRE [CODE]] instead.
ParsedCommandLine ReadPositional(QStringList positional, HostCommandLine line)
{
    const CommandWord* found = nullptr;
    // Compares the first word with every table entry; the words are distinct, so at most one
    // matches.
    if (!positional.isEmpty())
        for (const CommandWord& c : Commands)
            if (positional.first() == QLatin1String(c.word))
                found = &c;
    // A word that names no command but looks like one is refused here, rather than being taken as
    // the store.
    if (!found && !positional.isEmpty() && LooksLikeCommand(positional.first()))
        return Wrong(QStringLiteral("unknown command %1").arg(positional.first()));
    if (found) {
        positional.removeFirst();
        line.command = found->command;
        const QString word = QString::fromLatin1(found->word);
        // Query gets its own message because its one argument is the SQL statement.
        if (positional.size() < found->minWords)
            return Wrong(line.command == HostCommand::Query ? QStringLiteral("query: no SQL statement")
                                                            : word + QStringLiteral(": missing arguments"));
        if (positional.size() > found->maxWords)
            return Wrong(QStringLiteral("unexpected argument %1").arg(positional.value(found->maxWords)));
        // A sub-command takes no store from its positional words, since those go to line.words, so
        // its store must come from --db.
        line.words = positional;
    } else {
        if (positional.size() > 3)
            return Wrong(QStringLiteral("unexpected argument %1").arg(positional.value(3)));
        // Positional words fill only the fields the options left empty, in order: with --db a.db
        // and the word b.db, the store stays a.db and b.db becomes the centre.
        for (QString* field : {&line.store, &line.centre, &line.operatorCode})
            if (field->isEmpty() && !positional.isEmpty())
                *field = positional.takeFirst();
    }
    ParsedCommandLine p;
    p.line = line;
    return p;
}

} // namespace

// For a SQLite file the centre sits in the same directory, named after the store without its last
// suffix: /x/shop.db gives /x/shop-centre.db. A PostgreSQL URL gets no default.
QString DefaultCentre(const QString& store)
{
    if (IsPostgresUrl(store))
        return {};
    const QFileInfo f(store);
    return f.dir().filePath(f.completeBaseName() + QStringLiteral("-centre.db"));
}

ParsedCommandLine ParseHostCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddOptions(parser);
    // The parser takes the first element as the program name, so one is put in front of the
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("qiantai-host")} + arguments))
        return Wrong(parser.errorText());
    // Help is tested before version, so giving both yields help; neither needs a store.
    if (parser.isSet(QStringLiteral("help"))) {
        ParsedCommandLine p;
        p.outcome = ParsedCommandLine::Outcome::Help;
        return p;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        ParsedCommandLine p;
        p.outcome = ParsedCommandLine::Outcome::Version;
        return p;
    }
    HostCommandLine line;
    line.store = parser.value(QStringLiteral("db"));
    line.centre = parser.value(QStringLiteral("centre"));
    line.operatorCode = parser.value(QStringLiteral("operator"));
    line.keys = parser.value(QStringLiteral("keys"));
    line.release = parser.value(QStringLiteral("release"));
    line.initDemo = parser.isSet(QStringLiteral("init-demo"));
    line.fullScreen = parser.isSet(QStringLiteral("fullscreen"));
    // Without --products this is 300, and a value that is not a number reads as 0.
    line.products = parser.value(QStringLiteral("products")).toInt();
    ReadReportOptions(parser, &line.report);
    ParsedCommandLine p = ReadPositional(parser.positionalArguments(), line);
    if (p.outcome != ParsedCommandLine::Outcome::Run)
        return p;
    if (p.line.store.isEmpty())
        return Wrong(QStringLiteral("no store database: give --db FILE or --db postgresql://..."));
    // With a PostgreSQL store and no --centre the centre stays empty, because DefaultCentre
    // returns nothing for a URL.
    if (p.line.centre.isEmpty())
        p.line.centre = DefaultCentre(p.line.store);
    // Report options are checked only for the report command.
    if (p.line.command == HostCommand::Report)
        if (const Result<> usable = CheckReportOptions(p.line.report); !usable)
            return Wrong(usable.error());
    return p;
}

// The help text, listing each form of the command line.
QString HostUsage()
{
    return QStringLiteral(
        "Usage:\n"
        "  qiantai-host --db STORE [--centre CENTRE] [--operator CODE] [--init-demo] [--fullscreen] [--keys "
        "FILE]\n"
        "  qiantai-host STORE [CENTRE [CODE]]\n"
        "  qiantai-host init-demo --db STORE [--centre CENTRE] [--products N]\n"
        "  qiantai-host migrate --db STORE [--centre CENTRE]\n"
        "  qiantai-host check --db STORE [--centre CENTRE]\n"
        "  qiantai-host query --db STORE [--centre CENTRE] SQL\n"
        "  qiantai-host report --day YYYYMMDD --db STORE [--centre CENTRE] [--cashier CODE]\n"
        "               [--format text|csv|pdf] [--out FILE] [--cards URL] [--print] [--width 32|42|48]\n"
        "  qiantai-host report --z N|list --db STORE [--till NAME] [--out FILE] [--print]\n"
        "  qiantai-host import --db STORE [--centre CENTRE] TABLE FILE.csv\n"
        "  qiantai-host export --db STORE [--centre CENTRE] TABLE [FILE.csv]\n"
        "  qiantai-host param --db STORE [--centre CENTRE] [KEY [VALUE]]\n"
        "  qiantai-host reservations --db STORE [--centre CENTRE] [--release NUMBER]\n"
        "  qiantai-host serial SN --db STORE [--centre CENTRE]\n"
        "  qiantai-host --help | --version\n"
        "\n"
        "STORE and CENTRE are SQLite files or postgresql:// URLs without a password (libpq reads it\n"
        "from ~/.pgpass, PGPASSFILE or PGPASSWORD). CENTRE defaults to STORE-centre.db beside a SQLite\n"
        "store. Only migrate and init-demo create a database or change its schema; a wrong command\n"
        "line ends with status 2.\n"
        "\n"
        "Commands: init-demo | query SQL | check | report | migrate | import | export | param | "
        "reservations | serial\n");
}

} // namespace qiantai::host

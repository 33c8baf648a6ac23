/*
 * Gathers the command-line handling that the server and the store's commands share.
 * DatabaseOptions declares the database options. addTo registers them before parsing, and
 * location() reads them afterwards: it turns --db into a StoreLocation and, for PostgreSQL only,
 * fills in the password from a private file or the environment. NumberOption and PrivateFile print
 * their own reasons on stderr and return false, so the caller only picks an exit status. Parse,
 * Usage and HelpText give each command the same --help and bad-argument handling, and a bad
 * command line exits with 2.
 */
#include "commandline.h"

#include <QFile>
#include <QTextStream>

#include <sys/stat.h>

#include <cstdio>

namespace qiantai::cardd {

// All three options take a value. --db-password-file has no default, so isSet tells whether it was
// given; the other two always have a value to read.
DatabaseOptions::DatabaseOptions()
    : db(QStringLiteral("db"),
         QStringLiteral("SQLite file (created readable by its owner only), or "
                        "postgresql://user@host:port/database."),
         QStringLiteral("database"), QStringLiteral("qiantai-cardd.sqlite")),
      passwordFile(QStringLiteral("db-password-file"),
                   QStringLiteral("File whose first line is the PostgreSQL password (else "
                                  "QIANTAI_CARDD_DB_PASSWORD, else libpq's own: PGPASSWORD, ~/.pgpass)."),
                   QStringLiteral("file")),
      wait(QStringLiteral("db-wait-ms"),
           QStringLiteral("Longest wait for a database lock or statement; keep it well below the tills' "
                          "ReadTimeout."),
           QStringLiteral("ms"), QStringLiteral("2000"))
{
}

void DatabaseOptions::addTo(QCommandLineParser& parser) const
{
    // Must run before the parser parses, or location() would read options the parser never knew.
    parser.addOptions({db, passwordFile, wait});
}

std::optional<StoreLocation> DatabaseOptions::location(const QCommandLineParser& parser) const
{
    // The parse error is printed here, so callers only see an empty optional and exit.
    Result<StoreLocation> parsed = ParseStoreLocation(parser.value(db));
    if (!parsed) {
        std::fprintf(stderr, "qiantai-cardd: %s\n", qPrintable(parsed.error()));
        return std::nullopt;
    }
    StoreLocation location = std::move(parsed).value();
    // The wait is read for every driver, SQLite included; a value below 1, such as 0, stops here.
    if (!NumberOption(parser, wait, 1, &location.waitMs))
        return std::nullopt;
    // The PostgreSQL password: never on the command line (where every user
    // of the machine can read it), but from a file or the environment.
    if (location.driver != QLatin1String("QPSQL"))
        return location;
    // A password written inside the --db URL is refused rather than ignored, since the URL was
    // given on the command line.
    if (!location.password.isEmpty()) {
        std::fprintf(stderr, "qiantai-cardd: put the database password in --db-password-file or "
                             "QIANTAI_CARDD_DB_PASSWORD, not in the URL\n");
        return std::nullopt;
    }
    if (parser.isSet(passwordFile)) {
        QFile f(parser.value(passwordFile));
        // Checked before opening: a file that group or others may read is refused even though this
        // process could read it. A missing file passes here and fails at open below.
        if (!PrivateFile(f.fileName(), "--db-password-file"))
            return std::nullopt;
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "qiantai-cardd: cannot read %s\n", qPrintable(f.fileName()));
            return std::nullopt;
        }
        // Only the first line counts, trimmed of whitespace and its newline; an empty file gives
        // an empty password.
        location.password = QString::fromUtf8(f.readLine()).trimmed();
        return location;
    }
    // The file, when given, wins over the environment; with neither, the password stays empty.
    location.password = qEnvironmentVariable("QIANTAI_CARDD_DB_PASSWORD");
    return location;
}

bool NumberOption(const QCommandLineParser& parser, const QCommandLineOption& option, int low, int* out)
{
    bool ok = false;
    // toInt fails on text, on an empty value and on numbers beyond int, so "abc" and "99999999999"
    // both get the message below.
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < low) {
        // The option is named by its first name, e.g. "--db-wait-ms wants a whole number from 1".
        std::fprintf(stderr, "qiantai-cardd: --%s wants a whole number from %d\n",
                     qPrintable(option.names().first()), low);
        return false;
    }
    *out = value;
    return true;
}

bool NumberOption(const QCommandLineParser& parser, const QCommandLineOption& option, int low, unsigned* out)
{
    int value = 0;
    if (!NumberOption(parser, option, low, &value))
        return false;
    *out = unsigned(value);
    return true;
}

bool PrivateFile(const QString& path, const char* what)
{
    struct stat status {};
    // When stat fails (missing file, no access), true lets the caller's own open report the real
    // reason.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return true; // reading it says why
    // Any group or other bit counts, write and execute included: 0600 and 0400 pass, while 0640
    // and 0604 fail.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return true;
    std::fprintf(stderr,
                 "qiantai-cardd: %s %s can be read by others than its owner; make it private: chmod 600 %s\n",
                 what, qPrintable(path), qPrintable(path));
    return false;
}

QString HelpText(const QCommandLineParser& parser, const QString& command)
{
    QString text = parser.helpText();
    // Qt's usage line is "Usage: PROGRAM [options] ..."; the command goes after the program.
    const QString options = QStringLiteral(" [options]");
    // With command "import", "Usage: PROGRAM [options]" becomes "Usage: PROGRAM import [options]";
    // with no command, or no " [options]" in the text, the help is left as it is.
    if (const qsizetype at = text.indexOf(options); !command.isEmpty() && at >= 0)
        text.insert(at, QLatin1Char(' ') + command);
    return text;
}

int Usage(const QCommandLineParser& parser, const QString& error, const QString& command)
{
    QTextStream err(stderr);
    err << "qiantai-cardd: " << error << "\n\n" << HelpText(parser, command);
    err.flush();
    // 2 is the exit status of every bad command line here, as in the callers' returns after a
    // failed option read.
    return 2;
}

bool Parse(QCommandLineParser& parser, const QStringList& arguments, int* status, const QString& command)
{
    // Added after the caller's own options, so --help is listed with them.
    const QCommandLineOption help = parser.addHelpOption();
    // A syntax error such as an unknown option is reported even when --help is also given.
    if (!parser.parse(arguments)) {
        *status = Usage(parser, parser.errorText(), command);
        return false;
    }
    // false with status 0: the caller exits successfully and does no work.
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(HelpText(parser, command)));
        *status = 0;
        return false;
    }
    // Callers of Parse take no positional arguments; only the first stray one is named in the
    // error.
    if (!parser.positionalArguments().isEmpty()) {
        *status = Usage(parser, QStringLiteral("unexpected argument ") + parser.positionalArguments().first(),
                        command);
        return false;
    }
    return true;
}

void PrintError(const char* what, const QString& error)
{
    std::fprintf(stderr, "qiantai-cardd: %s: %s\n", what, qPrintable(error));
}

} // namespace qiantai::cardd

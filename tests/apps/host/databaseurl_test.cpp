// The postgresql:// URL of a store: every libpq parameter reaches the
// driver, passwords stay off the command line, TLS is what the URL asks.
#include "pgserver.h"
#include "qstringprint.h"

#include "store/database.h"
#include "store/databaseurl.h"

#include <gtest/gtest.h>

namespace qiantai::host::test {
namespace {

TEST(DatabaseUrl, EveryParameterReachesTheDriver)
{
    // Percent escapes are decoded: application_name=till%2001%27s becomes till 01's, which reaches
    // the options as 'till 01\'s'.
    const Result<PostgresLocation> read = ReadPostgresUrl(QStringLiteral(
        "postgresql://till01@db.example:6432/qiantai_store?sslmode=verify-full&sslrootcert=/etc/"
        "qiantai/ca.crt&sslcert=/etc/qiantai/till.crt&sslkey=/etc/qiantai/till.key&connect_"
        "timeout=5&application_name=till%2001%27s"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const PostgresLocation& pg = read.value();
    EXPECT_EQ(pg.host, QStringLiteral("db.example"));
    EXPECT_EQ(pg.port, 6432);
    EXPECT_EQ(pg.database, QStringLiteral("qiantai_store"));
    EXPECT_EQ(pg.user, QStringLiteral("till01"));
    // Host, port, database and user go to their own fields. Every other query parameter becomes a
    // key='value' entry of connectOptions, and the entries are separated by semicolons, so each
    // one is looked up as a whole entry.
    for (const char* option :
         {"sslmode='verify-full'", "sslrootcert='/etc/qiantai/ca.crt'", "sslcert='/etc/qiantai/till.crt'",
          "sslkey='/etc/qiantai/till.key'", "connect_timeout='5'", "application_name='till 01\\'s'"})
        EXPECT_TRUE(pg.connectOptions.split(QLatin1Char(';')).contains(QString::fromLatin1(option)))
            << option << " in " << pg.connectOptions.toStdString();

    // With an empty authority, the host query parameter supplies a socket directory, and port and
    // user come from the query. Nothing else is left, so connectOptions stays empty.
    const Result<PostgresLocation> socket =
        ReadPostgresUrl(QStringLiteral("postgresql:///store?host=/run/postgresql&port=5433&user=till02"));
    ASSERT_TRUE(socket.ok()) << socket.error().toStdString();
    EXPECT_EQ(socket.value().host, QStringLiteral("/run/postgresql"));
    EXPECT_EQ(socket.value().port, 5433);
    EXPECT_EQ(socket.value().user, QStringLiteral("till02"));
    EXPECT_EQ(socket.value().connectOptions, QString());
}

TEST(DatabaseUrl, RefusesPasswordsAndWhatCouldChangeOtherParameters)
{
    // Each URL must be refused with a message containing the listed text. A semicolon inside a
    // value would otherwise start a new entry, here sslmode=disable, in the semicolon-separated
    // connect options.
    const struct {
        const char* url;
        const char* says;
    } cases[] = {
        {"postgresql://till01:secret@db/store", "~/.pgpass"},
        {"postgresql://till01@db/store?password=secret", "PGPASSWORD"},
        {"postgresql://till01@db/store?application_name=a;sslmode=disable", "分号"},
        {"postgresql://till01@db/store?port=x", "端口"},
    };
    for (const auto& c : cases) {
        const Result<PostgresLocation> read = ReadPostgresUrl(QString::fromLatin1(c.url));
        EXPECT_FALSE(read.ok()) << c.url;
        if (!read.ok()) {
            EXPECT_TRUE(read.error().contains(QString::fromUtf8(c.says)))
                << c.url << ": " << read.error().toStdString();
            // The refusal must never repeat the password given in the URL.
            EXPECT_FALSE(read.error().contains(QLatin1String("secret"))) << c.url;
        }
    }
}

// Opens the URL as a centre database in migrate mode at a fixed clock time and returns the error
// text, or an empty string on success. The database closes again when the pointer leaves scope.
QString OpenError(const QString& url)
{
    QString error;
    const FixedHostClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
    const std::unique_ptr<Database> db =
        Database::open(url, DatabaseKind::Centre, &clock, &error, OpenMode::Migrate);
    return db ? QString() : error;
}

TEST(DatabaseUrl, TlsIsWhatTheUrlAsks)
{
    const std::unique_ptr<PgServer> clear = PgServer::startOnLoopback(false);
    const std::unique_ptr<PgServer> tls = PgServer::startOnLoopback(true);
    // Both servers, plain and TLS, are needed; without PostgreSQL binaries the test is skipped,
    // not failed.
    if (!clear || !tls)
        GTEST_SKIP() << "no PostgreSQL server binaries";
    const auto url = [](const PgServer& server, const QString& database, const QString& query) {
        return QStringLiteral("postgresql://postgres@localhost:%1/%2?hostaddr=127.0.0.1&%3")
            .arg(server.port())
            .arg(database, query);
    };
    // createDatabase returns a URL; the text before ? and after the last / is the database name.
    const QString clearDb =
        clear->createDatabase().section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const QString tlsDb = tls->createDatabase().section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);

    const QString refused = OpenError(url(*clear, clearDb, QStringLiteral("sslmode=require")));
    EXPECT_TRUE(refused.contains(QLatin1String("SSL"))) << refused.toStdString();
    EXPECT_EQ(OpenError(url(*clear, clearDb, QStringLiteral("sslmode=disable"))), QString());

    const QString verified = url(*tls, tlsDb,
                                 QStringLiteral("sslmode=verify-full&sslrootcert=%1&application_name=till07")
                                     .arg(QString::fromUtf8(QUrl::toPercentEncoding(tls->caFile()))));
    EXPECT_EQ(OpenError(verified), QString());
    // The certificate names localhost, not the address.
    QString otherName = verified;
    otherName.replace(QStringLiteral("@localhost:"), QStringLiteral("@127.0.0.1:"));
    EXPECT_NE(OpenError(otherName), QString());

    QString error;
    const FixedHostClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
    const std::unique_ptr<Database> db = Database::open(verified, DatabaseKind::Centre, &clock, &error);
    ASSERT_NE(db, nullptr) << error.toStdString();
    QVariant v;
    bool found = false;
    // pg_stat_ssl for this very backend shows whether the session runs over TLS. The application
    // name shows that the option reached the server. Together they must read true till07.
    ASSERT_TRUE(
        db->scalar(QStringLiteral("SELECT ssl::text || ' ' || current_setting('application_name') FROM "
                                  "pg_stat_ssl WHERE pid = pg_backend_pid()"),
                   {}, &v, &found, &error))
        << error.toStdString();
    EXPECT_EQ(v.toString(), QStringLiteral("true till07"));
}

} // namespace
} // namespace qiantai::host::test

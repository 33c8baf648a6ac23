// The store set up as docs/deployment.md says: the owner migrates, the
// tills open what exists and change no structure; SQLite files for their
// owner only.
#include "hostfixture.h"
#include "salepackets.h"

#include "store/demodata.h"
#include "store/storehost.h"

#include "qiantai/dispids.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qiantai::host::test {
namespace {

// The fenced SQL block of docs/deployment.md whose first line is
// "-- qiantai: TITLE", as statements.
QStringList DocumentedSql(const QString& title)
{
    // The path is fixed at build time through QIANTAI_SOURCE_DIR. An unreadable file gives an
    // empty list, which the callers' size and emptiness assertions then catch.
    QFile f(QStringLiteral(QIANTAI_SOURCE_DIR "/docs/deployment.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // The title is escaped so that its characters match literally. The lazy (.*?) stops at the
    // first closing fence after the title line, and DotMatchesEverythingOption lets it run across
    // lines. For example, a block holding "-- qiantai: till grants" followed by "GRANT a;" and
    // "GRANT b;" yields two statements.
    const QRegularExpression block(QStringLiteral("```sql\\n\\s*-- qiantai: ") +
                                       QRegularExpression::escape(title) + QStringLiteral("\\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    // When no block matches, captured(1) is empty. Splitting it gives a single empty piece, which
    // the trim check drops, so the result is an empty list.
    const QRegularExpressionMatch m = block.match(text);
    QStringList statements;
    // The text is split on every ';' with no regard to quoting, so each documented statement is
    // expected to hold no semicolon of its own.
    for (const QString& s : m.captured(1).split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty())
            statements.append(s.trimmed());
    return statements;
}

// Opens the pair of databases the way a till does (Existing by default) and at once releases a
// host that opens. It returns an empty string on success, or else the error that create reported.
QString OpenError(const QString& store, const QString& centre, OpenMode mode = OpenMode::Existing)
{
    QString error;
    StoreHost* host = StoreHost::create(store, centre, nullptr, &error, mode);
    if (host) {
        host->release();
        return {};
    }
    return error;
}

// Whether the sales screen's start-up probe finds the month's unique index,
// asked as the module asks it (a till that finds none tries to make it).
bool MonthIndexFound(StoreHost* host, const QString& month)
{
    // The probe is written in the module's dialect and passed to OpenQuery unchanged. On success,
    // args[1] receives the result packet.
    QVariantList args{QStringLiteral("Select 1 From Sysobjects Where name = 'tb%1_Xsmxzb_Unique'").arg(month),
                      QVariant()};
    // A refused query counts as "not found", as does any row count other than exactly one.
    return host->invoke(dispid::OpenQuery, args).toBool() && packetFromVariant(args[1]).rowCount() == 1;
}

TEST(Deployment, DocumentedTillRoleSellsWithoutCreate)
{
    // PgServer::instance() is null when no PostgreSQL binaries are installed, and the test is then
    // skipped rather than failed.
    PgServer* pg = PgServer::instance();
    if (!pg)
        GTEST_SKIP() << "no PostgreSQL server binaries";
    const QStringList roles = DocumentedSql(QStringLiteral("roles and databases"));
    const QStringList grants = DocumentedSql(QStringLiteral("till grants"));
    // Exactly four statements are expected in the documented roles block, so any change to that
    // block in the document shows up here.
    ASSERT_EQ(roles.size(), 4);
    ASSERT_FALSE(grants.isEmpty());
    ASSERT_EQ(pg->admin(QStringLiteral("postgres"), roles), QString());
    // till01 is a login that is a member of qiantai_till, so it holds only that role's grants, as
    // the document gives them.
    ASSERT_EQ(pg->admin(QStringLiteral("postgres"),
                        {QStringLiteral("CREATE ROLE till01 LOGIN IN ROLE qiantai_till")}),
              QString());
    // The documented till grants are applied in both the store database and the centre database.
    for (const char* db : {"qiantai_store", "qiantai_centre"})
        ASSERT_EQ(pg->admin(QString::fromLatin1(db), grants), QString()) << db;
    const QString tillStore = pg->url(QStringLiteral("qiantai_store"), QStringLiteral("till01"));
    const QString tillCentre = pg->url(QStringLiteral("qiantai_centre"), QStringLiteral("till01"));

    // Before the owner migrates, a till is told so and creates nothing.
    const QString early = OpenError(tillStore, tillCentre);
    // The refusal must name the migrate command that the owner has to run.
    EXPECT_TRUE(early.contains(QStringLiteral("qiantai-host migrate"))) << early.toStdString();
    // The statement fails (division by zero) only when no such table exists.
    const QString noTable = pg->admin(QStringLiteral("qiantai_store"),
                                      {QStringLiteral("SELECT 1 / count(*) FROM pg_tables WHERE tablename = "
                                                      "'tbhostmigration'")});
    // count(*) is 0 only when tbhostmigration is missing, which makes the division fail. The error
    // therefore proves that the till's failed open created no table.
    EXPECT_TRUE(noTable.contains(QLatin1String("division by zero"))) << noTable.toStdString();

    {
        QString error;
        // The owner role opens with OpenMode::Migrate. Only this open builds the schema that the
        // till later relies on.
        StoreHost* owner =
            StoreHost::create(pg->url(QStringLiteral("qiantai_store"), QStringLiteral("qiantai_owner")),
                              pg->url(QStringLiteral("qiantai_centre"), QStringLiteral("qiantai_owner")),
                              nullptr, &error, OpenMode::Migrate);
        ASSERT_NE(owner, nullptr) << error.toStdString();
        DemoOptions options;
        // No generated products and the minimal hash cost keep the demo store small and quick to
        // build.
        options.generatedProducts = 0;
        options.hashCost = HashCost::Minimal;
        EXPECT_TRUE(CreateDemoStore(owner->context(), options, &error)) << error.toStdString();
        // The owner creates the month's tables. The till, which has no CREATE right, only has to
        // find them.
        EXPECT_TRUE(AdvanceAccountingMonth(owner->context(), &error)) << error.toStdString();
        owner->release();
    }

    QString error;
    // This open uses the default mode, so it succeeds only because the owner has already migrated.
    StoreHost* till = StoreHost::create(tillStore, tillCentre, nullptr, &error);
    ASSERT_NE(till, nullptr) << error.toStdString();
    QVariant canCreate;
    bool found = false;
    // has_schema_privilege checks the connected role, here till01, for CREATE on schema public.
    ASSERT_TRUE(till->store().scalar(QStringLiteral("SELECT has_schema_privilege('public', 'CREATE')"), {},
                                     &canCreate, &found, &error))
        << error.toStdString();
    EXPECT_FALSE(canCreate.toBool());
    // The arguments are till, cashier and group. The allocated number comes back in [3], and a
    // refusal message in [4].
    QVariantList number{QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("0101"), QVariant(),
                        QVariant()};
    ASSERT_TRUE(till->invoke(dispid::AllocateDocumentNumber, number).toBool())
        << number[4].toString().toStdString();
    // One line of product 100002, quantity 1 at 50, paid with a payment of 50 and an empty card
    // packet.
    QVariantList sale =
        SaveSaleArgs(number[3].toString(), SaleLinesPacket({{QStringLiteral("100002"), 1, 50}}),
                     PaymentBundle(PaymentPacket({{0, 50}}, 50), CardPacket()));
    EXPECT_TRUE(till->invoke(dispid::SaveSale, sale).toBool()) << sale.last().toString().toStdString();
    QString month;
    // The accounting month names the month's sales table, tb<month>_Xsmxzb, that is queried next.
    ASSERT_TRUE(till->context().accountingMonth(&month, &error));
    QVariant lines;
    // Exactly one line is stored under the allocated document number.
    ASSERT_TRUE(
        till->store().scalar(QStringLiteral("SELECT count(*) FROM tb%1_Xsmxzb WHERE f_Djh = ?").arg(month),
                             {number[3]}, &lines, &found, &error))
        << error.toStdString();
    EXPECT_EQ(lines.toInt(), 1);
    // Because the index exists, the till's start-up probe finds it and never needs CREATE to make
    // it.
    EXPECT_TRUE(MonthIndexFound(till, month));
    till->release();
}

TEST(Deployment, ASaleAtTheTillReachesHeadOfficeByLogicalReplication)
{
    // The store server runs with wal_level=logical so that the documented publication can be
    // created on it. Head office gets its own separate server.
    const std::unique_ptr<PgServer> store = PgServer::startOwn(QStringLiteral("-c wal_level=logical"));
    const std::unique_ptr<PgServer> office = PgServer::startOwn(QString());
    if (!store || !office)
        GTEST_SKIP() << "no PostgreSQL server binaries";
    // The clock is fixed in June 2024, so both hosts work in month 202406. That month matches the
    // YYYYMM substitution and the tb202406_Xsmxzb query below.
    const auto clock = std::make_shared<FixedHostClock>(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
    // EXPECT_NE records a failed open but still returns the null host, and each caller then
    // ASSERTs on it.
    const auto create = [&](const QString& url, OpenMode mode) {
        QString error;
        StoreHost* host = StoreHost::create(url, QString(), clock, &error, mode);
        EXPECT_NE(host, nullptr) << error.toStdString();
        return host;
    };
    const QString storeUrl = store->createDatabase();
    const QString officeUrl = office->createDatabase();
    StoreHost* owner = create(storeUrl, OpenMode::Migrate);
    ASSERT_NE(owner, nullptr);
    QString error;
    DemoOptions options;
    options.generatedProducts = 0;
    options.hashCost = HashCost::Minimal;
    ASSERT_TRUE(CreateDemoStore(owner->context(), options, &error)) << error.toStdString();
    // The owner is released before head office is migrated; the store's schema and demo data are
    // already committed.
    owner->release();
    // As qiantai-host migrate makes head office's database: the schema and
    // the month's tables.
    StoreHost* headOffice = create(officeUrl, OpenMode::Migrate);
    ASSERT_NE(headOffice, nullptr);
    // Head office gets the month's tables itself, so that the subscription's target table exists
    // there.
    ASSERT_TRUE(AdvanceAccountingMonth(headOffice->context(), &error)) << error.toStdString();

    QStringList publication = DocumentedSql(QStringLiteral("publication"));
    QStringList subscription = DocumentedSql(QStringLiteral("subscription"));
    ASSERT_FALSE(publication.isEmpty());
    ASSERT_EQ(subscription.size(), 1);
    for (QString& sql : publication)
        sql.replace(QStringLiteral("YYYYMM"), QStringLiteral("202406"));
    // The database name is the last path segment of the URL with any query removed. For example,
    // ".../qiantai_x?host=/run" gives "qiantai_x".
    const QString storeDb = storeUrl.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    const QString officeDb = officeUrl.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('/'), -1);
    // The documented CONNECTION string is replaced with one that points at this test's store
    // server, through its socket directory and port, as user headoffice.
    subscription[0].replace(QRegularExpression(QStringLiteral("CONNECTION '[^']*'")),
                            QStringLiteral("CONNECTION 'host=%1 port=%2 dbname=%3 user=headoffice'")
                                .arg(store->socketDir())
                                .arg(store->port())
                                .arg(storeDb));
    // The publication is created on the store and the single subscription statement on head
    // office, each run by the server's admin.
    ASSERT_EQ(store->admin(storeDb, publication), QString());
    ASSERT_EQ(office->admin(officeDb, subscription), QString());

    // The till opens in Existing mode; it sells into the store database that is being published.
    StoreHost* till = create(storeUrl, OpenMode::Existing);
    ASSERT_NE(till, nullptr);
    QVariantList number{QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("0101"), QVariant(),
                        QVariant()};
    ASSERT_TRUE(till->invoke(dispid::AllocateDocumentNumber, number).toBool())
        << number[4].toString().toStdString();
    QVariantList sale =
        SaveSaleArgs(number[3].toString(), SaleLinesPacket({{QStringLiteral("100002"), 1, 50}}),
                     PaymentBundle(PaymentPacket({{0, 50}}, 50), CardPacket()));
    ASSERT_TRUE(till->invoke(dispid::SaveSale, sale).toBool()) << sale.last().toString().toStdString();
    till->release();

    // Replication is asynchronous: head office has the sale within a
    // generous time.
    QVariant found;
    bool exists = false;
    // Polls at most 600 times with 100 ms between tries, allowing about a minute for the row to
    // arrive.
    for (int i = 0; i < 600 && !exists; ++i) {
        ASSERT_TRUE(
            headOffice->store().scalar(QStringLiteral("SELECT f_Xsje FROM tb202406_Xsmxzb WHERE f_Djh = ?"),
                                       {number[3]}, &found, &exists, &error))
            << error.toStdString();
        if (!exists)
            QThread::msleep(100);
    }
    EXPECT_TRUE(exists) << "the sale did not reach head office";
    EXPECT_DOUBLE_EQ(found.toDouble(), 50);
    // Uses the subscription name store01_sales, as the documented subscription statement creates
    // it.
    EXPECT_EQ(office->admin(officeDb, {QStringLiteral("DROP SUBSCRIPTION store01_sales")}), QString());
    headOffice->release();
}

TEST(Deployment, SqliteStoreIsMadeByMigratingOnlyAndForItsOwner)
{
    // SQLite case: both files live in a temporary directory that is removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("store.db"));
    const QString centre = dir.filePath(QStringLiteral("store-centre.db"));
    // An Existing open of a path that does not exist fails. Its error names the path, and no file
    // is left behind.
    const QString missing = OpenError(store, centre);
    EXPECT_TRUE(missing.contains(store)) << missing.toStdString();
    EXPECT_FALSE(QFileInfo::exists(store));

    QString error;
    StoreHost* host = StoreHost::create(store, centre, nullptr, &error, OpenMode::Migrate);
    ASSERT_NE(host, nullptr) << error.toStdString();
    // After the migrating open, the store file, its -wal and -shm companions and the centre file
    // must all exist, since stat has to succeed on each.
    for (const QString& file :
         {store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm"), centre}) {
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        // Masking with 0777 keeps only the permission bits. 0600 means read and write for the
        // owner and nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }
    // A schema behind this program's is refused, with the command that
    // brings it up to date.
    EXPECT_TRUE(host->store().exec(QStringLiteral("DELETE FROM tbHostMigration WHERE f_Name = "
                                                  "(SELECT max(f_Name) FROM tbHostMigration)"),
                                   {}, &error))
        << error.toStdString();
    host->release();
    // Deleting the newest tbHostMigration row leaves the recorded schema one migration behind the
    // program's, so an Existing open must refuse.
    const QString behind = OpenError(store, centre);
    // The refusal carries the full command, including --db and this store's path.
    EXPECT_TRUE(behind.contains(QStringLiteral("qiantai-host migrate --db ") + store))
        << behind.toStdString();
}

// A month made before its tables carried the start-up's unique index gets it
// when the owner migrates; a month made now has it at once.
TEST(Deployment, MigratingGivesEveryMonthTheIndexTheTillLooksFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("store.db"));
    const QString centre = dir.filePath(QStringLiteral("store-centre.db"));
    QString error;
    StoreHost* host = StoreHost::create(store, centre, nullptr, &error, OpenMode::Migrate);
    ASSERT_NE(host, nullptr) << error.toStdString();
    // ensureMonth makes both months' tables with the index, as a month made now is made.
    for (const char* month : {"202611", "202612"})
        ASSERT_TRUE(host->store().ensureMonth(QString::fromLatin1(month), &error)) << error.toStdString();
    EXPECT_TRUE(MonthIndexFound(host, QStringLiteral("202612")));
    // Dropping 202611's index gives that month the shape of one made before its tables carried the
    // index.
    ASSERT_TRUE(host->store().exec(QStringLiteral("DROP INDEX tb202611_Xsmxzb_Unique"), {}, &error))
        << error.toStdString();
    EXPECT_FALSE(MonthIndexFound(host, QStringLiteral("202611")));
    host->release();

    // A second migrating open over the same files must restore the missing index and leave the
    // other month's index in place.
    host = StoreHost::create(store, centre, nullptr, &error, OpenMode::Migrate);
    ASSERT_NE(host, nullptr) << error.toStdString();
    EXPECT_TRUE(MonthIndexFound(host, QStringLiteral("202611")));
    EXPECT_TRUE(MonthIndexFound(host, QStringLiteral("202612")));
    host->release();
}

} // namespace
} // namespace qiantai::host::test

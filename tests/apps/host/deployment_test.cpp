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

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qiantai::host::test {
namespace {

// The fenced SQL block of docs/deployment.md whose first line is
// "-- qiantai: TITLE", as statements.
QStringList DocumentedSql(const QString& title)
{
    QFile f(QStringLiteral(QIANTAI_SOURCE_DIR "/docs/deployment.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpression block(QStringLiteral("```sql\\n\\s*-- qiantai: ") +
                                       QRegularExpression::escape(title) + QStringLiteral("\\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = block.match(text);
    QStringList statements;
    for (const QString& s : m.captured(1).split(QLatin1Char(';')))
        if (!s.trimmed().isEmpty())
            statements.append(s.trimmed());
    return statements;
}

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

TEST(Deployment, DocumentedTillRoleSellsWithoutCreate)
{
    PgServer* pg = PgServer::instance();
    if (!pg)
        GTEST_SKIP() << "no PostgreSQL server binaries";
    const QStringList roles = DocumentedSql(QStringLiteral("roles and databases"));
    const QStringList grants = DocumentedSql(QStringLiteral("till grants"));
    ASSERT_EQ(roles.size(), 4);
    ASSERT_FALSE(grants.isEmpty());
    ASSERT_EQ(pg->admin(QStringLiteral("postgres"), roles), QString());
    ASSERT_EQ(pg->admin(QStringLiteral("postgres"),
                        {QStringLiteral("CREATE ROLE till01 LOGIN IN ROLE qiantai_till")}),
              QString());
    for (const char* db : {"qiantai_store", "qiantai_centre"})
        ASSERT_EQ(pg->admin(QString::fromLatin1(db), grants), QString()) << db;
    const QString tillStore = pg->url(QStringLiteral("qiantai_store"), QStringLiteral("till01"));
    const QString tillCentre = pg->url(QStringLiteral("qiantai_centre"), QStringLiteral("till01"));

    // Before the owner migrates, a till is told so and creates nothing.
    const QString early = OpenError(tillStore, tillCentre);
    EXPECT_TRUE(early.contains(QStringLiteral("qiantai-host migrate"))) << early.toStdString();
    // The statement fails (division by zero) only when no such table exists.
    const QString noTable = pg->admin(QStringLiteral("qiantai_store"),
                                      {QStringLiteral("SELECT 1 / count(*) FROM pg_tables WHERE tablename = "
                                                      "'tbhostmigration'")});
    EXPECT_TRUE(noTable.contains(QLatin1String("division by zero"))) << noTable.toStdString();

    {
        QString error;
        StoreHost* owner =
            StoreHost::create(pg->url(QStringLiteral("qiantai_store"), QStringLiteral("qiantai_owner")),
                              pg->url(QStringLiteral("qiantai_centre"), QStringLiteral("qiantai_owner")),
                              nullptr, &error, OpenMode::Migrate);
        ASSERT_NE(owner, nullptr) << error.toStdString();
        DemoOptions options;
        options.generatedProducts = 0;
        options.hashCost = HashCost::Minimal;
        EXPECT_TRUE(CreateDemoStore(owner->context(), options, &error)) << error.toStdString();
        EXPECT_TRUE(AdvanceAccountingMonth(owner->context(), &error)) << error.toStdString();
        owner->release();
    }

    QString error;
    StoreHost* till = StoreHost::create(tillStore, tillCentre, nullptr, &error);
    ASSERT_NE(till, nullptr) << error.toStdString();
    QVariant canCreate;
    bool found = false;
    ASSERT_TRUE(till->store().scalar(QStringLiteral("SELECT has_schema_privilege('public', 'CREATE')"), {},
                                     &canCreate, &found, &error))
        << error.toStdString();
    EXPECT_FALSE(canCreate.toBool());
    QVariantList number{QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("0101"), QVariant(),
                        QVariant()};
    ASSERT_TRUE(till->invoke(dispid::AllocateDocumentNumber, number).toBool())
        << number[4].toString().toStdString();
    QVariantList sale =
        SaveSaleArgs(number[3].toString(), SaleLinesPacket({{QStringLiteral("100002"), 1, 50}}),
                     PaymentBundle(PaymentPacket({{0, 50}}, 50), CardPacket()));
    EXPECT_TRUE(till->invoke(dispid::SaveSale, sale).toBool()) << sale.last().toString().toStdString();
    QString month;
    ASSERT_TRUE(till->context().accountingMonth(&month, &error));
    QVariant lines;
    ASSERT_TRUE(
        till->store().scalar(QStringLiteral("SELECT count(*) FROM tb%1_Xsmxzb WHERE f_Djh = ?").arg(month),
                             {number[3]}, &lines, &found, &error))
        << error.toStdString();
    EXPECT_EQ(lines.toInt(), 1);
    till->release();
}

TEST(Deployment, SqliteStoreIsMadeByMigratingOnlyAndForItsOwner)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("store.db"));
    const QString centre = dir.filePath(QStringLiteral("store-centre.db"));
    const QString missing = OpenError(store, centre);
    EXPECT_TRUE(missing.contains(store)) << missing.toStdString();
    EXPECT_FALSE(QFileInfo::exists(store));

    QString error;
    StoreHost* host = StoreHost::create(store, centre, nullptr, &error, OpenMode::Migrate);
    ASSERT_NE(host, nullptr) << error.toStdString();
    for (const QString& file :
         {store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm"), centre}) {
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }
    // A schema behind this program's is refused, with the command that
    // brings it up to date.
    EXPECT_TRUE(host->store().exec(QStringLiteral("DELETE FROM tbHostMigration WHERE f_Name = "
                                                  "(SELECT max(f_Name) FROM tbHostMigration)"),
                                   {}, &error))
        << error.toStdString();
    host->release();
    const QString behind = OpenError(store, centre);
    EXPECT_TRUE(behind.contains(QStringLiteral("qiantai-host migrate --db ") + store))
        << behind.toStdString();
}

} // namespace
} // namespace qiantai::host::test

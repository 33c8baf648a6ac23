// The standby store: a copy of what selling reads, taken from one snapshot
// of the store and replaced whole, and kept up to date by a thread of its
// own.
#include "standbyfixture.h"

#include "store/standbycopy.h"
#include "store/standbyrefresher.h"

#include <QFileInfo>

namespace qiantai::host::test {
namespace {

class StandbyTest : public StandbyHostTest {
protected:
    // Clearing the hook here as well covers a test that stops before resetting the hook itself.
    void TearDown() override
    {
        StandbyHostTest::TearDown();
        Database::setStatementHook({});
    }

    // Runs a copy with no cancel flag and discards its statistics.
    bool copy(QString* error)
    {
        StandbyCopyStats stats;
        return CopyStoreToStandby(host_->store(), *standby_, host_->context().stamp(), nullptr, &stats,
                                  error);
    }
    // The rows of `table` in key order, one text line each, from `db`.
    QStringList rowsOf(Database& db, const CopiedTable& table)
    {
        DataPacket p;
        QString error;
        EXPECT_TRUE(db.query(QStringLiteral("SELECT * FROM ") + table.name + QStringLiteral(" ORDER BY ") +
                                 table.key.join(QStringLiteral(", ")),
                             {}, &p, &error))
            << error.toStdString();
        QStringList rows;
        for (int r = 0; r < p.rowCount(); ++r) {
            QStringList cells;
            for (const QVariant& v : p.row(r))
                cells.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    // Compares every copied table between the standby and the store.
    void expectSameCopy(const char* when)
    {
        for (const CopiedTable& t : CopiedTables())
            EXPECT_EQ(rowsOf(*standby_, t), rowsOf(host_->store(), t))
                << when << ": " << t.name.toStdString();
    }
    QVariant standbyValue(const QString& sql)
    {
        QVariant v;
        bool found = false;
        QString error;
        EXPECT_TRUE(standby_->scalar(sql, {}, &v, &found, &error)) << error.toStdString();
        return v;
    }
};

TEST_P(StandbyTest, HoldsWhatSellingReadsAndIsReplacedWholeByTheNextCopy)
{
    QString error;
    ASSERT_TRUE(copy(&error)) << error.toStdString();
    expectSameCopy("first copy");
    // The copied table at index 4 must have more than 20 rows.
    EXPECT_GT(rowsOf(*standby_, CopiedTables()[4]).size(), 20) << "no products copied";
    EXPECT_TRUE(standbyValue(QStringLiteral("SELECT f_Mmhx FROM tbZyda WHERE f_Zybm = '0001'"))
                    .toString()
                    .startsWith(QStringLiteral("$argon2id$")))
        << "the password hash is copied as stored";
    // The current month, 202406, is copied into the standby's host info.
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT f_Value FROM tbHostInfo WHERE f_Key = 'dqny'")).toString(),
              QStringLiteral("202406"));
    QString copied;
    // The copy time is the stamp from the host context, 2024-06-15 10:30:00.
    ASSERT_TRUE(StandbyCopyTime(*standby_, &copied, &error));
    EXPECT_EQ(copied, QStringLiteral("20240615103000"));

    // What changed in the store meanwhile: a price, stock, a product gone,
    // an employee's right taken away.
    for (const char* change :
         {"UPDATE tbSpda SET f_Xsdj = 2899 WHERE f_Spbm = '100001'",
          "UPDATE tbGzkc SET f_Kcsl = 3 WHERE f_Gzbm = '0101' AND f_Spbm = '100001'",
          "DELETE FROM tbLsdkz WHERE f_Spbm = '200020'", "DELETE FROM tbGzkc WHERE f_Spbm = '200020'",
          "DELETE FROM tbBmspdz WHERE f_Spbm = '200020'", "DELETE FROM tbSpda WHERE f_Spbm = '200020'",
          "DELETE FROM tbZyqx WHERE f_Zybm = '0002' AND f_Qxbm = '9907'"})
        ASSERT_TRUE(host_->store().exec(QString::fromUtf8(change), {}, &error))
            << change << error.toStdString();
    // Moves the clock forward so the second copy's time, 103500, differs from the first.
    clock_->set(QDateTime(QDate(2024, 6, 15), QTime(10, 35, 0)));
    ASSERT_TRUE(copy(&error)) << error.toStdString();
    // The deleted product and the removed right are gone from the standby too, which shows the
    // copy replaces the old one instead of adding to it.
    expectSameCopy("second copy");
    ASSERT_TRUE(StandbyCopyTime(*standby_, &copied, &error));
    EXPECT_EQ(copied, QStringLiteral("20240615103500"));
}

// A copy that fails part way (the disk full while writing stock) or is
// cancelled leaves the earlier copy as it was.
TEST_P(StandbyTest, AFailedOrCancelledCopyKeepsTheEarlierOne)
{
    QString error;
    ASSERT_TRUE(copy(&error)) << error.toStdString();
    // The store's price becomes 1, so a standby still showing 2999 proves the earlier copy
    // survived.
    ASSERT_TRUE(host_->store().exec(QStringLiteral("UPDATE tbSpda SET f_Xsdj = 1 WHERE f_Spbm = '100001'"),
                                    {}, &error));
    Database* standby = standby_.get();
    // Only the standby's inserts into tbGzkc fail, which makes the copy stop part way.
    Database::setStatementHook([standby](Database& db, const QString& sql, QString* e) {
        if (&db == standby && sql.startsWith(QLatin1String("INSERT INTO tbGzkc"))) {
            *e = QStringLiteral("database or disk is full");
            return false;
        }
        return true;
    });
    EXPECT_FALSE(copy(&error));
    Database::setStatementHook({});
    EXPECT_DOUBLE_EQ(
        standbyValue(QStringLiteral("SELECT f_Xsdj FROM tbSpda WHERE f_Spbm = '100001'")).toDouble(), 2999);
    // The earlier stock rows are still in place.
    EXPECT_GT(standbyValue(QStringLiteral("SELECT COUNT(*) FROM tbGzkc")).toInt(), 0);

    // Cancelled before it starts, so the copy is refused and the old price remains.
    std::atomic<bool> cancelled{true};
    StandbyCopyStats stats;
    EXPECT_FALSE(
        CopyStoreToStandby(host_->store(), *standby_, host_->context().stamp(), &cancelled, &stats, &error));
    EXPECT_DOUBLE_EQ(
        standbyValue(QStringLiteral("SELECT f_Xsdj FROM tbSpda WHERE f_Spbm = '100001'")).toDouble(), 2999);
    // The store is free for the till after either.
    EXPECT_FALSE(allocate().isEmpty());
}

// The refresher's thread copies and leases at start and again after its
// interval, with connections of its own, and stops when it is destroyed.
TEST_P(StandbyTest, TheRefresherCopiesAndLeasesAtStartAndAgainAfterItsInterval)
{
    StandbyRefresher::Settings settings;
    settings.storeLocation = storeUrl_;
    settings.standbyPath = standbyPath();
    settings.till = QStringLiteral("till-7");
    // Interval 50 ms, so further refreshes follow quickly.
    settings.leases = {10, 4, 4};
    settings.interval = std::chrono::milliseconds(50);
    {
        // The refresher lives only inside this block. Leaving the block stops its thread before
        // the copies are compared.
        StandbyRefresher refresher(settings, clock_);
        ASSERT_TRUE(refresher.waitForRefreshes(1, std::chrono::seconds(60)));
        const StandbyRefresher::Outcome first = refresher.last();
        EXPECT_TRUE(first.ok) << first.message.toStdString();
        EXPECT_GT(first.stats.rows, 20);
        EXPECT_EQ(first.stats.tables, CopiedTables().size());
        QString error;
        ASSERT_TRUE(host_->store().exec(
            QStringLiteral("UPDATE tbSpda SET f_Xsdj = 2899 WHERE f_Spbm = '100001'"), {}, &error));
        // Waiting for two more refreshes after the price change makes sure at least one whole copy
        // started after it.
        ASSERT_TRUE(refresher.waitForRefreshes(first.refreshes + 2, std::chrono::seconds(60)));
        EXPECT_TRUE(refresher.last().ok) << refresher.last().message.toStdString();
    }
    expectSameCopy("after refreshing");
    qint64 left = 0;
    QString error;
    ASSERT_TRUE(LeasedNumbersLeft(*standby_, NumberKind::Sale, QStringLiteral("202406"), &left, &error));
    // Ten sale numbers are left on the standby, however many refreshes ran.
    EXPECT_EQ(left, 10) << "one block leased, not one per refresh";
    // The till has two lease rows in the store.
    EXPECT_EQ(
        storeValue(QStringLiteral("SELECT COUNT(*) FROM tbHostNumberLease WHERE f_Zd = 'till-7'")).toInt(),
        2);
}

// The host keeps a standby only when the station turns offline selling on.
TEST_P(StandbyTest, TheHostRefreshesItsStandbyOnlyWhenTheStationEnablesIt)
{
    OfflineSettings offline;
    offline.store = standbyDir_.filePath(QStringLiteral("host/standby.db"));
    offline.till = QStringLiteral("till-9");
    // With offline selling not enabled, starting the standby creates no refresher and no file.
    host_->startStandby(offline);
    EXPECT_EQ(host_->standby(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(offline.store));
    offline.enabled = true;
    // Once enabled, the host starts a refresher that copies and leases for till-9.
    host_->startStandby(offline);
    ASSERT_NE(host_->standby(), nullptr);
    ASSERT_TRUE(host_->standby()->waitForRefreshes(1, std::chrono::seconds(60)));
    EXPECT_TRUE(host_->standby()->last().ok) << host_->standby()->last().message.toStdString();
    EXPECT_EQ(
        storeValue(QStringLiteral("SELECT COUNT(*) FROM tbHostNumberLease WHERE f_Zd = 'till-9'")).toInt(),
        2);
}

// Each test runs against both SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, StandbyTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

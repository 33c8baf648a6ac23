// Number blocks leased for selling while the store cannot be reached: the
// store never hands a leased number to anyone else, and offline the till
// numbers from its own leases only.
#include "standbyfixture.h"

#include "store/numberleases.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace qiantai::host::test {
namespace {

// Gives the standby fixture the relative path of the till's standby file.
class NumberLeaseTest : public StandbyHostTest {
protected:
    NumberLeaseTest() : StandbyHostTest(QStringLiteral("till/standby.db")) {}
};

TEST_P(NumberLeaseTest, OnlineNumbersPassTheLeasesAndOfflineUsesThemAloneUntilTheyRunOut)
{
    // This online number is taken before any block is leased.
    const QString before = allocate();
    QString error;
    // With these sizes, the test expects 5 sale numbers and 3 pre-sale numbers from the leases.
    const LeaseSizes sizes{5, 3, 4};
    ASSERT_TRUE(TopUpLeases(host_->store(), *standby_, QStringLiteral("till-1"), QStringLiteral("202406"),
                            sizes, host_->context().stamp(), &error))
        << error.toStdString();
    // Enough left: no second block.
    ASSERT_TRUE(TopUpLeases(host_->store(), *standby_, QStringLiteral("till-1"), QStringLiteral("202406"),
                            sizes, host_->context().stamp(), &error))
        << error.toStdString();
    // Two lease rows, one per kind, show that the second top-up leased nothing.
    EXPECT_EQ(
        storeValue(QStringLiteral("SELECT COUNT(*) FROM tbHostNumberLease WHERE f_Zd = 'till-1'")).toInt(),
        2);
    // These online numbers are taken after leasing, so they must lie beyond the leased blocks.
    const QString after = allocate();
    const QString preSaleAfter = allocate(dispid::AllocateDeliveryDocumentNumber);

    struct Case {
        NumberKind kind;
        int count;
        QString online;
    };
    // Each case gives a kind, the count expected from its lease and the online number taken after
    // it.
    for (const Case& c : {Case{NumberKind::Sale, 5, after}, Case{NumberKind::PreSale, 3, preSaleAfter}}) {
        qint64 left = 0;
        ASSERT_TRUE(LeasedNumbersLeft(*standby_, c.kind, QStringLiteral("202406"), &left, &error));
        EXPECT_EQ(left, c.count);
        QStringList leased;
        QString number;
        // TakeLeasedNumber is called until it refuses. error then holds the refusal text, which is
        // checked for "已用完".
        while (TakeLeasedNumber(*standby_, c.kind, QStringLiteral("202406"), &number, &error))
            leased.append(number);
        ASSERT_EQ(leased.size(), c.count) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("已用完"))) << error.toStdString();
        for (int i = 0; i < leased.size(); ++i) {
            // Sale numbers are 10 characters long. Pre-sale numbers are 12 characters long and
            // begin with the month.
            EXPECT_EQ(leased[i].size(), c.kind == NumberKind::Sale ? 10 : 12) << leased[i].toStdString();
            if (c.kind == NumberKind::PreSale) {
                EXPECT_TRUE(leased[i].startsWith(QStringLiteral("202406"))) << leased[i].toStdString();
            }
            // Numbers from one block are consecutive: each is one more than the last.
            if (i > 0) {
                EXPECT_EQ(leased[i].toLongLong(), leased[i - 1].toLongLong() + 1);
            }
            EXPECT_NE(leased[i], c.online) << "a leased number was handed out online";
        }
        // Online numbering goes on past the block, as before.
        EXPECT_GT(c.online.toLongLong(), leased.last().toLongLong());
    }
    // The five leased sale numbers lie between the two online ones, so after exceeds before by
    // more than 5.
    EXPECT_GT(after.toLongLong(), before.toLongLong() + 5);
    // A pre-sale lease is for its month: another month has none.
    QString number;
    // A lease is tied to its month, so 202407, which has no lease, is refused.
    EXPECT_FALSE(TakeLeasedNumber(*standby_, NumberKind::PreSale, QStringLiteral("202407"), &number, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("预销售"))) << error.toStdString();
}

TEST_P(NumberLeaseTest, TheLastNumbersMakeAShorterBlockAndThenNone)
{
    QString error;
    // The YXS counter for 202406 is seeded at 999997, and the pre-sale lease below draws from it.
    // Only 999998 and 999999 remain, so a block of 5 is cut to 2.
    ASSERT_TRUE(host_->store().exec(QStringLiteral("INSERT INTO tbHostCounter (f_Lx, f_Jz, f_Xh) VALUES "
                                                   "('YXS', '202406', 999997)"),
                                    {}, &error))
        << error.toStdString();
    NumberBlock block;
    ASSERT_TRUE(LeaseBlock(host_->store(), NumberKind::PreSale, QStringLiteral("202406"), QStringLiteral("t"),
                           5, host_->context().stamp(), &block, &error))
        << error.toStdString();
    EXPECT_EQ(block.first, 999998);
    EXPECT_EQ(block.last, 999999);
    // With the counter at its end, the next lease is refused.
    EXPECT_FALSE(LeaseBlock(host_->store(), NumberKind::PreSale, QStringLiteral("202406"),
                            QStringLiteral("t"), 5, host_->context().stamp(), &block, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("已用完"))) << error.toStdString();
    // Only the shortened block is recorded.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbHostNumberLease")).toInt(), 1)
        << "a refused lease was recorded";
}

TEST_P(NumberLeaseTest, TheStandbyFileIsTheTillUsersAlone)
{
    // No group or other read or write bits may be set; the owner must be able to read the file.
    const QFileInfo file(standbyPath());
    EXPECT_EQ(file.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(file.permissions().testFlag(QFile::ReadOwner));
}

// Eight tills lease blocks at the same moment, each with an online number
// between its leases, then number documents from their leases until none
// are left: no number is given twice.
TEST_P(NumberLeaseTest, EightTillsLeasingAtOnceNeverShareANumber)
{
    // Each worker prints 6×(7+1) sale numbers, 6×3 pre-sale numbers and 2 refusals.
    constexpr int tills = 8, rounds = 6;
    QList<QProcess*> workers;
    for (int i = 0; i < tills; ++i) {
        auto* p = new QProcess;
        // Each worker gets its own standby file and till name, and all of them share the one
        // store.
        p->start(QStringLiteral(QIANTAI_LEASE_WORKER),
                 {storeUrl_, standbyDir_.filePath(QStringLiteral("till%1.db").arg(i)),
                  QStringLiteral("till-%1").arg(i), QString::number(rounds)});
        workers.append(p);
    }
    QSet<QString> sales, preSales;
    int saleCount = 0, preSaleCount = 0, refusals = 0;
    for (QProcess* p : workers) {
        // Each worker is given up to 120 seconds to finish.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            // Each line is a tag, a space, then the text, so lines shorter than 3 bytes hold
            // nothing.
            if (line.size() < 3)
                continue;
            const QString text = QString::fromUtf8(line.mid(2));
            if (line.startsWith("R ")) {
                ++refusals;
                EXPECT_TRUE(text.contains(QStringLiteral("已用完"))) << line.toStdString();
                continue;
            }
            if (line.startsWith("P ")) {
                EXPECT_TRUE(text.startsWith(QStringLiteral("202406"))) << line.toStdString();
                preSales.insert(text);
                ++preSaleCount;
            } else {
                EXPECT_EQ(text.size(), 10) << line.toStdString();
                sales.insert(text);
                ++saleCount;
            }
        }
        delete p;
    }
    // The expected totals are 8×6×8 = 384 sale numbers and 8×6×3 = 144 pre-sale numbers.
    EXPECT_EQ(saleCount, tills * rounds * (7 + 1));
    EXPECT_EQ(preSaleCount, tills * rounds * 3);
    // Each worker refuses once per kind when its leases run out, which gives 16 refusals.
    EXPECT_EQ(refusals, tills * 2);
    // Set sizes equal to the counts mean that no number was given twice.
    EXPECT_EQ(sales.size(), saleCount) << "a sale number was given twice";
    EXPECT_EQ(preSales.size(), preSaleCount) << "a pre-sale number was given twice";
    // Each round records one lease per kind: 8×6×2 = 96 rows.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbHostNumberLease")).toInt(),
              tills * rounds * 2);
}

// The lease tests run on both backends.
INSTANTIATE_TEST_SUITE_P(Backends, NumberLeaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

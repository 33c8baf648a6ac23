// The day report's offline section over forwarded offline sales, overdrawn
// stock and conflicts as the store keeps them.
#include "hostfixture.h"

#include "store/offlineday.h"

#include "base/gbk.h"

namespace qiantai::host::test {
namespace {

class OfflineDayTest : public HostTest {
protected:
    void SetUp() override
    {
        // Cleared before HostTest::SetUp runs, since the base setup is where this flag is read.
        withDemo_ = false;
        HostTest::SetUp();
        // A skipped backend or a failed base setup leaves no store to insert into, so the rows
        // below are not written.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two days of rows. On 20240615 cashier 0001 has sales 101 and 102, and 0002 has sale 103.
        // Sale 90 and conflict 91 belong to 20240614. Every row shares the same sending time,
        // 20240615110000. Sale 90 still counts on the 14th, so a sale's day is taken from its
        // bound offline time, not from when it was sent. Conflict 104's reason ends in a run of 60
        // identical characters, so the text test has a long reason to wrap.
        const struct {
            QString sql;
            QVariantList binds;
        } rows[] = {
            {Sale, {QStringLiteral("0000000101"), QStringLiteral("0001"), QStringLiteral("20240615101500")}},
            {Sale, {QStringLiteral("0000000102"), QStringLiteral("0001"), QStringLiteral("20240615101600")}},
            {Sale, {QStringLiteral("0000000103"), QStringLiteral("0002"), QStringLiteral("20240615101700")}},
            {Sale, {QStringLiteral("0000000090"), QStringLiteral("0001"), QStringLiteral("20240614180000")}},
            {Overdrawn,
             {QStringLiteral("0000000103"), QStringLiteral("100008"), 2.0, QStringLiteral("20240615")}},
            {Overdrawn,
             {QStringLiteral("0000000101"), QStringLiteral("100009"), 1.0, QStringLiteral("20240615")}},
            {Overdrawn,
             {QStringLiteral("0000000090"), QStringLiteral("100008"), 1.0, QStringLiteral("20240614")}},
            {Conflict,
             {QStringLiteral("0000000104"), QStringLiteral("0001"), QStringLiteral("20240615102000"),
              QStringLiteral("单据号0000000104已经保存在门店数据库中，但内容不同：") +
                  QString(60, QChar(0x5355))}},
            {Conflict,
             {QStringLiteral("0000000091"), QStringLiteral("0002"), QStringLiteral("20240614181000"),
              QStringLiteral("已经保存在")}},
        };
        // ASSERT inside the loop ends SetUp at the first insert that fails.
        for (const auto& r : rows) {
            QString error;
            ASSERT_TRUE(host_->store().exec(r.sql, r.binds, &error)) << error.toStdString();
        }
    }

    // An empty cashier reads the whole day for every cashier. EXPECT rather than ASSERT lets a
    // failed read still return an empty OfflineDay, so the caller's comparisons fail visibly.
    OfflineDay read(const QString& day, const QString& cashier = {})
    {
        OfflineDay offline;
        QString error;
        EXPECT_TRUE(ReadOfflineDay(host_->store(), day, cashier, &offline, &error)) << error.toStdString();
        return offline;
    }

    // The till and the sending time are fixed, so only the bound document, cashier and offline
    // time vary.
    inline static const QString Sale =
        QStringLiteral("INSERT INTO tbHostOfflineSale (f_Djh, f_Syybm, f_Zd, f_Lxsj, f_Fssj) VALUES (?, ?, "
                       "'till-a', ?, '20240615110000')");
    // Every overdrawn row is in group 0101. Its day comes from the bound f_Rq.
    inline static const QString Overdrawn = QStringLiteral(
        "INSERT INTO tbHostOverdrawn (f_Djh, f_Gzbm, f_Spbm, f_Sl, f_Rq) VALUES (?, '0101', ?, "
        "?, ?)");
    // Every conflict comes from till-b. The reason is the last bind.
    inline static const QString Conflict = QStringLiteral(
        "INSERT INTO tbHostOfflineConflict (f_Djh, f_Zd, f_Syybm, f_Lxsj, f_Fssj, f_Xx) VALUES "
        "(?, 'till-b', ?, ?, '20240615110000', ?)");
};

TEST_P(OfflineDayTest, TheSectionCountsPerCashierAndListsOverdrawnStockAndConflictsOfTheDay)
{
    // Expected document lists are ordered. For the whole 15th the overdrawn list is 101 then 103,
    // although 103 was inserted first, so the comparison pins the order the read returns.
    const struct {
        const char* name;
        QString day, cashier;
        QMap<QString, int> sales;
        QStringList overdrawn, conflicts; // documents
    } cases[] = {
        {"the day",
         QStringLiteral("20240615"),
         {},
         {{QStringLiteral("0001"), 2}, {QStringLiteral("0002"), 1}},
         {QStringLiteral("0000000101"), QStringLiteral("0000000103")},
         {QStringLiteral("0000000104")}},
        {"one cashier",
         QStringLiteral("20240615"),
         QStringLiteral("0002"),
         {{QStringLiteral("0002"), 1}},
         {QStringLiteral("0000000103")},
         {}},
        {"the day before",
         QStringLiteral("20240614"),
         {},
         {{QStringLiteral("0001"), 1}},
         {QStringLiteral("0000000090")},
         {QStringLiteral("0000000091")}},
        {"a day without", QStringLiteral("20240616"), {}, {}, {}, {}},
    };
    // In the "one cashier" case, cashier 0002 gets only sale 103 and its overdrawn row, and no
    // conflict, because conflict 104 belongs to 0001.
    for (const auto& c : cases) {
        // Names the failing case in any message.
        SCOPED_TRACE(c.name);
        const OfflineDay offline = read(c.day, c.cashier);
        EXPECT_EQ(offline.salesByCashier, c.sales);
        // Reduces entries to document numbers so whole lists can be compared.
        QStringList overdrawn, conflicts;
        for (const auto& o : offline.overdrawn)
            overdrawn.append(o.document);
        for (const auto& k : offline.conflicts)
            conflicts.append(k.document);
        EXPECT_EQ(overdrawn, c.overdrawn);
        EXPECT_EQ(conflicts, c.conflicts);
        // empty() must be true exactly when all three parts are empty, which here is only the
        // 20240616 case.
        EXPECT_EQ(offline.empty(), c.sales.isEmpty() && c.overdrawn.isEmpty() && c.conflicts.isEmpty());
    }
    const OfflineDay day = read(QStringLiteral("20240615"));
    ASSERT_EQ(day.overdrawn.size(), 2);
    // Given the order above, index 1 is document 103: product 100008, quantity 2.0, and group 0101
    // from the insert constant.
    EXPECT_EQ(day.overdrawn[1].product, QStringLiteral("100008"));
    EXPECT_EQ(day.overdrawn[1].group, QStringLiteral("0101"));
    EXPECT_EQ(day.overdrawn[1].quantity, 2.0);
    ASSERT_EQ(day.conflicts.size(), 1);
    EXPECT_EQ(day.conflicts[0].till, QStringLiteral("till-b"));
    EXPECT_EQ(day.conflicts[0].cashier, QStringLiteral("0001"));
    // Checked with startsWith because the long run of characters follows the prefix.
    EXPECT_TRUE(day.conflicts[0].reason.startsWith(QStringLiteral("单据号0000000104已经保存在")));
}

TEST_P(OfflineDayTest, TheTextFitsThePaperAndADayWithoutOfflineSalesLeavesTheSectionOut)
{
    // Only 0001 has a name, so 0002 must be printed by code alone.
    const QMap<QString, QString> names{{QStringLiteral("0001"), QStringLiteral("王丽")}};
    const OfflineDay day = read(QStringLiteral("20240615"));
    // Each width is a paper width. Every line must fit it as measured by GbkWidth.
    for (int width : {32, 42, 48}) {
        SCOPED_TRACE(width);
        const QString text = OfflineDayText(day, names, width);
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            EXPECT_LE(GbkWidth(line), width) << line.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("离线销售")));
        // A name where the store knows it, the code alone otherwise.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            // The cashier line starts with code and name and ends with the count of 2 sales.
            return l.startsWith(QStringLiteral("0001 王丽")) && l.endsWith(QStringLiteral("2笔"));
        })) << text.toStdString();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QStringLiteral("0002 ")) && l.endsWith(QStringLiteral("1笔"));
        })) << text.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("透支库存")));
        EXPECT_TRUE(text.contains(QStringLiteral("0000000103")));
        EXPECT_TRUE(text.contains(QStringLiteral("100008")));
        EXPECT_TRUE(lines.contains(QStringLiteral("离线冲突单据")));
        EXPECT_TRUE(text.contains(QStringLiteral("0000000104")));
        EXPECT_TRUE(text.contains(QStringLiteral("till-b")));
        // The long reason is kept whole over several lines.
        QString joined = text;
        joined.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
        EXPECT_TRUE(joined.contains(QString(60, QChar(0x5355))));
    }
    // Sales without overdrawn stock or conflicts: those parts say so.
    OfflineDay salesOnly;
    salesOnly.salesByCashier.insert(QStringLiteral("0001"), 1);
    const QString calm = OfflineDayText(salesOnly, names, 32);
    // Each empty part still prints its heading, followed by an indented 无 line.
    EXPECT_TRUE(calm.contains(QStringLiteral("透支库存\n  无\n"))) << calm.toStdString();
    EXPECT_TRUE(calm.contains(QStringLiteral("离线冲突单据\n  无\n"))) << calm.toStdString();

    // 20240616 has nothing, so both the text and the CSV are empty strings.
    const OfflineDay none = read(QStringLiteral("20240616"));
    EXPECT_EQ(OfflineDayText(none, names, 32), QString());
    EXPECT_EQ(OfflineDayCsv(none), QString());
}

TEST_P(OfflineDayTest, TheCsvHasOneLinePerEntryUnderAHeaderOfItsOwn)
{
    const QString csv = OfflineDayCsv(read(QStringLiteral("20240615")));
    // Lines are separated by CRLF.
    const QStringList lines = csv.split(QStringLiteral("\r\n"));
    // Sales lines are cashier,count.
    EXPECT_TRUE(lines.contains(QStringLiteral("0001,2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("0002,1")));
    // Overdrawn lines are document,group,product,quantity. The quantity 2.0 is written as 2.
    EXPECT_TRUE(lines.contains(QStringLiteral("0000000103,0101,100008,2")));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        // Conflict lines are document,till,cashier,reason.
        return l.startsWith(QStringLiteral("0000000104,till-b,0001,单据号0000000104已经保存在"));
    })) << csv.toStdString();
    // The output opens with a line break, so the first split element is empty.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\r\n")));
}

// Each test runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, OfflineDayTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

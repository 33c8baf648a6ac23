// The day report as the store's staff run it, after tills sold offline.
#include "e2estore.h"

#include <gtest/gtest.h>

using namespace qiantai::test;

namespace {

TEST(OfflineEndToEnd, TheDayReportEndsWithWhatWasSoldOfflineOnlyOnADayThatHadSome)
{
    E2EStore store;
    ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
    // Seeds one offline sale of document 0000000103 by cashier 0001 at till-a, dated 20240615; the
    // overdrawn row below uses the same document number.
    store.Exec(QStringLiteral("INSERT INTO tbHostOfflineSale (f_Djh, f_Syybm, f_Zd, f_Lxsj, f_Fssj) VALUES "
                              "('0000000103', '0001', 'till-a', '20240615101700', '20240615110000')"));
    // The same document took two units of 100008 from counter group 0101 beyond its stock.
    store.Exec(QStringLiteral("INSERT INTO tbHostOverdrawn (f_Djh, f_Gzbm, f_Spbm, f_Sl, f_Rq) VALUES "
                              "('0000000103', '0101', '100008', 2, '20240615')"));
    // A document from till-b that the store already held, kept as a conflict together with its
    // message.
    store.Exec(
        QStringLiteral("INSERT INTO tbHostOfflineConflict (f_Djh, f_Zd, f_Syybm, f_Lxsj, f_Fssj, f_Xx) "
                       "VALUES ('0000000104', 'till-b', '0001', '20240615102000', '20240615110000', "
                       "'单据号0000000104已经保存在门店数据库中')"));
    // Runs the report subcommand for one day on this store's file; a nonzero status fails the
    // test, but the output is still returned so the content checks show what was printed.
    const auto report = [&](const QString& day, const QString& format) {
        const HostRun run =
            store.RunCommand({QStringLiteral("report"), QStringLiteral("--day"), day, QStringLiteral("--db"),
                              store.StoreFile(), QStringLiteral("--format"), format});
        EXPECT_EQ(run.status, 0) << run.output.toStdString();
        return run.output;
    };
    const QString text = report(QStringLiteral("20240615"), QStringLiteral("text"));
    // In the text format each heading stands on its own line, so every fragment ties a heading to
    // the line right after it.
    for (const char* says : {"离线销售\n0001", "1笔\n透支库存\n  单据0000000103\n",
                             "离线冲突单据\n  单据0000000104\n", "till-b", "已经保存在"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(says))) << says << "\n" << text.toStdString();
    const QString csv = report(QStringLiteral("20240615"), QStringLiteral("csv"));
    // CSV lines end with CRLF, so framing a row with CRLF on both sides makes it match only a
    // whole row.
    for (const char* says :
         {"\r\n0001,1\r\n", "\r\n0000000103,0101,100008,2\r\n", "\r\n0000000104,till-b,0001,"})
        EXPECT_TRUE(csv.contains(QString::fromUtf8(says))) << says << "\n" << csv.toStdString();
    const QString otherDay = report(QStringLiteral("20240616"), QStringLiteral("text"));
    // Nothing was seeded for 20240616, so no offline heading may appear at all.
    EXPECT_FALSE(otherDay.contains(QStringLiteral("离线"))) << otherDay.toStdString();
}

} // namespace

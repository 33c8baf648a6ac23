// The return slip built without a printer: the text slip's lines and the
// template's variables and lines.
#include "screens/returns/returnslip.h"

#include "base/gbk.h"
#include "report/report.h"
#include "report/rollpaper.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

ReturnSlip Slip()
{
    ReturnSlip s;
    s.storeName = QStringLiteral("电器连锁一号门店");
    s.number = QStringLiteral("0000000009");
    s.original = QStringLiteral("0000000003");
    s.cashier = QStringLiteral("0001");
    ReturnDraftLine l;
    l.product = QStringLiteral("100001");
    l.name = QStringLiteral("液晶平板电视");
    l.sold = 3;
    l.paid = 100;
    l.returnable = 3;
    l.paidLeft = 100;
    l.quantity = 1;
    s.lines = {l};
    s.refunds = {{paytype::Coupon, 13.33, {}, {}, 0}, {paytype::Cash, 20, {}, {}, 0}};
    s.total = 33.33;
    return s;
}

TEST(ReturnSlip, TextSlipNamesTheOriginalTheLinesAndEachRefundKind)
{
    // The text ends with CRLF; chopping it first keeps a trailing empty entry out of the split.
    const QString text = BuildReturnSlipText(Slip(), QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList l = text.chopped(2).split(QStringLiteral("\r\n"));
    const QString title = QStringLiteral("电器连锁一号门店销货退单");
    const QString amount = QStringLiteral("33.33");
    // The title is centred on 40 GBK columns, and the totals fill the width. 退款合计: is 9 columns,
    // plus 26 spaces and 5 for 33.33, making 40; 退现金: is 7 plus 28 plus 5. Cash prints before
    // coupon even though the slip lists the coupon first.
    EXPECT_EQ(l, (QStringList{
                     QString((40 - GbkWidth(title)) / 2, QLatin1Char(' ')) + title, QString(),
                     QStringLiteral("退货单号：0000000009"), QStringLiteral("原单号：0000000003"), QString(),
                     QStringLiteral("商品编码：100001"), QStringLiteral("商品名称：液晶平板电视"),
                     QStringLiteral("退货数量：1.00"), QStringLiteral("退款金额：33.33"), QString(),
                     QStringLiteral("退款合计:") + QString(26, QLatin1Char(' ')) + amount,
                     QStringLiteral("退现金:") + QString(28, QLatin1Char(' ')) + QStringLiteral("20.00"),
                     QStringLiteral("退券类:") + QString(28, QLatin1Char(' ')) + QStringLiteral("13.33"),
                     QString(), QStringLiteral("收银员编码：0001"), QStringLiteral("2024-06-15 10:30:00"),
                     QStringLiteral("顾客签字：")}));
    // No line may be wider than 40 GBK columns.
    for (const QString& line : l)
        EXPECT_LE(GbkWidth(line), 40) << line.toStdString();
}

// Units taken back by serial print under their line on both slips.
TEST(ReturnSlip, UnitsTakenBackPrintUnderTheirLine)
{
    ReturnSlip slip = Slip();
    slip.lines[0].serials = {QStringLiteral("RT-1"), QStringLiteral("RT-2")};
    const QStringList l = BuildReturnSlipText(slip, QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)))
                              .split(QStringLiteral("\r\n"));
    // The serials line must directly follow its item's refund line.
    const int refund = int(l.indexOf(QStringLiteral("退款金额：33.33")));
    ASSERT_GE(refund, 0);
    EXPECT_EQ(l.value(refund + 1), QStringLiteral("序列号: RT-1, RT-2"));
    const DataPacket lines = ReturnSlipLines(slip);
    // The template's line rows carry the same text in f_Xlh.
    EXPECT_EQ(lines.value(0, QStringLiteral("f_Xlh")).toString(), QStringLiteral("序列号: RT-1, RT-2"));
    // Without units nothing is added.
    EXPECT_TRUE(ReturnSlipLines(Slip()).value(0, QStringLiteral("f_Xlh")).toString().isEmpty());
}

TEST(ReturnSlip, TemplateVariablesCarryTheOriginalAndTheRefund)
{
    const ReturnSlip slip = Slip();
    QMap<QString, QVariant> v;
    // Variables come as name and value pairs, collected into a map for lookup.
    for (const auto& [name, value] :
         ReturnSlipVariables(slip, QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0))))
        v.insert(name, value);
    EXPECT_EQ(v.value(QStringLiteral("f_Ydjh")).toString(), QStringLiteral("0000000003"));
    EXPECT_EQ(v.value(QStringLiteral("f_Djh")).toString(), QStringLiteral("0000000009"));
    EXPECT_EQ(v.value(QStringLiteral("f_Thlx")).toString(), QStringLiteral("实物退货"));
    EXPECT_EQ(v.value(QStringLiteral("f_Thrq")).toString(), QStringLiteral("2024-06-15"));
    EXPECT_DOUBLE_EQ(v.value(QStringLiteral("f_Stje")).toDouble(), 33.33);
    // Every payment kind is listed, with 0.00 for those not used.
    EXPECT_EQ(v.value(QStringLiteral("f_Zffs")).toString(),
              QStringLiteral("现金金额:20.00 转帐金额:0.00 券类金额:13.33 信用卡金额:0.00 会员卡金额:0.00 "
                             "福利证金额:0.00 消费金额:0.00"));
    const DataPacket lines = ReturnSlipLines(slip);
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("f_Xssl")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(lines.value(0, QStringLiteral("f_Ssje")).toDouble(), 33.33);
}

// The demo's return template ends with the return's number as a bar code
// and as text.
TEST(ReturnSlip, DemoTemplateEndsWithTheNumbersBarCode)
{
    // Reads the demo template from the source tree named by QIANTAI_SOURCE_DIR.
    QFile f(QStringLiteral(QIANTAI_SOURCE_DIR "/db/templates/xiaohuotuidan.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    Report report;
    QString error;
    ASSERT_TRUE(report.Load(QString::fromUtf8(f.readAll()), &error)) << error.toStdString();
    const ReturnSlip slip = Slip();
    for (const auto& [name, value] :
         ReturnSlipVariables(slip, QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0))))
        report.SetVariable(name, value);
    report.SetDataSource(ReturnSlipLines(slip));
    // The rendered text ends with the bar code of the return number, 15 spaces, the number again
    // and a newline.
    EXPECT_TRUE(report.RenderText().endsWith(RollBarcodeText(slip.number) + QString(15, QLatin1Char(' ')) +
                                             slip.number + QLatin1Char('\n')))
        << report.RenderText().toStdString();
}

} // namespace

// Returns through qiantai-host: F10's "退货" against a cash sale, the
// supervisor a cashier without the right needs, the return screen, the
// stored return, the stock, the slip on a loopback printer and the day
// report.
#include "e2estore.h"
#include "salekeys.h"

#include "base/gbk.h"
#include "loopbackreceiver.h"

#include <QDate>

#include <gtest/gtest.h>

using qiantai::FromGbk;
using qiantai::GbkWidth;
using qiantai::test::E2EStore;
using qiantai::test::HostRun;
using qiantai::test::LoopbackReceiver;
using qiantai::test::ReturnQuantity;
using qiantai::test::ScreenDump;
using qiantai::test::StartReturn;

namespace {

// A store pickup of two 100001 (2999.00 each) paid with 6000 in cash,
// recorded; the next document's method picker is open.
QString CashSaleOfTwo()
{
    // The fresh store's first Enter on the picker takes store pickup; 2 × 2999.00 = 5998.00, and
    // waiting for Fkje_Value 6000.00 makes sure the typed cash was taken before the sale is
    // recorded.
    return qiantai::test::BeginSale() +
           QStringLiteral("100001<Enter><waitfor edtBm 100001>2<Enter><Enter><Enter><wait 100>\n"
                          "<F1><waitfor frmKhxx><Enter><waitfor frmSelectZffs>\n"
                          "<Enter><waitfor frmFkje>6000<Enter><waitfor Fkje_Value 6000.00>\n"
                          "<Enter><waitfor frmSelect>\n");
}

QString Dump(E2EStore& store, const QString& name)
{
    // The full path in the store's folder lets ScreenDump::Read find the file after the run.
    return QStringLiteral("<dump %1>").arg(store.Path(name));
}

// The lines of the last return slip the printer took: from its centred
// title to the customer's signature.
QStringList LastSlip(const QByteArray& bytes)
{
    const QString title = QStringLiteral("电器连锁一号门店销货退单");
    // The title is centred on a 40-column slip by GBK width: 12 Chinese characters are 24 columns
    // wide, so (40 - 24) / 2 = 8 spaces go in front.
    const QString first = QString((40 - GbkWidth(title)) / 2, QLatin1Char(' ')) + title;
    const QString text = FromGbk(bytes);
    // The printer keeps every byte it took, so the last title found is the last slip, which here
    // is the reprinted copy.
    const int at = int(text.lastIndexOf(first));
    // Without any slip the list is empty, and the size assertion below reports that.
    if (at < 0)
        return {};
    QStringList lines;
    // The lines are split on CRLF and end at the signature line, so anything printed after the
    // slip is left out.
    for (const QString& line : text.mid(at).split(QStringLiteral("\r\n"))) {
        lines.append(line);
        if (line == QStringLiteral("顾客签字："))
            break;
    }
    return lines;
}

TEST(ReturnsEndToEnd, ACashSaleIsReturnedOneUnitAtATimeAndNeverMoreThanSold)
{
    E2EStore store;
    ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
    store.SetIni(QStringLiteral("Checkout"), QStringLiteral("RecordPause"), QStringLiteral("0"));
    // The printer listens on a loopback port, and the INI below points OmronPrinter at it as a tcp
    // address.
    LoopbackReceiver printer(LoopbackReceiver::Status{});
    // The parameter is matched case-insensitively on its name.
    store.Exec(QStringLiteral("UPDATE tbSysmsg SET f_Csz = '1' WHERE lower(f_Csmc) = 'xsxpdyfs'"));
    store.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                 QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port()));
    // The stock is printed without decimals; value() yields an empty string when no row exists.
    const auto stock = [&] {
        return store
            .Query(QStringLiteral("SELECT printf('%.0f', f_Kcsl) FROM tbGzkc WHERE f_Gzbm = '0101' AND "
                                  "f_Spbm = '100001'"))
            .value(0)
            .value(0);
    };
    const QString before = stock();
    // A fresh store numbers its first document 0000000001, which is the cash sale.
    const QString sale = QStringLiteral("0000000001");

    // Cashier 0001 has no right 9920: supervisor 0002 authorizes each return.
    // The first takes one of two back; the second asks for two of the one
    // left and is told, then takes the one; the third finds nothing left.
    const QString keys =
        CashSaleOfTwo() + qiantai::test::BeginSale() +
        StartReturn(sale, true,
                    QStringLiteral("<waitfor frmReturn>") + Dump(store, QStringLiteral("opened.txt")) +
                        ReturnQuantity("1") +
                        QStringLiteral("<waitfor returnTotal 退款合计：2999.00><F1><waitfor returnRefunds>") +
                        Dump(store, QStringLiteral("refund.txt")) + QStringLiteral("<Enter><wait 300>")) +
        StartReturn(sale, true,
                    QStringLiteral("<waitfor frmReturn>") + Dump(store, QStringLiteral("second.txt")) +
                        ReturnQuantity("2") + QStringLiteral("<waitfor frmInfo>") +
                        Dump(store, QStringLiteral("refused.txt")) +
                        QStringLiteral("<Enter><wait 100><F1><waitfor returnRefunds><Enter><wait 300>")) +
        StartReturn(sale, true,
                    QStringLiteral("<waitfor frmInfo>") + Dump(store, QStringLiteral("third.txt")) +
                        QStringLiteral("<Enter><wait 300>")) +
        // F10's reprint prints the last slip again.
        QStringLiteral("<F10><waitfor frmSysTool>3<Enter><wait 300>\n<Esc><waitfor frmInfo><Enter>\n");
    // The password is the same as the operator code.
    const HostRun run = store.RunHost(QStringLiteral("0001"), QStringLiteral("0001"), keys);
    ASSERT_EQ(run.status, 0) << run.output.toStdString();

    const ScreenDump opened = ScreenDump::Read(store.Path(QStringLiteral("opened.txt")));
    EXPECT_EQ(opened.Label(QStringLiteral("returnKind")), QStringLiteral("退货"));
    ASSERT_EQ(opened.Rows(QStringLiteral("returnGrid")).size(), 1);
    // The sale is shown whole here: two units at 2999.00 make 5998.00.
    EXPECT_EQ(opened.Rows(QStringLiteral("returnGrid"))[0],
              (QStringList{"100001", QStringLiteral("液晶平板电视"), "2.00", "2.00", "2999.00", "5998.00"}));
    EXPECT_EQ(opened.Label(QStringLiteral("returnTotal")), QStringLiteral("退款合计：5998.00"));
    const ScreenDump refund = ScreenDump::Read(store.Path(QStringLiteral("refund.txt")));
    EXPECT_EQ(refund.Label(QStringLiteral("returnRefunds")), QStringLiteral("退现金：2999.00"));
    EXPECT_FALSE(refund.Label(QStringLiteral("frameHint")).contains(QLatin1String("F5")))
        << refund.Label(QStringLiteral("frameHint")).toStdString();
    const ScreenDump second = ScreenDump::Read(store.Path(QStringLiteral("second.txt")));
    ASSERT_EQ(second.Rows(QStringLiteral("returnGrid")).size(), 1);
    // After one unit is back, the third cell drops from 2.00 to 1.00.
    EXPECT_EQ(second.Rows(QStringLiteral("returnGrid"))[0].value(2), QStringLiteral("1.00"));
    EXPECT_TRUE(ScreenDump::Read(store.Path(QStringLiteral("refused.txt")))
                    .Label(QStringLiteral("message"))
                    .contains(QStringLiteral("可退数量1")));
    EXPECT_TRUE(ScreenDump::Read(store.Path(QStringLiteral("third.txt")))
                    .Label(QStringLiteral("message"))
                    .contains(QStringLiteral("已经全部退货")));

    // Two returns of one unit each, the stock whole again, each authorization
    // noted.
    const QList<QStringList> month =
        store.Query(QStringLiteral("SELECT f_Value FROM tbHostInfo WHERE f_Key = 'dqny'"));
    ASSERT_FALSE(month.isEmpty());
    const QList<QStringList> returns = store.Query(
        QStringLiteral("SELECT h.f_Djh, h.f_Xsfs, printf('%.2f', h.f_Xsje), printf('%.2f', h.f_Xjje), "
                       "r.f_Ydjh FROM tb%1_Xsmxzb h JOIN tbHostReturn r ON r.f_Djh = h.f_Djh ORDER BY 1")
            .arg(month[0][0]));
    // The third attempt was refused, so it stored nothing.
    ASSERT_EQ(returns.size(), 2);
    for (const QStringList& r : returns)
        EXPECT_EQ(r.mid(1), (QStringList{"9", "-2999.00", "-2999.00", sale}));
    EXPECT_EQ(stock(), before);
    // All three attempts asked supervisor 0002, the refused third among them, so three grants are
    // noted.
    EXPECT_EQ(store
                  .Query(QStringLiteral(
                      "SELECT COUNT(*) FROM tbHostGrant WHERE f_Qxbm = '9920' AND f_Sqr = '0002'"))
                  .value(0)
                  .value(0),
              QStringLiteral("3"));

    // The slip of the last return.
    const QStringList slip = LastSlip(printer.bytes());
    ASSERT_GE(slip.size(), 16) << slip.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(slip.last(), QStringLiteral("顾客签字："));
    // returns is sorted by document number, so returns[1] is the later return, whose slip the
    // reprint printed last.
    EXPECT_EQ(
        slip.mid(2, 7),
        (QStringList{QStringLiteral("退货单号：") + returns[1][0], QStringLiteral("原单号：") + sale,
                     QString(), QStringLiteral("商品编码：100001"), QStringLiteral("商品名称：液晶平板电视"),
                     QStringLiteral("退货数量：1.00"), QStringLiteral("退款金额：2999.00")}));
    // The amount is right-aligned to 40 columns: "退款合计:" is 9 wide, plus 24 spaces, plus 7 for
    // 2999.00.
    EXPECT_TRUE(slip.contains(QStringLiteral("退款合计:") + QString(24, QLatin1Char(' ')) +
                              QStringLiteral("2999.00")))
        << slip.join(QLatin1Char('|')).toStdString();
    // "退现金:" is 7 wide, plus 26 spaces, plus 7 makes 40.
    EXPECT_TRUE(
        slip.contains(QStringLiteral("退现金:") + QString(26, QLatin1Char(' ')) + QStringLiteral("2999.00")))
        << slip.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("原单号：") + sale));
    const QString printed = FromGbk(printer.bytes());
    // A slip title comes before the reprint mark and another one after it, so the reprint printed
    // the slip again.
    EXPECT_GT(printed.lastIndexOf(QStringLiteral("销货退单")),
              printed.lastIndexOf(QStringLiteral("*** 重印 ***")));
    EXPECT_GT(printed.lastIndexOf(QStringLiteral("*** 重印 ***")),
              printed.indexOf(QStringLiteral("销货退单")));

    // The day report: the sale, the returns apart, the cash net of them.
    const HostRun report =
        store.RunCommand({QStringLiteral("report"), QStringLiteral("--day"),
                          QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("--db"),
                          store.StoreFile(), QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(report.status, 0) << report.output.toStdString();
    // Row 0 is the header, and row 1 holds the cashier's figures; figure() finds a column by its
    // header name and gives an empty string when the name is missing.
    const QStringList rows = report.output.split(QStringLiteral("\r\n"));
    ASSERT_GE(rows.size(), 2) << report.output.toStdString();
    const QStringList header = rows[0].split(QLatin1Char(','));
    const QStringList wang = rows[1].split(QLatin1Char(','));
    const auto figure = [&](const QString& name) { return wang.value(int(header.indexOf(name))); };
    EXPECT_EQ(figure(QStringLiteral("销售金额")), QStringLiteral("5998.00"));
    EXPECT_EQ(figure(QStringLiteral("退货单据")), QStringLiteral("2"));
    EXPECT_EQ(figure(QStringLiteral("退货金额")), QStringLiteral("5998.00"));
    // The cash paid out on the two returns, 2 × 2999.00.
    EXPECT_EQ(figure(QStringLiteral("退现金")), QStringLiteral("5998.00"));
    // 5998.00 in net cash from the sale (6000 taken, 2.00 given back) less 5998.00 refunded leaves
    // 0.00.
    EXPECT_EQ(figure(QStringLiteral("应交现金")), QStringLiteral("0.00"));
}

TEST(ReturnsEndToEnd, TheReturnKeyIsRefusedWithLinesOnTheScreenAndForAnUnknownNumber)
{
    E2EStore store;
    ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
    // Supervisor 0002 holds 9920 and is not asked for anyone's grant.
    const QString keys =
        qiantai::test::BeginSale() +
        StartReturn(QStringLiteral("0000009999"), false,
                    QStringLiteral("<waitfor frmInfo>") + Dump(store, QStringLiteral("unknown.txt")) +
                        QStringLiteral("<Enter><wait 300>")) +
        QStringLiteral("100003<Enter><waitfor edtBm 100003><Enter><Enter><Enter><wait 100>\n"
                       "<F10><waitfor frmSysTool>4<Enter><waitfor frmInfo>") +
        Dump(store, QStringLiteral("lines.txt")) + QStringLiteral("<Enter><wait 200>\n") +
        qiantai::test::DeleteAllAndLeave();
    // The operator is supervisor 0002, so StartReturn is called without the grant dialog.
    const HostRun run = store.RunHost(QStringLiteral("0002"), QStringLiteral("0002"), keys);
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(ScreenDump::Read(store.Path(QStringLiteral("unknown.txt")))
                    .Label(QStringLiteral("message"))
                    .contains(QStringLiteral("不是本店的销售单")));
    // A line entered with 100003 is on the screen, so the return key is refused before any number
    // is asked for.
    EXPECT_EQ(ScreenDump::Read(store.Path(QStringLiteral("lines.txt"))).Label(QStringLiteral("message")),
              QStringLiteral("已经有销售数据，不能退货！"));
}

} // namespace

// Serial-tracked appliances through qiantai-host on a fresh demo store:
// one serial per unit at the sale, stored with the document, printed under
// its line, refused when it cannot be sold, and found again by
// "qiantai-host serial".
#include "e2estore.h"
#include "salekeys.h"

#include "base/gbk.h"
#include "loopbackreceiver.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using qiantai::FromGbk;
using qiantai::test::E2EStore;
using qiantai::test::HostRun;
using qiantai::test::LoopbackReceiver;
using qiantai::test::ScreenDump;

namespace {

// Begins a store pickup at counter group 0102, which stocks 100009.
const QString Begin =
    QStringLiteral("<Enter><waitfor frmInputXsxx>0102<Enter><Enter>1001<Enter><Enter><wait 200>\n");

// 100009 with `quantity`; the serials dialog opens on its Enter.
QString WasherQuantity(int quantity)
{
    // WasherQuantity(2) gives "100009<Enter><waitfor edtBm 100009>2<Enter><waitfor frmInputXlh>".
    // The first waitfor holds the quantity back until the code box shows 100009. The last one
    // holds the next keys until the serials dialog frmInputXlh is up.
    return QStringLiteral("100009<Enter><waitfor edtBm 100009>%1<Enter><waitfor frmInputXlh>\n")
        .arg(quantity);
}

// Each serial and Enter in its box; the dialog closes after the last and
// the cursor is on the price, then the amount, then the next line.
QString Serials(const QStringList& serials)
{
    // The serial boxes are numbered from 1. Serial i goes to edtXlh(i+1): {"sn-a1", "SN-A2"}
    // becomes "<waitfor edtXlh1>sn-a1<Enter><waitfor edtXlh2>SN-A2<Enter>".
    QString k;
    for (int i = 0; i < serials.size(); ++i)
        k += QStringLiteral("<waitfor edtXlh%1>%2<Enter>").arg(i + 1).arg(serials[i]);
    // After the pause for the dialog to close, the two Enters step over the price and the amount.
    // The cursor is then on the next line, ready for PayCash's F1.
    return k + QStringLiteral("<wait 200><Enter><Enter><wait 100>\n");
}

// F1, the customer text, cash, recorded; the next document's picker.
QString PayCash(const QString& customer, const QString& cash)
{
    // %2 appears twice, so arg(customer, cash) fills both the typed amount and the awaited
    // Fkje_Value text. For cash "8000" the script waits for "8000.00" before recording. An empty
    // customer types nothing in frmKhxx.
    return QStringLiteral(
               "<F1><waitfor frmKhxx>%1<Enter><waitfor frmSelectZffs><Enter><waitfor frmFkje>%2<Enter>"
               "<waitfor Fkje_Value %2.00><Enter><waitfor frmSelect>\n")
        .arg(customer, cash);
}

// Reads the host's 'dqny' value, which the tests splice into the month's table names as
// tb<value>_xsmxcb and tb<value>_Xsmxzb. It gives an empty string when tbHostInfo has no such row.
QString Month(E2EStore& store)
{
    const QList<QStringList> rows =
        store.Query(QStringLiteral("SELECT f_Value FROM tbHostInfo WHERE f_Key = 'dqny'"));
    return rows.isEmpty() ? QString() : rows.first().value(0);
}

// Runs pdftotext with UTF-8 output to standard output ("-") and allows up to 30 s. It returns
// empty on a time-out, a crash or a non-zero exit. All whitespace is stripped, so a match survives
// PDF line and column breaks, which is why the expected PDF text has no spaces while the text
// receipt's does.
QString PdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Builds a "<dump PATH>" key step that writes the screen into the store's folder, where
// ScreenDump::Read picks it up after the run.
QString Dump(E2EStore& store, const QString& name)
{
    return QStringLiteral("<dump %1>").arg(store.Path(name));
}

} // namespace

// Two sales of two washers each: the first prints through the template to a PDF, the second as
// text to a loopback printer. Then the serial lookup finds a unit of the first sale.
TEST(SerialsEndToEnd, TwoWashersAreRecordedWithTheirSerialsPrintedAndFoundAgain)
{
    E2EStore store;
    ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
    store.SetIni(QStringLiteral("Checkout"), QStringLiteral("RecordPause"), QStringLiteral("0"));

    // The template receipt (the demo's default) to the station's PDF.
    HostRun run = store.RunHost(QStringLiteral("0001"), QStringLiteral("0001"),
                                Begin + WasherQuantity(2) + Serials({"sn-a1", "SN-A2"}) +
                                    PayCash(QStringLiteral("东城路8号"), QStringLiteral("8000")) +
                                    qiantai::test::LeaveFromPicker());
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    const QString month = Month(store);
    // One detail row for the two units: quantity 2.00 and amount 7998.00, that is 3999.00 per
    // washer.
    EXPECT_EQ(store.Query(QStringLiteral("SELECT f_Spbm, printf('%.2f', f_Xssl), printf('%.2f', f_Ssje) FROM "
                                         "tb%1_xsmxcb WHERE f_Djh = '0000000001'")
                              .arg(month)),
              (QList<QStringList>{{"100009", "2.00", "7998.00"}}));
    // The first serial was typed "sn-a1" and is stored as "SN-A1", so serials are kept in upper
    // case. Both rows point at document 0000000001. COALESCE turns the NULL f_Thdjh of an
    // unreturned unit into '-'. ORDER BY makes the row order fixed.
    EXPECT_EQ(
        store.Query(QStringLiteral("SELECT f_Xlh, f_Spbm, f_Djh, f_Dnxh, COALESCE(f_Thdjh, '-') FROM tbXlhjl "
                                   "ORDER BY f_Xlh")),
        (QList<QStringList>{{"SN-A1", "100009", "0000000001", "0", "-"},
                            {"SN-A2", "100009", "0000000001", "0", "-"}}));
    const QString pdf = PdfText(store.Path(QStringLiteral("receipt.pdf")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("序列号:SN-A1,SN-A2"))) << pdf.toStdString();

    // The text receipt to a loopback printer.
    LoopbackReceiver printer(LoopbackReceiver::Status{});
    // Setting xsxpdyfs to '1' and pointing OmronPrinter at the receiver sends the second sale's
    // receipt as text to the loopback port instead of the PDF.
    store.Exec(QStringLiteral("UPDATE tbSysmsg SET f_Csz = '1' WHERE lower(f_Csmc) = 'xsxpdyfs'"));
    store.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                 QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port()));
    run = store.RunHost(QStringLiteral("0001"), QStringLiteral("0001"),
                        Begin + WasherQuantity(2) + Serials({"SN-A3", "SN-A4"}) +
                            PayCash(QString(), QStringLiteral("8000")) + qiantai::test::LeaveFromPicker());
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    // The receiver's bytes are GBK; after decoding, receipt lines are split on CRLF.
    const QStringList receipt = FromGbk(printer.bytes()).split(QStringLiteral("\r\n"));
    const int amount = receipt.indexOf(QStringLiteral("销售金额：7998.00"));
    ASSERT_GE(amount, 0) << receipt.join(QLatin1Char('|')).toStdString();
    // The serials line must directly follow the amount line, with ", " between serials, unlike the
    // PDF's "," with spaces stripped.
    EXPECT_EQ(receipt.value(amount + 1), QStringLiteral("序列号: SN-A3, SN-A4"));

    // Where each unit went; a serial never sold is unknown (status 1).
    const HostRun found = store.RunCommand(
        {QStringLiteral("serial"), QStringLiteral("sn-a2"), QStringLiteral("--db"), store.StoreFile()});
    EXPECT_EQ(found.status, 0) << found.output.toStdString();
    // Each field comes out as a label, a tab and a value. The customer is the first sale's, so the
    // record is that unit's own and not the second sale's.
    for (const QString& expected :
         {QStringLiteral("序列号\tSN-A2"), QStringLiteral("商品\t100009 滚筒洗衣机"),
          QStringLiteral("单据\t0000000001"), QStringLiteral("柜组\t0102 冰洗柜"),
          QStringLiteral("收银员\t0001 王丽"), QStringLiteral("客户\t东城路8号"),
          QStringLiteral("退货\t未退货")})
        EXPECT_TRUE(found.output.contains(expected))
            << expected.toStdString() << " in " << found.output.toStdString();
    // Only the shape YYYY-MM-DD is checked for the date, since the sale is dated on the day the
    // test runs.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("日期\\t\\d{4}-\\d\\d-\\d\\d\\n")).match(found.output).hasMatch())
        << found.output.toStdString();
    const HostRun unknown = store.RunCommand(
        {QStringLiteral("serial"), QStringLiteral("SN-NEVER"), QStringLiteral("--db"), store.StoreFile()});
    EXPECT_EQ(unknown.status, 1) << unknown.output.toStdString();
    EXPECT_TRUE(unknown.output.contains(QStringLiteral("序列号SN-NEVER没有销售记录")))
        << unknown.output.toStdString();
}

// SN-C1 is sold first. A second sale of two then tries to reuse it, takes only SN-C2, and is
// deleted when F1 refuses to check out.
TEST(SerialsEndToEnd, ASoldSerialIsRefusedAndALineShortOfSerialsCannotCheckOut)
{
    E2EStore store;
    ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
    store.SetIni(QStringLiteral("Checkout"), QStringLiteral("RecordPause"), QStringLiteral("0"));
    HostRun run =
        store.RunHost(QStringLiteral("0001"), QStringLiteral("0001"),
                      Begin + WasherQuantity(1) + Serials({"SN-C1"}) +
                          PayCash(QString(), QStringLiteral("4000")) + qiantai::test::LeaveFromPicker());
    ASSERT_EQ(run.status, 0) << run.output.toStdString();

    // The sold unit is refused in its box; another is taken, then Esc goes
    // back to the quantity with one serial of two, and F1 says so.
    run = store.RunHost(
        QStringLiteral("0001"), QStringLiteral("0001"),
        Begin + WasherQuantity(2) + QStringLiteral("<waitfor edtXlh1>sn-c1<Enter><waitfor frmInfo>") +
            Dump(store, QStringLiteral("sold.txt")) +
            QStringLiteral("<Enter><wait 200>SN-C2<Enter><waitfor edtXlh1 SN-C2><Esc><wait 200>"
                           "<F1><waitfor frmInfo>") +
            Dump(store, QStringLiteral("short.txt")) + QStringLiteral("<Enter><wait 200>") +
            qiantai::test::DeleteAllAndLeave());
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    // Label("message") takes the text of the message box from the screen dump.
    const QString sold =
        ScreenDump::Read(store.Path(QStringLiteral("sold.txt"))).Label(QStringLiteral("message"));
    // The refusal names the serial, the document it was sold on, and that it has not been
    // returned.
    EXPECT_TRUE(sold.contains(QStringLiteral("SN-C1")) && sold.contains(QStringLiteral("0000000001")) &&
                sold.contains(QStringLiteral("尚未退货")))
        << sold.toStdString();
    const QString shortOf =
        ScreenDump::Read(store.Path(QStringLiteral("short.txt"))).Label(QStringLiteral("message"));
    // The count in the message is the line's quantity, 2.
    EXPECT_TRUE(shortOf.contains(QStringLiteral("还没有输入2个序列号"))) << shortOf.toStdString();
    // Still one document, the first sale's: the refused sale recorded nothing.
    EXPECT_EQ(store.Query(QStringLiteral("SELECT COUNT(*) FROM tb%1_Xsmxzb").arg(Month(store))),
              (QList<QStringList>{{"1"}}));
    // SN-C2 was accepted into its box but the sale was deleted, so only SN-C1 is in tbXlhjl.
    EXPECT_EQ(store.Query(QStringLiteral("SELECT f_Xlh FROM tbXlhjl")), (QList<QStringList>{{"SN-C1"}}));
}

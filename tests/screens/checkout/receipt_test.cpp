/*
 * Tests receipt printing for a sale session: text mode through a point-of-sale printer, template
 * mode through a report rendered to a PDF file, and reprinting the last receipt. A fixture fills a
 * session with two sale lines worth 110.00 in all and two cash payments of 60.00, and pins the
 * module clock so each receipt's time is fixed. RecordingPrinter logs every printer call as a
 * string and can refuse a chosen call or answer a queue of status codes, so tests can compare the
 * exact call sequence and each error message. EscPosPrinter pointed at a loopback receiver, a
 * faulty peer or a file checks the bytes that reach the device. Template tests read demo templates
 * from the source tree and inspect the Report that PrepareReceiptReport fills.
 */
#include "base/gbk.h"
#include "devices/escposbarcode.h"
#include "devices/escposprinter.h"
#include "devices/systemclock.h"
#include "fakehost.h"
#include "faultyprinter.h"
#include "loopbackreceiver.h"
#include "qiantai/dispids.h"
#include "report/report.h"
#include "report/rollpaper.h"
#include "sale/packets.h"
#include "sale/payments.h"
#include "sale/paymenttable.h"
#include "sale/salesession.h"
#include "screens/checkout/receipt.h"
#include "screens/checkout/receipttext.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::FakeHost;

namespace {

// The single instant every receipt in these tests carries; expected texts built with
// BuildTextReceipt pass this same value, so they match what the printing code stamps through the
// fixed clock.
const QDateTime Now(QDate(2026, 12, 10), QTime(9, 5, 3));

// Clock installed for the receipt module so printed dates never depend on the wall clock; setting
// the time is refused by returning false.
class FixedClock : public SystemClock {
public:
    QDateTime Now() const override { return ::Now; }
    bool Set(const QDateTime&) override { return false; }
};

// Records every call; answers `failAt` from the call of that number.
class RecordingPrinter : public PosPrinter {
public:
    // One entry per call, in call order, formatted with its arguments so a whole print run
    // compares as a single string list.
    QStringList calls;
    // Zero-based index into `calls` of the one call that answers EDisabled; -1 never matches, so
    // every call succeeds.
    int failAt = -1;
    // Runs after the current call has been appended, hence size minus one. With failAt 1 and
    // CheckStatus at index 0, the first PrintNormal is refused.
    long answer() { return int(calls.size()) - 1 == failAt ? opos::EDisabled : opos::Success; }
    long Open(const QString&) override { return opos::Success; }
    long Claim(int) override { return opos::Success; }
    long SetDeviceEnabled(bool) override { return opos::Success; }
    bool DeviceEnabled() const override { return true; }
    bool Claimed() const override { return true; }
    long PrintNormal(int station, const QString& text) override
    {
        calls << QStringLiteral("PrintNormal(%1,%2)").arg(station).arg(text);
        return answer();
    }
    long PrintBarCode(int station, const QString& data) override
    {
        calls << QStringLiteral("PrintBarCode(%1,%2)").arg(station).arg(data);
        return answer();
    }
    long CutPaper(int percentage) override
    {
        calls << QStringLiteral("CutPaper(%1)").arg(percentage);
        return answer();
    }
    // The answers of successive CheckStatus calls (then Success), with
    // their extended codes.
    QList<std::pair<long, long>> states;
    // Extended code of the latest CheckStatus answer, reported back through ResultCodeExtended.
    long extended = 0;
    // Not routed through answer(), so failAt can never make a status check fail; only the `states`
    // queue decides its result.
    long CheckStatus() override
    {
        calls << QStringLiteral("CheckStatus");
        // An empty queue means a healthy printer. For the queue {Success, EExtended}, the first
        // check passes and the second reports the extended code.
        const auto state = states.isEmpty() ? std::pair<long, long>{opos::Success, 0} : states.takeFirst();
        extended = state.second;
        return state.first;
    }
    long ResultCodeExtended() const override { return extended; }
    long Release() override { return opos::Success; }
    long Close() override { return opos::Success; }
};

// Returns an empty string when the file cannot be opened; tests that need the template assert it
// is non-empty before use.
QString templateFile(const char* name)
{
    QFile f(QStringLiteral(QIANTAI_SOURCE_DIR "/db/templates/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Builds the host table of receipt templates: each row is a report name followed by the template
// text.
DataPacket templates(const QList<QVariantList>& rows)
{
    return FakeHost::table({"f_reportname", "f_reportinfo"}, rows);
}

// A fresh fixture per test. The session starts with document number 0000000012 and two lines: the
// television at 50 + 10 = 60.00 for one unit, and the DVD at 42.74 + 7.26 = 50.00 for two units.
struct ReceiptTest : ::testing::Test {
    FixedClock clock;
    SaleSession s;
    QTemporaryDir dir;

    void SetUp() override
    {
        // The module keeps this pointer, which is why TearDown clears it before the fixture's
        // clock is destroyed.
        SetModuleClock(&clock);
        ASSERT_TRUE(dir.isValid());
        // Payment methods must exist before AddPaymentEntry can book cash against them.
        BuildPaymentMethods(s);
        s.Dybm = "0101";
        s.Bmmc = QStringLiteral("百货店");
        s.Djh = "0000000012";
        s.Syybm = "S01";
        s.Syymc = QStringLiteral("张三");
        s.Yyybm = "Y01";
        s.Yyymc = QStringLiteral("李四");
        s.Gzbm = "G1";
        s.Gzmc = QStringLiteral("家电柜");
        {
            // Scoped so the edit closes before the amounts and payments below are set.
            SaleDocument::LineEdit edit(s); // 110.00
            TSaleRecord& tv = edit.Lines().Add();
            tv.ProductCode = "0100001";
            tv.ProductName = QStringLiteral("海尔电视机");
            tv.NetAmount = 50;
            tv.TaxAmount = 10;
            TSaleRecord& dvd = edit.Lines().Add();
            dvd.ProductCode = "0200002";
            dvd.ProductName = "DVD";
            dvd.Quantity = 2;
            dvd.NetAmount = 42.74;
            dvd.TaxAmount = 7.26;
        }
        // Two cash entries of 60 against 110 due give the 120.00 paid and 10.00 change that the
        // demo template layout expects.
        s.AmountDue = 110;
        AddPaymentEntry(s, "0001", paykind::Cash, "", "", 0, "", 60, 0);
        AddPaymentEntry(s, "0001", paykind::Cash, "", "", 0, "", 60, 0);
    }
    void TearDown() override { SetModuleClock(nullptr); }

    // A path inside the temporary directory. Nothing creates the file in advance, so tests can
    // check whether printing wrote it.
    QString pdf() const { return dir.filePath("receipt.pdf"); }
    // The document number's bar code as an 80 mm printer gets it.
    QByteArray barcode() const
    {
        return EscPosBarcodeBytes(s.Djh.toLatin1(), EscPosBarcodeHeight, EscPosDots80);
    }
};

} // namespace

namespace {

// Run of n spaces, used to spell out the padding that the receipt layout puts between columns.
QString sp(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A FakeHost owned by the session.
FakeHost* attachHost(SaleSession& s)
{
    // The host is handed to the session's CoorDispRef and this function then calls release() on
    // its own reference; the returned raw pointer is for inspecting the host's call log.
    auto* host = new FakeHost;
    s.HostObject = CoorDispRef(host);
    host->release();
    return host;
}

} // namespace

// The document number closes the receipt as a bar code, which the return's
// number box takes from a scanner.
TEST_F(ReceiptTest, TextModeSendsTheReceiptItsBarCodeFourFeedsAndACut)
{
    // Setting this to "1" selects text-mode printing to s.PosPrinter instead of a template report.
    s.Xsxpdyfs = "1";
    auto printer = std::make_shared<RecordingPrinter>();
    s.PosPrinter = printer;
    const DataPacket lines = SaleLinesPacket(s.SaleLines());
    QString error;
    ASSERT_TRUE(PrintReceipt(s, lines, "", &error)) << error.toStdString();
    // Each of the four paper feeds after the bar code is a separate PrintNormal of one newline.
    const QString feed = "PrintNormal(2,\n)";
    // Full sequence: a status check, the whole receipt in one PrintNormal with a trailing newline,
    // the bar code, four feeds, a full cut, and a closing status check.
    EXPECT_EQ(
        printer->calls,
        QStringList({"CheckStatus", "PrintNormal(2," + BuildTextReceipt(s, lines, Now) + "\n)",
                     "PrintBarCode(2,0000000012)", feed, feed, feed, feed, "CutPaper(100)", "CheckStatus"}));
    // A copy, such as a return slip, carries its own number.
    printer->calls.clear();
    // A copy is printed from its own body and number, not from the session, so its bar code uses
    // 0000000013 rather than the session's 0000000012.
    ReceiptCopy slip;
    slip.kind = ReceiptCopy::Kind::Text;
    slip.documentNo = "0000000013";
    slip.body = QStringLiteral("退货单\r\n");
    ASSERT_TRUE(PrintReceiptCopy(s, slip, "", &error)) << error.toStdString();
    ASSERT_GE(printer->calls.size(), 3);
    EXPECT_EQ(printer->calls[2], "PrintBarCode(2,0000000013)");
    // A number no bar code can carry prints the receipt without one.
    printer->calls.clear();
    // Contains non-ASCII characters, so the bar code is left out while the body still prints and
    // the call still succeeds.
    slip.documentNo = QStringLiteral("退0013");
    ASSERT_TRUE(PrintReceiptCopy(s, slip, "", &error)) << error.toStdString();
    EXPECT_FALSE(printer->calls.join(' ').contains("PrintBarCode"));
}

// Each refused call stops the run at that call, and no closing status check follows, so the call
// count ends right at the refusal.
TEST_F(ReceiptTest, TextModeReportsAPrinterRefusalAndStops)
{
    s.Xsxpdyfs = "1";
    // Shifted by one below to skip CheckStatus at index 0. The values refuse, in turn, the receipt
    // body (index 1), the bar code (2), the second feed (4) and the cut (7).
    for (int failAt : {0, 1, 3, 6}) {
        SCOPED_TRACE(failAt);
        auto printer = std::make_shared<RecordingPrinter>();
        printer->failAt = failAt + 1;
        s.PosPrinter = printer;
        QString error;
        EXPECT_FALSE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), "", &error));
        EXPECT_EQ(error, QStringLiteral("小票打印失败（打印机未打开），请检查打印机！"));
        // The refused call is at index failAt + 1, so failAt + 2 calls in all means nothing was
        // sent after it.
        EXPECT_EQ(printer->calls.size(), failAt + 2); // after the status check
    }
    // With no printer at all, PrintReceipt fails with its own not-initialised message instead of a
    // refusal.
    s.PosPrinter.reset();
    QString error;
    EXPECT_FALSE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), "", &error));
    EXPECT_EQ(error, QStringLiteral("小票打印机未初始化，请检查打印！"));
}

// The state before the receipt stops it unprinted; the state after it (paper
// that ran out while printing) is told as well. Either way the cashier reads
// what to do.
TEST_F(ReceiptTest, TextModeTellsWhatThePrinterReports)
{
    // Each case queues status answers. A failing first check stops everything after one call; a
    // failing second check comes after all nine calls, so the receipt was sent but is still
    // reported as a failure.
    s.Xsxpdyfs = "1";
    const struct {
        const char* name;
        QList<std::pair<long, long>> states;
        int calls;
        const char* error;
    } cases[] = {
        {"paper out before",
         {{opos::EExtended, opos::EptrRecEmpty}},
         1,
         "打印机缺纸，请装好小票纸后重新打印！"},
        {"cover open before",
         {{opos::EExtended, opos::EptrCoverOpen}},
         1,
         "打印机纸舱盖打开，请合上纸舱盖后重新打印！"},
        {"off line before", {{opos::EOffline, 0}}, 1, "打印机脱机，请检查打印机电源和连线后重新打印！"},
        {"paper out after",
         {{opos::Success, 0}, {opos::EExtended, opos::EptrRecEmpty}},
         9,
         "打印机缺纸，请装好小票纸后重新打印！"},
        {"other extended code",
         {{opos::EExtended, 299}},
         1,
         "小票打印失败（打印机报告故障），请检查打印机！"},
        {"connection lost after",
         {{opos::Success, 0}, {opos::EFailure, 0}},
         9,
         "小票打印失败（与打印机的连接中断），请检查打印机和连线后重新打印！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto printer = std::make_shared<RecordingPrinter>();
        printer->states = c.states;
        s.PosPrinter = printer;
        QString error;
        EXPECT_FALSE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), "", &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        // 1 means only the opening CheckStatus ran; 9 means the seven print calls and both checks
        // ran.
        EXPECT_EQ(printer->calls.size(), c.calls);
    }
}

// The station's printer on loopback, out of paper: nothing but the set-up
// and the status requests reach it; with paper the receipt prints whole.
TEST_F(ReceiptTest, TextModeAsksTheNetworkPrinterItsState)
{
    // Runs once without paper and once with paper against a real EscPosPrinter talking TCP to a
    // local receiver.
    s.Xsxpdyfs = "1";
    const DataPacket lines = SaleLinesPacket(s.SaleLines());
    for (const bool paper : {false, true}) {
        SCOPED_TRACE(paper);
        // The receiver's canned status answers; only the third differs between the two runs, and
        // PaperOut is the value that makes it report an empty roll.
        test::LoopbackReceiver receiver(test::LoopbackReceiver::Status{
            0x12, 0x12, paper ? char(0x12) : test::LoopbackReceiver::PaperOut});
        auto printer = std::make_shared<EscPosPrinter>(
            [&](const QString&) { return QStringLiteral("tcp://127.0.0.1:%1").arg(receiver.port()); });
        // The printer must be opened, claimed and enabled before PrintReceipt can use it, in this
        // order as on a device.
        ASSERT_EQ(printer->Open("OmronPrinter"), opos::Success);
        ASSERT_EQ(printer->Claim(1000), opos::Success);
        ASSERT_EQ(printer->SetDeviceEnabled(true), opos::Success);
        s.PosPrinter = printer;
        QString error;
        // The result follows the paper state: without paper the call fails, and with paper it
        // succeeds with an empty error.
        EXPECT_EQ(PrintReceipt(s, lines, "", &error), paper);
        EXPECT_EQ(error, paper ? QString() : QStringLiteral("打印机缺纸，请装好小票纸后重新打印！"));
        printer->Close();
        s.PosPrinter.reset();
        const QByteArray init("\x1b\x40\x1c\x26", 4);
        const QByteArray receipt = init + ToGbk(BuildTextReceipt(s, lines, Now)) + "\n" + barcode() +
                                   "\n\n\n\n" + QByteArray("\x1d\x56\x00", 3);
        // Without paper only the four set-up bytes arrive; with paper they are followed by the
        // GBK-encoded text, a newline, the bar code, four newlines and the cut.
        EXPECT_EQ(receiver.bytes().toHex(' '), (paper ? receipt : init).toHex(' '));
        // Before, after the cut on the receipt's connection, and after it.
        EXPECT_EQ(receiver.statusRequests(), paper ? 9 : 3);
    }
}

// A printer that fails part way through the receipt: the receipt is not
// printed, the cashier reads the cause, and printing again sends the whole
// receipt to the printer once it is back.
TEST_F(ReceiptTest, TextModeReceiptCutShortIsAFailureWithItsCause)
{
    using test::FaultyPrinter;
    // The full byte stream a successful print must leave on the peer's last connection, built the
    // same way as the loopback expectation.
    s.Xsxpdyfs = "1";
    const DataPacket lines = SaleLinesPacket(s.SaleLines());
    const QByteArray receipt = QByteArray("\x1b\x40\x1c\x26", 4) + ToGbk(BuildTextReceipt(s, lines, Now)) +
                               "\n" + barcode() + "\n\n\n\n" + QByteArray("\x1d\x56\x00", 3);
    const struct {
        const char* name;
        FaultyPrinter::Fault fault;
        const char* error;
    } cases[] = {
        {"closes", FaultyPrinter::Fault::CloseConnection,
         "小票打印失败（与打印机的连接中断），请检查打印机和连线后重新打印！"},
        {"stops reading", FaultyPrinter::Fault::StopReading,
         "打印机脱机，请检查打印机电源和连线后重新打印！"},
        {"stops answering status", FaultyPrinter::Fault::StopAnsweringStatus,
         "打印机脱机，请检查打印机电源和连线后重新打印！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer misbehaves in the given way during the first print; restart() later returns it
        // to normal.
        FaultyPrinter faulty(c.fault, 60);
        auto printer = std::make_shared<EscPosPrinter>(
            [&](const QString&) { return QStringLiteral("tcp://127.0.0.1:%1").arg(faulty.port()); },
            EscPosSettings{"GBK", {3000, 2000, 300}});
        ASSERT_EQ(printer->Open("OmronPrinter"), opos::Success);
        ASSERT_EQ(printer->Claim(1000), opos::Success);
        ASSERT_EQ(printer->SetDeviceEnabled(true), opos::Success);
        s.PosPrinter = printer;
        QString error;
        EXPECT_FALSE(PrintReceipt(s, lines, "", &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        // After the failure, printing is retried up to 20 times, since the printer may need
        // several attempts before it answers again.
        faulty.restart();
        bool printed = false;
        for (int attempt = 0; !printed && attempt < 20; ++attempt)
            printed = PrintReceipt(s, lines, "", &error);
        EXPECT_TRUE(printed) << error.toStdString();
        printer->Close();
        s.PosPrinter.reset();
        // Only the last connection's bytes are compared, so a recovered print must resend the
        // whole receipt from the set-up bytes, not just the part the fault cut off.
        EXPECT_EQ(faulty.received().back().toHex(' '), receipt.toHex(' '));
    }
}

// A `file:` target makes the adapter write the bytes to a file, which is read back after Close so
// everything written is on disk.
TEST_F(ReceiptTest, TextModeWritesEscPosBytesThroughThePrinterAdapter)
{
    s.Xsxpdyfs = "1";
    const QString prn = dir.filePath("receipt.prn");
    auto printer = std::make_shared<EscPosPrinter>([&](const QString&) { return "file:" + prn; });
    ASSERT_EQ(printer->Open("OmronPrinter"), opos::Success);
    ASSERT_EQ(printer->Claim(1000), opos::Success);
    ASSERT_EQ(printer->SetDeviceEnabled(true), opos::Success);
    s.PosPrinter = printer;
    const DataPacket lines = SaleLinesPacket(s.SaleLines());
    QString error;
    ASSERT_TRUE(PrintReceipt(s, lines, "", &error)) << error.toStdString();
    printer->Close();

    QFile f(prn);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Same layout as the network cases: set-up bytes, GBK text, a newline, the document number's
    // bar code, four newlines, then the cut.
    const QByteArray expected = QByteArray("\x1b\x40\x1c\x26") + ToGbk(BuildTextReceipt(s, lines, Now)) +
                                "\n" + barcode() + "\n\n\n\n" + QByteArray("\x1d\x56\x00", 3);
    EXPECT_EQ(f.readAll().toHex(' '), expected.toHex(' '));
}

// Loads both demo templates, checks that the return template parses, then lays out the sale
// template and compares each rendered line.
TEST_F(ReceiptTest, DemoTemplatesLoadAndTheSaleReceiptLaysOut)
{
    const QString sale = templateFile("xiaohuodan.txt");
    const QString ret = templateFile("xiaohuotuidan.txt");
    ASSERT_FALSE(sale.isEmpty());
    ASSERT_FALSE(ret.isEmpty());
    Report check;
    QString error;
    EXPECT_TRUE(check.Load(ret, &error)) << error.toStdString();

    // The return template is listed first, so the sale receipt must be found by its report name,
    // not by row order.
    s.SaleTemplates = templates({{QStringLiteral("销货退单"), ret}, {QStringLiteral("销货单"), sale}});
    Report report;
    ASSERT_TRUE(PrepareReceiptReport(s, SaleLinesPacket(s.SaleLines()), report, &error))
        << error.toStdString();
    const QString dash(40, '-');
    const QStringList expected = {
        sp(12) + QStringLiteral("百货店销货单"),
        QString(40, '='),
        "单号:0000000012",
        "日期:2026-12-10 09:05:03",
        "柜组:G1 家电柜",
        "营业员:Y01 李四",
        "收银员:S01 张三",
        "会员卡:",
        dash,
        "商品名称/编码" + sp(11) + "数量" + sp(8) + "金额",
        dash,
        "海尔电视机",
        "  0100001" + sp(15) + "1.00" + sp(7) + "60.00",
        "DVD",
        "  0200002" + sp(15) + "2.00" + sp(7) + "50.00",
        dash,
        "应收金额:" + sp(25) + "110.00",
        "找零金额:" + sp(26) + "10.00",
        "欠款金额:" + sp(27) + "0.00",
        "返利金额:" + sp(27) + "0.00",
        "现金:" + sp(8) + "120.00 转帐:" + sp(11) + "0.00",
        "券类:" + sp(10) + "0.00 信用卡:" + sp(9) + "0.00",
        "会员卡:" + sp(8) + "0.00 福利证:" + sp(9) + "0.00",
        "消费:" + sp(10) + "0.00",
        "",
        "本次积分:" + sp(30) + "0",
        "",
        "客户信息:",
        dash,
        sp(6) + "多谢惠顾！欢迎再次光临！",
        // The document number as a bar code, its lines, and as text.
        QChar(RollBarcodeMark) + s.Djh,
        "",
        "",
        sp(15) + s.Djh,
        "",
    };
    // The expected list ends with an empty string because the rendered text ends with a newline.
    // The bar code line starts with RollBarcodeMark followed by the number.
    const QStringList rendered = report.RenderText().split('\n');
    EXPECT_EQ(rendered.join('\n').toStdString(), expected.join('\n').toStdString());
    // Every rendered line, counted in GBK width where each Chinese character takes two columns,
    // must fit the roll's width.
    for (const QString& line : rendered)
        EXPECT_LE(GbkWidth(line), ReceiptWidth) << line.toStdString();
}

// A non-empty output path with a template selects template mode, and the report is written there
// as a PDF file.
TEST_F(ReceiptTest, TemplateModePrintsOnceToThePdfOfTheStation)
{
    s.SaleTemplates = templates({{QStringLiteral("销货单"), templateFile("xiaohuodan.txt")}});
    QString error;
    ASSERT_TRUE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), pdf(), &error)) << error.toStdString();
    QFile f(pdf());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));

    // The parent directory does not exist, so writing fails and the error names the path.
    const QString nowhere = dir.filePath("missing/receipt.pdf");
    EXPECT_FALSE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), nowhere, &error));
    EXPECT_EQ(error, QStringLiteral("小票打印失败：无法写入文件：") + nowhere);
}

// Neither a missing nor a malformed template writes a file or calls the host, and the host log is
// checked only once, after all cases.
TEST_F(ReceiptTest, TemplateModeRefusesAMissingOrBrokenTemplate)
{
    FakeHost* host = attachHost(s);
    const struct {
        QList<QVariantList> rows;
        const char* error;
    } cases[] = {
        {{}, "销货单报表模板不存在！"},
        {{{QStringLiteral("销货退单"), "[Djh]"}}, "销货单报表模板不存在！"},
        {{{QStringLiteral("销货单"), "[Djh]\n[Band]\n"}}, "报表模板第2行：“[Band]”缺少对应的“[EndBand]”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        s.SaleTemplates = templates(c.rows);
        QString error;
        EXPECT_FALSE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), pdf(), &error));
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_FALSE(QFile::exists(pdf()));
    }
    EXPECT_TRUE(host->calls().isEmpty());
}

// The Gjdjh variable is filled by a host query only when the sale mode Xsfs is 2. A failed,
// refused or empty query still sets the variable, but to an empty string.
TEST_F(ReceiptTest, RelatedDocumentOnlyForInstallationSales)
{
    FakeHost* host = attachHost(s);
    s.SaleTemplates = templates({{QStringLiteral("销货单"), "[Gjdjh]"}});
    s.Djh = "201001000305";
    // The expected query's table name carries the first six digits of the document number, and its
    // condition carries the whole number.
    const QString sql = "Select f_Djh From tb201001_Spgjcb Where f_YDjh = '201001000305' ";

    const struct {
        const char* what;
        int xsfs;
        std::function<void()> host;
        bool set;
        const char* gjdjh;
    } cases[] = {
        {"found", 2,
         [&] {
             host->answer(dispid::OpenQuery, 1,
                          packetToVariant(FakeHost::table({"f_Djh"}, {{"201001000999"}})));
         },
         true, "201001000999"},
        {"no row", 2,
         [&] { host->answer(dispid::OpenQuery, 1, packetToVariant(FakeHost::table({"f_Djh"}))); }, true, ""},
        {"refused", 2, [&] { host->refuse(dispid::OpenQuery, "no table"); }, true, ""},
        {"raises", 2, [&] { host->fail(dispid::OpenQuery, "broken"); }, true, ""},
        {"store pickup", 0, [] {}, false, ""},
        {"delivery", 1, [] {}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->clearLog();
        c.host();
        // Modes 0 and 1 neither query the host nor define Gjdjh at all, which differs from the
        // empty value that mode 2 gets on failure.
        s.Xsfs = c.xsfs;
        Report report;
        QString error;
        ASSERT_TRUE(PrepareReceiptReport(s, SaleLinesPacket(s.SaleLines()), report, &error));
        EXPECT_EQ(report.HasVariable("Gjdjh"), c.set);
        EXPECT_EQ(report.Variable("Gjdjh").toString().toStdString(), c.gjdjh);
        // When the variable is set, exactly one OpenQuery ran, with the SQL text as its first
        // argument.
        if (c.set) {
            ASSERT_EQ(host->count(dispid::OpenQuery), 1);
            EXPECT_EQ(host->calls()[0].args[0].toString(), sql);
        } else {
            EXPECT_TRUE(host->calls().isEmpty());
        }
    }
}

// A reprint sends what the last receipt sent, under the reprint mark, to
// where it went, and asks the host nothing.
TEST_F(ReceiptTest, ReprintSendsTheLastReceiptAgainUnderTheMark)
{
    // Reprinting uses only the copy the session kept from the last print; the host log must stay
    // empty throughout.
    FakeHost* host = attachHost(s);
    s.Xsxpdyfs = "1";
    auto printer = std::make_shared<RecordingPrinter>();
    s.PosPrinter = printer;
    QString error;
    // Before any receipt has printed in the session there is nothing to reprint, and the printer
    // gets no call at all.
    EXPECT_FALSE(ReprintLastReceipt(s, pdf(), &error));
    EXPECT_EQ(error, QStringLiteral("本次登录还没有打印过小票，没有可重印的小票！"));
    EXPECT_TRUE(printer->calls.isEmpty());

    const DataPacket lines = SaleLinesPacket(s.SaleLines());
    const QString receipt = BuildTextReceipt(s, lines, Now);
    ASSERT_TRUE(PrintReceipt(s, lines, "", &error)) << error.toStdString();
    const QStringList first = printer->calls;
    printer->calls.clear();
    // The next document has begun: the copy is still the one printed.
    s.Djh = "0000000013";
    SaleDocument::LineEdit(s).Lines().Clear();
    ASSERT_TRUE(ReprintLastReceipt(s, pdf(), &error)) << error.toStdString();
    QStringList again = first;
    ASSERT_EQ(again[1], "PrintNormal(2," + receipt + "\n)");
    // The reprint repeats the first call sequence exactly, except that the body passes through
    // ReprintMarked.
    again[1] = "PrintNormal(2," + ReprintMarked(receipt) + "\n)";
    EXPECT_EQ(printer->calls, again);
    // The mark is a centred line of its own, ending in CRLF, placed ahead of the original body.
    EXPECT_TRUE(printer->calls[1].startsWith(QStringLiteral("PrintNormal(2,              *** 重印 ***\r\n")));
    EXPECT_FALSE(QFile::exists(pdf()));

    // A refusing printer is told, as on the first print.
    printer->failAt = 1;
    printer->calls.clear();
    EXPECT_FALSE(ReprintLastReceipt(s, pdf(), &error));
    EXPECT_EQ(error, QStringLiteral("小票打印失败（打印机未打开），请检查打印机！"));
    EXPECT_TRUE(host->calls().isEmpty());
}

// A template receipt is kept as its rendered text, and the reprint produces a new PDF from that
// text without asking the host.
TEST_F(ReceiptTest, ReprintOfATemplateReceiptGoesToTheReportOutput)
{
    FakeHost* host = attachHost(s);
    s.SaleTemplates = templates({{QStringLiteral("销货单"), "[Bmmc]销货单\n单号:[Djh]\n"}});
    QString error;
    ASSERT_TRUE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), pdf(), &error)) << error.toStdString();
    // The kept body is the template with its variables already filled, so later changes to the
    // session cannot alter a reprint.
    EXPECT_EQ(s.LastReceipt.kind, ReceiptCopy::Kind::Template);
    EXPECT_EQ(s.LastReceipt.body, QStringLiteral("百货店销货单\n单号:0000000012\n"));
    ASSERT_TRUE(QFile::remove(pdf()));
    ASSERT_TRUE(ReprintLastReceipt(s, pdf(), &error)) << error.toStdString();
    QFile f(pdf());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    EXPECT_TRUE(host->calls().isEmpty());

    // A receipt that could not be built leaves nothing to reprint: never the
    // receipt of the document before.
    s.SaleTemplates = templates({});
    EXPECT_FALSE(PrintReceipt(s, SaleLinesPacket(s.SaleLines()), pdf(), &error));
    EXPECT_EQ(s.LastReceipt.kind, ReceiptCopy::Kind::None);
    EXPECT_FALSE(ReprintLastReceipt(s, pdf(), &error));
}

TEST_F(ReceiptTest, SerialsPrintUnderTheirLineOnBothReceipts)
{
    SaleDocument::LineEdit(s).Lines()[1].SerialTracked = 1;
    SaleDocument::LineEdit(s).Lines()[1].Serials = QStringList{"DVD-0001", "DVD-0002"};
    const DataPacket lines = SaleLinesPacket(s.SaleLines());

    // Text receipt: right after the line's amount, only under that line.
    const QStringList text = BuildTextReceipt(s, lines, Now).split("\r\n");
    // The DVD line's amount line in the text receipt; the serial line must come right after it.
    const int dvdAmount = text.indexOf(QStringLiteral("销售金额：50.00"));
    ASSERT_GE(dvdAmount, 0) << text.join('\n').toStdString();
    EXPECT_EQ(text.value(dvdAmount + 1).toStdString(), "序列号: DVD-0001, DVD-0002");
    // Only one serial line exists, so the television line got none.
    EXPECT_EQ(text.filter(QStringLiteral("序列号")).size(), 1) << text.join('\n').toStdString();

    // Template receipt of the demo template: one line more, under the DVD's
    // line, and none under the television's.
    s.SaleTemplates = templates({{QStringLiteral("销货单"), templateFile("xiaohuodan.txt")}});
    Report report;
    QString error;
    ASSERT_TRUE(PrepareReceiptReport(s, lines, report, &error)) << error.toStdString();
    const QStringList rendered = report.RenderText().split('\n');
    // Lines around "DVD" in the demo layout: the television's code line before it, its own code
    // line after it, then the serials, then the dashes.
    const int dvd = rendered.indexOf("DVD");
    ASSERT_GE(dvd, 0) << rendered.join('\n').toStdString();
    EXPECT_EQ(rendered.value(dvd - 1).toStdString(),
              ("  0100001" + sp(15) + "1.00" + sp(7) + "60.00").toStdString());
    EXPECT_EQ(rendered.value(dvd + 2).toStdString(), "序列号: DVD-0001, DVD-0002");
    EXPECT_EQ(rendered.value(dvd + 3), QString(40, '-'));
}

// Six serials are too long for one line. The first line starts with the serial label and each
// following line is indented by eight spaces; every line must fit the width.
TEST_F(ReceiptTest, ManySerialsWrapWithinTheReceipt)
{
    SaleDocument::LineEdit(s).Lines()[1].SerialTracked = 1;
    SaleDocument::LineEdit(s).Lines()[1].Quantity = 6;
    // Each serial is six digits, zero-padded, after a fixed prefix, so the first is the prefix
    // followed by 000001.
    for (int i = 1; i <= 6; ++i)
        SaleDocument::LineEdit(s).Lines()[1].Serials.append(
            QStringLiteral("SN-2026-%1").arg(i, 6, 10, QLatin1Char('0')));
    const QStringList text = BuildTextReceipt(s, SaleLinesPacket(s.SaleLines()), Now).split("\r\n");
    const int first = text.indexOf(QRegularExpression("^序列号: .*"));
    ASSERT_GE(first, 0);
    QStringList printed;
    // Collects the label line plus every indented line after it, and stops at the first line that
    // is not indented.
    for (int i = first; i < text.size() && (i == first || text[i].startsWith(sp(8))); ++i) {
        EXPECT_LE(GbkWidth(text[i]), ReceiptWidth) << text[i].toStdString();
        // Removes the label or the leading spaces, then splits on commas and drops empty pieces,
        // so a trailing comma at a line break adds no serial.
        printed.append(QString(text[i])
                           .remove(QRegularExpression(QStringLiteral("^(序列号: |\\s+)")))
                           .split(QRegularExpression(",\\s*"), Qt::SkipEmptyParts));
    }
    // The serials read back in order and whole means the wrapping neither lost nor split any of
    // them.
    EXPECT_EQ(printed, s.SaleLines()[1].Serials);
}

// The offline flag is read when printing: the receipt text is built first and the expected call
// wraps it in OfflineMarked.
TEST_F(ReceiptTest, ASaleRecordedOfflineSaysSoOnItsReceiptAndItsReprint)
{
    s.Xsxpdyfs = "1";
    auto printer = std::make_shared<RecordingPrinter>();
    s.PosPrinter = printer;
    const DataPacket lines = SaleLinesPacket(s.SaleLines());
    const QString receipt = BuildTextReceipt(s, lines, Now);
    // Set after the text was built, which shows the offline mark is added at print time, not by
    // BuildTextReceipt.
    s.Offline.documentOffline = true;
    QString error;
    ASSERT_TRUE(PrintReceipt(s, lines, "", &error)) << error.toStdString();
    ASSERT_GE(printer->calls.size(), 2);
    EXPECT_EQ(printer->calls[1], "PrintNormal(2," + OfflineMarked(receipt) + "\n)");
    EXPECT_TRUE(printer->calls[1].startsWith(QStringLiteral("PrintNormal(2,                离线交易\r\n")))
        << printer->calls[1].toStdString();
    printer->calls.clear();
    ASSERT_TRUE(ReprintLastReceipt(s, pdf(), &error)) << error.toStdString();
    ASSERT_GE(printer->calls.size(), 2);
    // The reprint mark wraps the already offline-marked copy, so it comes first on the paper.
    EXPECT_EQ(printer->calls[1], "PrintNormal(2," + ReprintMarked(OfflineMarked(receipt)) + "\n)");

    // The next sale, recorded online, has no such line.
    s.Offline.documentOffline = false;
    printer->calls.clear();
    ASSERT_TRUE(PrintReceipt(s, lines, "", &error)) << error.toStdString();
    ASSERT_GE(printer->calls.size(), 2);
    EXPECT_FALSE(printer->calls[1].contains(QString::fromUtf8(OfflineMark)));
}

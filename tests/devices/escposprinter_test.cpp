#include "base/gbk.h"
#include "devices/escposbarcode.h"
#include "devices/escposprinter.h"
#include "faultyprinter.h"
#include "loopbackreceiver.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::ClosedLoopbackPort;
using qiantai::test::LoopbackReceiver;

namespace {

// Sent before the first printed bytes after each enabling and on each new connection. With a
// single-byte encoding, only the first two bytes go out, as the second file receipt shows.
const QByteArray InitGbk("\x1b\x40\x1c\x26", 4); // ESC @, FS &
// This is what opos::FullCut produces; a percentage such as 50 produces GS V 1 instead.
const QByteArray FullCut("\x1d\x56\x00", 3);     // GS V 0

// A resolver that knows one device name.
PrinterResolver onlyOmron(const QString& uri)
{
    // Every other name resolves to an empty string, which Open reports as ENoExist.
    return [uri](const QString& name) { return name == QLatin1String("OmronPrinter") ? uri : QString(); };
}

QString tcpUri(quint16 port)
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(port);
}

// Open, Claim and enable, as the sales screen's start-up does.
void startUp(EscPosPrinter& p)
{
    // A failed ASSERT here returns only from this helper, so the calling test keeps running after
    // it.
    ASSERT_EQ(p.Open("OmronPrinter"), opos::Success);
    ASSERT_EQ(p.Claim(1000), opos::Success);
    ASSERT_EQ(p.SetDeviceEnabled(true), opos::Success);
    ASSERT_TRUE(p.DeviceEnabled());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file also gives an empty array, which the empty-file check in
    // StateRules accepts as nothing written.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PrinterTarget, ParsesTcpAndFileUris)
{
    using K = PrinterTarget::Kind;
    // Scheme case and surrounding blanks are ignored, and a missing port becomes
    // DefaultPrinterPort. IPv6 brackets are removed, and a bare trailing slash is accepted. A
    // path, user info or a port above 65535 makes the target invalid, as does a file URI naming a
    // server.
    const struct {
        const char* uri;
        K kind;
        const char* hostOrPath;
        quint16 port;
    } cases[] = {
        {"tcp://127.0.0.1:9100", K::Tcp, "127.0.0.1", 9100},
        {" TCP://printer.local ", K::Tcp, "printer.local", DefaultPrinterPort},
        {"tcp://[::1]:9101", K::Tcp, "::1", 9101},
        {"tcp://10.0.0.5:9100/", K::Tcp, "10.0.0.5", 9100},
        {"file:/dev/usb/lp0", K::File, "/dev/usb/lp0", 0},
        {"FILE:///var/spool/receipt.prn", K::File, "/var/spool/receipt.prn", 0},
        {"file:receipt.prn", K::File, "receipt.prn", 0},
        {"", K::Invalid, "", 0},
        {"lp0", K::Invalid, "", 0},
        {"tcp://", K::Invalid, "", 0},
        {"tcp://host:70000", K::Invalid, "", 0},
        {"tcp://host:9100/queue", K::Invalid, "", 0},
        {"tcp://user@host:9100", K::Invalid, "", 0},
        {"file:", K::Invalid, "", 0},
        {"file://server/share/x.prn", K::Invalid, "", 0},
        {"http://host:9100", K::Invalid, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const PrinterTarget t = ParsePrinterTarget(QString::fromUtf8(c.uri));
        EXPECT_EQ(t.kind, c.kind);
        // Host and port are checked only for Tcp, and the path only for File. Invalid cases check
        // the kind alone.
        if (c.kind == K::Tcp) {
            EXPECT_EQ(t.host, QString::fromUtf8(c.hostOrPath));
            EXPECT_EQ(t.port, c.port);
        } else if (c.kind == K::File) {
            EXPECT_EQ(t.path, QString::fromUtf8(c.hostOrPath));
        }
    }
}

TEST(EscPosPrinter, SendsInitialiseGbkTextFeedsAndCutOverTcp)
{
    LoopbackReceiver printer;
    QStringList asked;
    // Recording each name proves that Open asks the resolver exactly once, and with the name it
    // was given.
    EscPosPrinter p([&](const QString& name) {
        asked << name;
        return tcpUri(printer.port());
    });
    startUp(p);
    const QString text = QStringLiteral("百货店销货单\r\n销售单号：0000000012\r\n");
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, text), opos::Success);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "\n"), opos::Success);
    EXPECT_EQ(p.CutPaper(opos::FullCut), opos::Success);
    EXPECT_EQ(p.Close(), opos::Success);

    EXPECT_EQ(asked, QStringList{"OmronPrinter"});
    // The four "\n" calls arrive as plain newlines between the GBK text and the cut, with no
    // further set-up bytes.
    EXPECT_EQ(printer.bytes().toHex(' '), (InitGbk + ToGbk(text) + "\n\n\n\n" + FullCut).toHex(' '));
}

// The bar code goes out in its place among the text, sized for the roll the
// printer was set up with.
TEST(EscPosPrinter, PrintsABarCodeAmongTheText)
{
    // Both roll widths run the same script, and each writes to its own fresh file.
    for (const int dots : {EscPosDots80, EscPosDots58}) {
        SCOPED_TRACE(dots);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("r.prn");
        EscPosSettings settings;
        settings.lineDots = dots;
        EscPosPrinter p(onlyOmron("file:" + path), settings);
        // Before Open, a bar code is refused with EClosed.
        EXPECT_EQ(p.PrintBarCode(opos::StationReceipt, "12"), opos::EClosed);
        startUp(p);
        EXPECT_EQ(p.TransactionPrint(opos::StationReceipt, opos::TransactionBegin), opos::Success);
        EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "A\n"), opos::Success);
        EXPECT_EQ(p.PrintBarCode(opos::StationReceipt, "ABCDEFGHI"), opos::Success);
        // The slip station and non-ASCII data are refused with EIllegal, and the expected bytes
        // show that they added nothing.
        EXPECT_EQ(p.PrintBarCode(opos::StationSlip, "12"), opos::EIllegal);
        EXPECT_EQ(p.PrintBarCode(opos::StationReceipt, QStringLiteral("单号")), opos::EIllegal);
        EXPECT_EQ(p.CutPaper(opos::FullCut), opos::Success);
        EXPECT_EQ(p.TransactionPrint(opos::StationReceipt, opos::TransactionEnd), opos::Success);
        // A bar code after TransactionEnd goes out directly behind the transaction's bytes.
        EXPECT_EQ(p.PrintBarCode(opos::StationReceipt, "0000000012"), opos::Success);
        EXPECT_EQ(p.Close(), opos::Success);
        // The bar codes sit exactly where they were printed, built for the configured roll width.
        const QByteArray expected = InitGbk + "A\n" +
                                    EscPosBarcodeBytes("ABCDEFGHI", EscPosBarcodeHeight, dots) + FullCut +
                                    EscPosBarcodeBytes("0000000012", EscPosBarcodeHeight, dots);
        // toStdString makes a mismatch print the hex text.
        EXPECT_EQ(readFile(path).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    }
}

TEST(EscPosPrinter, InitialisesOnceAfterEachEnablingAndCutsPartially)
{
    LoopbackReceiver printer;
    EscPosPrinter p(onlyOmron(tcpUri(printer.port())));
    startUp(p);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "A\n"), opos::Success);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "B\n"), opos::Success);
    EXPECT_EQ(p.SetDeviceEnabled(true), opos::Success); // already enabled: no new initialise
    // A cut of 50 percent is sent as GS V 1, not as FullCut.
    EXPECT_EQ(p.CutPaper(50), opos::Success);
    // Disabling and enabling again makes the next print start with InitGbk once more, as the
    // expected bytes show before "C\n".
    EXPECT_EQ(p.SetDeviceEnabled(false), opos::Success);
    EXPECT_EQ(p.SetDeviceEnabled(true), opos::Success);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "C\n"), opos::Success);
    EXPECT_EQ(p.Release(), opos::Success);
    EXPECT_EQ(p.Close(), opos::Success);

    // InitGbk appears once before "A\nB\n". The second SetDeviceEnabled(true), which found the
    // printer already enabled, added nothing.
    const QByteArray expected = InitGbk + "A\nB\n" + QByteArray("\x1d\x56\x01", 3) + InitGbk + "C\n";
    EXPECT_EQ(printer.bytes().toHex(' '), expected.toHex(' '));
}

TEST(EscPosPrinter, ConnectsAgainWhenThePrinterDroppedTheConnection)
{
    LoopbackReceiver printer(/*dropFirst=*/true);
    EscPosPrinter p(onlyOmron(tcpUri(printer.port())));
    startUp(p);
    // The receiver has closed the first connection, so the print has to connect again. The set-up
    // still arrives exactly once, ahead of "A\n".
    printer.waitUntilDropped();
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "A\n"), opos::Success);
    EXPECT_EQ(p.Close(), opos::Success);
    EXPECT_EQ(printer.bytes().toHex(' '), (InitGbk + "A\n").toHex(' '));
}

// A printer switched off and on forgets ESC @ and the Chinese mode: the
// next receipt on the new connection starts with them again.
TEST(EscPosPrinter, InitialisesAgainOnEveryNewConnection)
{
    LoopbackReceiver printer;
    EscPosPrinter p(onlyOmron(tcpUri(printer.port())));
    startUp(p);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "A\n"), opos::Success);
    // After the drop, InitGbk goes out again before "B\n", and not before "C\n", which uses the
    // same new connection.
    printer.dropConnection();
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "B\n"), opos::Success);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "C\n"), opos::Success);
    EXPECT_EQ(p.Close(), opos::Success);
    EXPECT_EQ(printer.bytes().toHex(' '), (InitGbk + "A\n" + InitGbk + "B\nC\n").toHex(' '));
}

TEST(EscPosPrinter, AppendsToAFileAndHonoursTheEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("receipt.prn");
    {
        // This printer is destroyed at the end of the scope without Close, yet its bytes are in
        // the file afterwards.
        EscPosPrinter p(onlyOmron("file:" + path));
        startUp(p);
        EXPECT_EQ(p.PrintNormal(opos::StationReceipt, QStringLiteral("现金\r\n")), opos::Success);
    }
    EXPECT_EQ(readFile(path), InitGbk + ToGbk(QStringLiteral("现金\r\n")));

    // A second receipt goes after the first; a single-byte encoding gets no
    // Chinese mode.
    EscPosSettings latin;
    latin.encoding = "ISO-8859-1";
    EscPosPrinter p(onlyOmron("file://" + path), latin);
    startUp(p);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, QStringLiteral("caf\u00e9\n")), opos::Success);
    EXPECT_EQ(p.Close(), opos::Success);
    // ISO-8859-1 writes é as the single byte 0xe9, and the set-up is only ESC @, without FS &.
    EXPECT_EQ(readFile(path), InitGbk + ToGbk(QStringLiteral("现金\r\n")) + "\x1b\x40" + "caf\xe9\n");
}

TEST(EscPosPrinter, OpenFailsWhenThePrinterCannotServe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EscPosSettings unknownEncoding;
    unknownEncoding.encoding = "NO-SUCH-ENCODING";
    // Codes by cause: a TCP target with no listener gives ENoHardware, as does a file in a missing
    // directory. An empty resolution or a null resolver gives ENoExist. A malformed URI or an
    // unknown encoding gives ENoService.
    const struct {
        const char* what;
        PrinterResolver resolver;
        EscPosSettings settings;
        long code;
    } cases[] = {
        {"nothing listens", onlyOmron(tcpUri(ClosedLoopbackPort())), {}, opos::ENoHardware},
        {"unknown device name", onlyOmron(""), {}, opos::ENoExist},
        {"no resolver", nullptr, {}, opos::ENoExist},
        {"malformed uri", onlyOmron("lpt1"), {}, opos::ENoService},
        {"missing directory", onlyOmron("file:" + dir.filePath("none/lp0")), {}, opos::ENoHardware},
        {"unknown encoding", onlyOmron("file:" + dir.filePath("r.prn")), unknownEncoding, opos::ENoService},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EscPosPrinter p(c.resolver, c.settings);
        EXPECT_EQ(p.Open("OmronPrinter"), c.code);
        // Still closed afterwards.
        EXPECT_EQ(p.Claim(1000), opos::EClosed);
        EXPECT_EQ(p.Close(), opos::EClosed);
    }
}

TEST(EscPosPrinter, StateRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("r.prn");
    EscPosPrinter p(onlyOmron("file:" + path));

    // Closed: everything but Open answers E_CLOSED.
    EXPECT_EQ(p.Claim(1000), opos::EClosed);
    EXPECT_EQ(p.SetDeviceEnabled(true), opos::EClosed);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "x"), opos::EClosed);
    EXPECT_EQ(p.CutPaper(opos::FullCut), opos::EClosed);
    EXPECT_EQ(p.Release(), opos::EClosed);
    EXPECT_EQ(p.Close(), opos::EClosed);

    // Open, not claimed.
    ASSERT_EQ(p.Open("OmronPrinter"), opos::Success);
    // Opening an object that is already open is refused with EIllegal.
    EXPECT_EQ(p.Open("OmronPrinter"), opos::EIllegal);
    EXPECT_EQ(p.SetDeviceEnabled(true), opos::ENotClaimed);
    EXPECT_FALSE(p.DeviceEnabled());
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "x"), opos::ENotClaimed);
    EXPECT_EQ(p.Release(), opos::EIllegal);
    // Negative timeouts other than opos::Forever are refused with EIllegal; opos::Forever is
    // accepted.
    EXPECT_EQ(p.Claim(-2), opos::EIllegal);
    EXPECT_FALSE(p.Claimed());

    // Claimed, not enabled.
    EXPECT_EQ(p.Claim(opos::Forever), opos::Success);
    // Claiming again while already claimed succeeds.
    EXPECT_EQ(p.Claim(1000), opos::Success);
    EXPECT_TRUE(p.Claimed());
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "x"), opos::EDisabled);
    EXPECT_EQ(p.CutPaper(opos::FullCut), opos::EDisabled);

    // Enabled: only the receipt station and cut percentages 1..100.
    EXPECT_EQ(p.SetDeviceEnabled(true), opos::Success);
    EXPECT_EQ(p.PrintNormal(opos::StationJournal, "x"), opos::EIllegal);
    EXPECT_EQ(p.PrintNormal(opos::StationSlip, "x"), opos::EIllegal);
    // Cut percentages outside 1 to 100 are refused with EIllegal.
    EXPECT_EQ(p.CutPaper(0), opos::EIllegal);
    EXPECT_EQ(p.CutPaper(101), opos::EIllegal);

    // Release disables; the closing order of the sales screen is Close, then
    // Release.
    EXPECT_EQ(p.Release(), opos::Success);
    EXPECT_FALSE(p.DeviceEnabled());
    EXPECT_FALSE(p.Claimed());
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "x"), opos::ENotClaimed);
    EXPECT_EQ(p.Claim(1000), opos::Success);
    EXPECT_EQ(p.SetDeviceEnabled(true), opos::Success);
    // Close succeeds while the device is claimed and enabled, and it disables it. Release
    // afterwards answers EClosed.
    EXPECT_EQ(p.Close(), opos::Success);
    EXPECT_FALSE(p.DeviceEnabled());
    EXPECT_EQ(p.Release(), opos::EClosed);

    // Refused calls wrote nothing.
    EXPECT_TRUE(readFile(path).isEmpty());
    // It can be opened again after Close.
    EXPECT_EQ(p.Open("OmronPrinter"), opos::Success);
}

TEST(EscPosPrinter, AFailedWriteIsReported)
{
    // Writes to /dev/full fail on Linux; on systems without it, the test is skipped.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EscPosPrinter p(onlyOmron("file:/dev/full"));
    startUp(p);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "x\n"), opos::EFailure);
    // The cut fails as well, so a failed write is reported on each call rather than only once.
    EXPECT_EQ(p.CutPaper(opos::FullCut), opos::EFailure);
}

// The real-time status as the receipt path reads it: asked on the printing
// connection after the set-up, mapped to result codes, never printed.
TEST(EscPosPrinter, CheckStatusMapsTheRealTimeStatus)
{
    using S = LoopbackReceiver::Status;
    // Each Status holds three answers, one for each request. Offline in the first answer gives
    // EOffline. Cover open in the second or paper out in the third gives EExtended, with the
    // reason in ResultCodeExtended.
    const struct {
        const char* name;
        S status;
        long code, extended;
    } cases[] = {
        {"ready", {}, opos::Success, 0},
        {"paper out", {0x12, 0x12, LoopbackReceiver::PaperOut}, opos::EExtended, opos::EptrRecEmpty},
        {"cover open", {0x1a, LoopbackReceiver::CoverOpen, 0x12}, opos::EExtended, opos::EptrCoverOpen},
        {"off line", {LoopbackReceiver::Offline, 0x12, 0x12}, opos::EOffline, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackReceiver printer(c.status);
        EscPosPrinter p(onlyOmron(tcpUri(printer.port())));
        startUp(p);
        EXPECT_EQ(p.CheckStatus(), c.code);
        EXPECT_EQ(p.ResultCodeExtended(), c.extended);
        // A bad status does not block printing: the print still succeeds afterwards.
        EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "A\n"), opos::Success);
        EXPECT_EQ(p.Close(), opos::Success);
        // One CheckStatus sends three requests. None of them shows up in the printed bytes, which
        // hold only InitGbk and "A\n".
        EXPECT_EQ(printer.statusRequests(), 3);
        EXPECT_EQ(printer.bytes().toHex(' '), (InitGbk + "A\n").toHex(' '));
    }
}

TEST(EscPosPrinter, APrinterThatDoesNotAnswerStatusIsReadyAndAskedOnce)
{
    LoopbackReceiver printer;
    EscPosPrinter p(onlyOmron(tcpUri(printer.port())), EscPosSettings{"GBK", {3000, 5000, 200}});
    startUp(p);
    // This receiver never answers status, and that counts as ready.
    EXPECT_EQ(p.CheckStatus(), opos::Success);
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "A\n"), opos::Success);
    // The second check sends nothing: the request bytes appear only once, after the set-up and
    // before "A\n".
    EXPECT_EQ(p.CheckStatus(), opos::Success);
    EXPECT_EQ(p.Close(), opos::Success);
    const QByteArray request("\x10\x04\x01\x10\x04\x02\x10\x04\x04", 9);
    EXPECT_EQ(printer.bytes().toHex(' '), (InitGbk + request + "A\n").toHex(' '));

    // A file has no status to give.
    QTemporaryDir dir;
    // A file target answers CheckStatus with Success, without asking anything.
    EscPosPrinter file(onlyOmron("file:" + dir.filePath("r.prn")));
    startUp(file);
    EXPECT_EQ(file.CheckStatus(), opos::Success);
}

// A receipt printed as one transaction counts only when the printer took it
// whole: a printer that closes the connection, stops reading or stops
// answering status part way fails the receipt, and the print again reaches
// the printer (switched off and on) whole, from its first byte.
TEST(EscPosPrinter, AReceiptCutShortFailsAndItsReprintArrivesWhole)
{
    using test::FaultyPrinter;
    // Forty lines of GBK text make the receipt far longer than the 200 bytes after which each
    // fault starts.
    const QString text = QString(QStringLiteral("商品一 100001  1 x 2999.00\n")).repeated(40);
    const QByteArray receipt = InitGbk + ToGbk(text) + FullCut;
    const struct {
        const char* name;
        FaultyPrinter::Fault fault;
        long code;
    } cases[] = {
        {"closes after 200 bytes", FaultyPrinter::Fault::CloseConnection, opos::EFailure},
        {"stops reading after 200 bytes", FaultyPrinter::Fault::StopReading, opos::EOffline},
        {"stops answering status after 200 bytes", FaultyPrinter::Fault::StopAnsweringStatus, opos::EOffline},
    };
    const auto print = [&](EscPosPrinter& p) {
        // Any nonzero result from CheckStatus ends the attempt with that code, which relies on
        // opos::Success being zero.
        if (const long code = p.CheckStatus())
            return code;
        EXPECT_EQ(p.TransactionPrint(opos::StationReceipt, opos::TransactionBegin), opos::Success);
        EXPECT_EQ(p.PrintNormal(opos::StationReceipt, text), opos::Success);
        EXPECT_EQ(p.CutPaper(opos::FullCut), opos::Success);
        // PrintNormal and CutPaper inside the transaction still return Success; only
        // TransactionEnd reports whether the printer took the receipt.
        return p.TransactionPrint(opos::StationReceipt, opos::TransactionEnd);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyPrinter printer(c.fault, 200);
        EscPosPrinter p(onlyOmron(tcpUri(printer.port())), EscPosSettings{"GBK", {3000, 2000, 300}});
        startUp(p);
        const long failed = print(p);
        // A closed connection gives EFailure, while a printer that stops reading or stops
        // answering status gives EOffline.
        EXPECT_EQ(failed, c.code);
        EXPECT_TRUE(failed == opos::EFailure || failed == opos::EOffline || failed == opos::ETimeout);
        printer.restart();
        // The printer came back: the whole receipt again, on a new connection.
        long again = print(p);
        // The restarted printer may not accept connections at once, so the print is retried up to
        // 20 more times, 50 ms apart.
        for (int attempt = 0; again != opos::Success && attempt < 20; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            again = print(p);
        }
        EXPECT_EQ(again, opos::Success);
        EXPECT_EQ(p.Close(), opos::Success);
        const std::vector<QByteArray> received = printer.received();
        ASSERT_GE(received.size(), 2u);
        // With silent status, the first connection may already hold the whole receipt, so only the
        // other faults check that it was cut short.
        if (c.fault != FaultyPrinter::Fault::StopAnsweringStatus) {
            EXPECT_LT(received.front().size(), receipt.size());
        }
        // The last connection must hold the receipt whole, from InitGbk to the cut.
        EXPECT_EQ(received.back().toHex(' '), receipt.toHex(' '));
    }
}

TEST(EscPosPrinter, APrinterThatAnsweredStatusAndFallsSilentIsOffline)
{
    // Falls silent once it has the set-up (4 bytes) and "A\n".
    test::FaultyPrinter printer(test::FaultyPrinter::Fault::StopAnsweringStatus, 6);
    EscPosPrinter p(onlyOmron(tcpUri(printer.port())), EscPosSettings{"GBK", {3000, 2000, 300}});
    startUp(p);
    // This printer answered once, so it is treated as a printer that reports status.
    EXPECT_EQ(p.CheckStatus(), opos::Success); // answered: it reports status
    EXPECT_EQ(p.PrintNormal(opos::StationReceipt, "A\n"), opos::Success);
    // Silent from now on: not taken as a printer without status.
    EXPECT_EQ(p.CheckStatus(), opos::EOffline);
    EXPECT_EQ(p.CheckStatus(), opos::EOffline);
}

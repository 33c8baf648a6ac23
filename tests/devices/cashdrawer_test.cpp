/*
 * Checks how the cash drawer is kicked and read. DrawerPulseBytes turns DrawerSettings into a
 * five-byte pulse, and StationDrawerSettings reads those settings from the station's ini file,
 * reporting a problem when a value is refused. DrawerOpenInStatus reads the drawer from a printer
 * status byte, and EscPosPrinter sends the pulse only once the printer is claimed and enabled.
 */
#include "devices/cashdrawer.h"
#include "devices/escposprinter.h"
#include "stationdirectory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::StationDirectory;

TEST(CashDrawer, PulseBytesFollowPinAndTimes)
{
    const struct {
        DrawerSettings settings;
        QByteArray bytes;
    } cases[] = {
        {{true, 2, 100, 500}, QByteArray("\x1b\x70\x00\x32\xfa", 5)},
        {{true, 5, 100, 500}, QByteArray("\x1b\x70\x01\x32\xfa", 5)},
        {{true, 2, 3, 509}, QByteArray("\x1b\x70\x00\x02\xff", 5)},  // odd times round up
        {{true, 2, 0, 9999}, QByteArray("\x1b\x70\x00\x01\xff", 5)}, // out of range: the nearest that fits
    };
    // Times go out in 2 ms steps, rounded up and held to 1-255: 100 and 500 give 0x32 and 0xfa, 3
    // gives 2, 509 gives 255, 0 gives 1 and 9999 gives 255. Pin 2 sends 0x00 and pin 5 sends 0x01.
    for (const auto& c : cases)
        EXPECT_EQ(DrawerPulseBytes(c.settings).toHex(' '), c.bytes.toHex(' '))
            << c.settings.pin << " " << c.settings.onMs << " " << c.settings.offMs;
}

TEST(CashDrawer, StationSettingsAndTheirProblems)
{
    const struct {
        const char* ini;
        bool kick;
        int pin, onMs, offMs;
        bool problem;
    } cases[] = {
        {"", true, 2, 100, 500, false},
        {"[Drawer]\nKick=0\n", false, 2, 100, 500, false},
        {"[drawer]\npin=5\nOnMs=60\nOffMs=240\n", true, 5, 60, 240, false},
        {"[Drawer]\nPin=3\n", true, 2, 100, 500, true},
        {"[Drawer]\nOnMs=1000\nOffMs=x\n", true, 2, 100, 500, true},
    };
    // Section and key names match without regard to case. A refused value, such as pin 3 or
    // OffMs=x, leaves the defaults in place and sets the problem.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        StationDirectory station;
        ASSERT_TRUE(station.WriteStation(c.ini));
        QString problem;
        const DrawerSettings s = StationDrawerSettings(&problem);
        EXPECT_EQ(s.kick, c.kick);
        EXPECT_EQ(s.pin, c.pin);
        EXPECT_EQ(s.onMs, c.onMs);
        EXPECT_EQ(s.offMs, c.offMs);
        EXPECT_EQ(!problem.isEmpty(), c.problem) << problem.toStdString();
    }
}

TEST(CashDrawer, StateIsBitTwoOfThePrinterStatus)
{
    // Only bit 2 (0x04) decides. 0x12 and 0x16 differ in just that bit, and 0x1a has bit 3 set but
    // bit 2 clear.
    EXPECT_FALSE(DrawerOpenInStatus(0x12));
    EXPECT_TRUE(DrawerOpenInStatus(0x16));
    EXPECT_FALSE(DrawerOpenInStatus(0x1a)); // offline, drawer closed
}

// The pulse goes out after the printer's set-up, on its own or inside a
// transaction with the receipt's bytes; a pin without a connector is refused.
TEST(CashDrawer, EscPosPrinterSendsThePulse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.prn"));
    EscPosPrinter p([&](const QString&) { return QStringLiteral("file:") + path; });
    ASSERT_EQ(p.Open(QStringLiteral("OmronPrinter")), opos::Success);
    // Before Claim the pulse is refused with ENotClaimed, and pin 3 is refused with EIllegal;
    // neither writes anything.
    EXPECT_EQ(p.OpenDrawer(2, 100, 500), opos::ENotClaimed);
    ASSERT_EQ(p.Claim(1000), opos::Success);
    ASSERT_EQ(p.SetDeviceEnabled(true), opos::Success);
    EXPECT_EQ(p.OpenDrawer(3, 100, 500), opos::EIllegal);
    EXPECT_EQ(p.OpenDrawer(2, 100, 500), opos::Success);
    ASSERT_EQ(p.TransactionPrint(opos::StationReceipt, opos::TransactionBegin), opos::Success);
    EXPECT_EQ(p.OpenDrawer(5, 20, 20), opos::Success);
    ASSERT_EQ(p.PrintNormal(opos::StationReceipt, QStringLiteral("A")), opos::Success);
    ASSERT_EQ(p.TransactionPrint(opos::StationReceipt, opos::TransactionEnd), opos::Success);
    p.Close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Four set-up bytes come first, then the pin-2 pulse sent straight away. After that comes the
    // pin-5 pulse, where 20 ms becomes 0x0a, held in the transaction ahead of the text printed
    // after it: 15 bytes in all.
    EXPECT_EQ(f.readAll().toHex(' '), QByteArray("\x1b\x40\x1c\x26"
                                                 "\x1b\x70\x00\x32\xfa"
                                                 "\x1b\x70\x01\x0a\x0a"
                                                 "A",
                                                 15)
                                          .toHex(' '));
}

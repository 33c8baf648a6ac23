/*
 * Checks the customer display. DisplayScreenBytes wraps two lines in a fixed start sequence and a
 * second-line sequence, fitting each line to the column count. DisplayTarget sorts an address into
 * a network, device or invalid PrinterTarget.
 */
#include "devices/customerdisplay.h"

#include "base/gbk.h"

#include <gtest/gtest.h>

using namespace qiantai;

TEST(CustomerDisplay, ScreenBytesFitEachLineToItsColumns)
{
    const QByteArray start("\x1b\x40\x0c", 3);
    const QByteArray second("\x1f\x24\x01\x02", 4);
    const struct {
        const char* name;
        QString top, bottom;
        bool chinese;
        int columns;
        QByteArray top_, bottom_;
    } cases[] = {
        {"ASCII padded", QStringLiteral("TOTAL"), QStringLiteral("100.00"), false, 8, "TOTAL   ", "100.00  "},
        {"ASCII cut, Chinese shown as ?", QStringLiteral("液晶TV-2999"), QStringLiteral(""), false, 6,
         "??TV-2", "      "},
        {"GBK padded", QStringLiteral("合计"), QStringLiteral("1.00"), true, 6,
         ToGbk(QStringLiteral("合计  ")), "1.00  "},
        // A Chinese character that would straddle the last column is left out.
        {"GBK cut at a whole character", QStringLiteral("液晶电视"), QStringLiteral("x"), true, 5,
         ToGbk(QStringLiteral("液晶 ")), "x    "},
    };
    // Without chinese, each character is one column and non-ASCII characters become '?'. With it,
    // the text is GBK, a Chinese character takes two columns, and lines are padded with blanks: in
    // 5 columns, 液晶 fills 4 and a space fills the fifth.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayScreenBytes(c.top, c.bottom, c.chinese, c.columns).toHex(' '),
                  (start + c.top_ + second + c.bottom_).toHex(' '));
    }
}

TEST(CustomerDisplay, AddressesAreNetworkOrDevice)
{
    EXPECT_EQ(DisplayTarget(QStringLiteral("tcp://127.0.0.1:9101")).kind, PrinterTarget::Kind::Tcp);
    EXPECT_EQ(DisplayTarget(QStringLiteral("tcp://127.0.0.1:9101")).port, 9101);
    EXPECT_EQ(DisplayTarget(QStringLiteral("/dev/ttyUSB0")).kind, PrinterTarget::Kind::File);
    EXPECT_EQ(DisplayTarget(QStringLiteral("/dev/ttyUSB0")).path, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(DisplayTarget(QStringLiteral("display")).kind, PrinterTarget::Kind::Invalid);
}

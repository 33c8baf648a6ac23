/*
 * Tests EscPosBarcodeBytes, which builds a centred ESC/POS bar code command, and
 * EscPosBarcodeModuleWidth, which picks the module width for a roll. Each expected command is
 * head(), then the data with its code-set markers and packed digit pairs, then Left. Input that
 * cannot be printed must give an empty array.
 */
#include "devices/escposbarcode.h"

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// Each int is narrowed to one char, so values 0 to 255 become raw bytes. This lets a packed digit
// pair such as 12 be written as a single byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// ESC a 1, GS h 80, GS w `module`, GS H 2, GS k 73 n.
QByteArray head(int module, int length)
{
    // The final byte counts every data byte that follows, markers included: "{C" plus the five
    // packed pairs of "0000000012" gives 7. The height 80 matches the EscPosBarcodeHeight the
    // cases pass.
    return bytes({0x1b, 0x61, 1, 0x1d, 0x68, 80, 0x1d, 0x77, module, 0x1d, 0x48, 2, 0x1d, 0x6b, 73, length});
}

// Every accepted command ends by putting alignment back to the left.
const QByteArray Left = bytes({0x1b, 0x61, 0}); // ESC a 0

} // namespace

TEST(EscPosBarcode, BytesNameEachCodeSetAndPackDigitPairs)
{
    // Lengths in the cases count markers too. For "12345A", the pairs 12 and 34 go under {C, and
    // the odd 5 goes with A under {B: 2+2+2+2 = 8. A literal brace is doubled, so "A{1" takes 6.
    const struct {
        const char* name;
        QByteArray data;
        int dots;
        QByteArray expected;
    } cases[] = {
        {"document number, 80 mm", "0000000012", EscPosDots80,
         head(3, 7) + "{C" + bytes({0, 0, 0, 0, 12}) + Left},
        {"document number, 58 mm", "0000000012", EscPosDots58,
         head(3, 7) + "{C" + bytes({0, 0, 0, 0, 12}) + Left},
        {"text", "PJJ123C", EscPosDots80, head(3, 9) + "{BPJJ123C" + Left},
        {"digits then text", "12345A", EscPosDots80, head(3, 8) + "{C" + bytes({12, 34}) + "{B5A" + Left},
        {"text, digits, text", "A123456B", EscPosDots80,
         head(3, 11) + "{BA{C" + bytes({12, 34, 56}) + "{BB" + Left},
        {"a brace is doubled", "A{1", EscPosDots80, head(3, 6) + "{BA{{1" + Left},
        // 12 symbols: 12 * 11 + 2 + 20 quiet modules = 154, 3 dots too wide on 58 mm
        {"longer text, 58 mm", "ABCDEFGHI", EscPosDots58, head(2, 11) + "{BABCDEFGHI" + Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing hex strings makes a failure print readable bytes.
        EXPECT_EQ(EscPosBarcodeBytes(c.data, EscPosBarcodeHeight, c.dots).toHex(' '), c.expected.toHex(' '));
    }
}

TEST(EscPosBarcode, NothingForWhatCannotBePrinted)
{
    // Every case must give an empty array, never a partial command.
    const struct {
        const char* name;
        QByteArray data;
        int height, dots;
    } cases[] = {
        {"empty", "", 80, EscPosDots80},
        {"not ASCII", "单号1", 80, EscPosDots80},
        {"control character", "12\r", 80, EscPosDots80},
        // 42 symbols: 42 * 11 + 2 + 20 = 484 modules, two dots each too wide
        {"too wide for the roll", QByteArray(40, 'X'), 80, EscPosDots58},
        {"no height", "12", 0, EscPosDots80},
        {"too high", "12", 256, EscPosDots80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(EscPosBarcodeBytes(c.data, c.height, c.dots).isEmpty());
    }
    // By the formula in the cases, 40 X make 42 symbols, and no module width fits on either roll,
    // so the result is 0. For 20 X, 22 symbols give 264 modules; on 80 mm only 2 fits. Ten digits
    // pack into 8 symbols, which is 110 modules, so 3 fits even on 58 mm.
    EXPECT_EQ(EscPosBarcodeModuleWidth(QByteArray(40, 'X'), EscPosDots58), 0);
    EXPECT_EQ(EscPosBarcodeModuleWidth(QByteArray(40, 'X'), EscPosDots80), 0);
    EXPECT_EQ(EscPosBarcodeModuleWidth(QByteArray(20, 'X'), EscPosDots80), 2);
    EXPECT_EQ(EscPosBarcodeModuleWidth("0000000012", EscPosDots58), 3);
}

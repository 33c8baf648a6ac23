#include "base/code128.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

using namespace qiantai::code128;

namespace {

// "1" for each module of a bar, "0" for each of a space.
QString bits(const QList<int>& widths)
{
    QString out;
    for (int i = 0; i < widths.size(); ++i)
        out += QString(widths[i], i % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
    return out;
}

} // namespace

// The check value is the start plus each following symbol times its place,
// modulo 103; worked out by hand in the comments.
TEST(Code128, SymbolsChooseTheCodeSetsAndEndWithTheCheckValue)
{
    const struct {
        const char* data;
        QList<Segment> segments;
        QList<int> symbols;
    } cases[] = {
        // 105 + 5*12 = 165 -> 62
        {"0000000012", {{CodeSet::C, "0000000012"}}, {105, 0, 0, 0, 0, 12, 62, 106}},
        // 105 + 12 = 117 -> 14
        {"12", {{CodeSet::C, "12"}}, {105, 12, 14, 106}},
        // 104 + 17 = 121 -> 18
        {"1", {{CodeSet::B, "1"}}, {104, 17, 18, 106}},
        // three digits alone are shorter in B: 104+19+2*20+3*21 = 226 -> 20
        {"345", {{CodeSet::B, "345"}}, {104, 19, 20, 21, 20, 106}},
        // 104+48+2*42+3*42+4*17+5*18+6*19+7*35 = 879 -> 55
        {"PJJ123C", {{CodeSet::B, "PJJ123C"}}, {104, 48, 42, 42, 17, 18, 19, 35, 55, 106}},
        // odd digits alone: the last in B; 105+12+2*34+3*100+4*21 = 569 -> 54
        {"12345", {{CodeSet::C, "1234"}, {CodeSet::B, "5"}}, {105, 12, 34, 100, 21, 54, 106}},
        // digits at the end: 104+56+2*99+3*12+4*34+5*56 = 810 -> 89
        {"X123456", {{CodeSet::B, "X"}, {CodeSet::C, "123456"}}, {104, 56, 99, 12, 34, 56, 89, 106}},
        // an odd run at the end gives its first digit to B: 104+56+2*17+3*99+4*23+5*45 = 808 -> 87
        {"X12345", {{CodeSet::B, "X1"}, {CodeSet::C, "2345"}}, {104, 56, 17, 99, 23, 45, 87, 106}},
        // four digits between text stay in B: 104+33+2*17+3*18+4*19+5*20+6*34 = 605 -> 90
        {"A1234B", {{CodeSet::B, "A1234B"}}, {104, 33, 17, 18, 19, 20, 34, 90, 106}},
        // six between text are packed: 104+33+2*99+3*12+4*34+5*56+6*100+7*34 = 1625 -> 80
        {"A123456B",
         {{CodeSet::B, "A"}, {CodeSet::C, "123456"}, {CodeSet::B, "B"}},
         {104, 33, 99, 12, 34, 56, 100, 34, 80, 106}},
        // digits first, odd: the odd one goes with the text after; 105+12+2*34+3*100+4*21+5*33 = 734 -> 13
        {"12345A", {{CodeSet::C, "1234"}, {CodeSet::B, "5A"}}, {105, 12, 34, 100, 21, 33, 13, 106}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_TRUE(Encodable(c.data));
        EXPECT_EQ(Segments(c.data), c.segments);
        EXPECT_EQ(Symbols(c.data), c.symbols);
    }
}

TEST(Code128, RefusesWhatCodeSetBCannotWrite)
{
    for (const QByteArray& data :
         {QByteArray(), QByteArray("\t1"), QByteArray("中文"), QByteArray("1\x7f"), QByteArray(81, '1')}) {
        SCOPED_TRACE(data.toHex().toStdString());
        EXPECT_FALSE(Encodable(data));
        EXPECT_TRUE(Segments(data).isEmpty());
        EXPECT_TRUE(Symbols(data).isEmpty());
    }
    EXPECT_TRUE(Encodable(QByteArray(80, '~')));
}

// Every symbol is three bars and three spaces, eleven modules wide, its bars
// an even number of modules (the parity a reader checks), and no two alike.
TEST(Code128, PatternTableKeepsTheSymbologysRules)
{
    QSet<QString> seen;
    for (int value = 0; value < Stop; ++value) {
        SCOPED_TRACE(value);
        const QList<int> w = Modules({value});
        ASSERT_EQ(w.size(), 6);
        EXPECT_EQ(w[0] + w[1] + w[2] + w[3] + w[4] + w[5], 11);
        EXPECT_EQ((w[0] + w[2] + w[4]) % 2, 0);
        for (const int width : w)
            EXPECT_TRUE(width >= 1 && width <= 4);
        EXPECT_FALSE(seen.contains(bits(w)));
        seen.insert(bits(w));
    }
    EXPECT_EQ(bits(Modules({Stop})), "1100011101011");
    EXPECT_TRUE(Modules({Stop + 1}).isEmpty());
}

TEST(Code128, ModulesOfAWholeSymbol)
{
    const struct {
        const char* data;
        const char* bits;
    } cases[] = {
        // start C, 12, check 14, stop
        {"12", "11010011100"
               "10110011100"
               "10011001110"
               "1100011101011"},
        // start B, "1" (17), check 18, stop
        {"1", "11010010000"
              "10011100110"
              "11001110010"
              "1100011101011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(bits(Modules(Symbols(c.data))), QString::fromLatin1(c.bits));
    }
}

/*
 * Checks the shift rules with table-driven cases. It covers the station settings read from a
 * freshly written station file, typed amounts and counts being parsed or refused, and the
 * counted-cash prompt with and without a blind close.
 */
#include "screens/shift/shiftrules.h"
#include "stationdirectory.h"

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::StationDirectory;

TEST(ShiftRules, SettingsAreOffUnlessTheStationSaysSo)
{
    // Section and key names match whatever their case, as the third row shows. An empty file
    // leaves all three settings off.
    const struct {
        const char* ini;
        bool enabled, blind, cardSlips;
    } cases[] = {
        {"", false, false, false},
        {"[Shift]\nEnabled=1\n", true, false, false},
        {"[shift]\nenabled=1\nBlind=1\nCardSlips=1\n", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // A fresh directory for each case keeps one case's file out of the next.
        StationDirectory station;
        ASSERT_TRUE(station.WriteStation(c.ini));
        const ShiftSettings s = StationShiftSettings();
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.blind, c.blind);
        EXPECT_EQ(s.cardSlips, c.cardSlips);
    }
}

TEST(ShiftRules, TypedAmountsAndCounts)
{
    // Amounts are trimmed and rounded to cents, so 0.005 becomes 0.01. Negatives, exponent
    // notation and empty text are refused.
    const struct {
        const char* text;
        bool ok;
        double amount;
    } amounts[] = {
        {"500", true, 500}, {" 0.005 ", true, 0.01}, {"-1", false, 0}, {"1e3", false, 0}, {"", false, 0}};
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.text);
        // The sentinel -7 shows that a refused input leaves the output untouched.
        double amount = -7;
        QString error;
        EXPECT_EQ(ReadShiftAmount(QString::fromLatin1(a.text), &amount, &error), a.ok);
        EXPECT_EQ(amount, a.ok ? a.amount : -7);
        // An error message is set exactly when the input is refused.
        EXPECT_EQ(error.isEmpty(), a.ok);
    }
    // Zero is a valid count; negatives and non-digits are refused.
    const struct {
        const char* text;
        bool ok;
        int count;
    } counts[] = {{"3", true, 3}, {"0", true, 0}, {"-2", false, 0}, {"x", false, 0}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.text);
        int count = -7;
        QString error;
        EXPECT_EQ(ReadShiftCount(QString::fromLatin1(c.text), &count, &error), c.ok);
        EXPECT_EQ(count, c.ok ? c.count : -7);
    }
}

TEST(ShiftRules, ABlindCloseDoesNotShowTheExpectedCash)
{
    EXPECT_EQ(CountedCashPrompt(false, 450), QStringLiteral("应有现金450.00，请输入实点现金:"));
    EXPECT_EQ(CountedCashPrompt(true, 450), QStringLiteral("请点清钱箱，输入实点现金:"));
    // A blind close must not reveal the expected amount anywhere in its prompt.
    EXPECT_FALSE(CountedCashPrompt(true, 450).contains(QStringLiteral("450")));
}

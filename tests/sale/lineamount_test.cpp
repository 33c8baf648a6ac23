/*
 * Tests the store rounding setting xsfkz and how amounts split into net and tax. Values 1 and 3
 * act on each line, to the nearest 0.1 and downward to 0.1. Values 2 and 4 act on the document
 * total instead, through DocumentRoundingDifference, and any other value means no rounding. Tax is
 * taken out of a tax-inclusive amount at two decimals. The minimum and cost totals are built from
 * a line's quantity and prices.
 */
#include "sale/lineamount.h"

#include "sale/linesums.h"

#include <gtest/gtest.h>

using namespace qiantai;

TEST(LineAmount, StoreRoundingModes)
{
    const struct {
        double amount;
        int xsfkz;
        double expected;
    } cases[] = {
        {37.47, 0, 37.47}, {37.47, 1, 37.5}, {37.47, 3, 37.4}, {37.47, 2, 37.47}, {37.47, 4, 37.47},
        {37.45, 1, 37.5},  {0.3, 3, 0.3},    {-2.46, 1, -2.5}, {-2.46, 3, -2.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundLineAmount(c.amount, c.xsfkz), c.expected) << c.amount << " mode " << c.xsfkz;
}

TEST(LineAmount, SplitsNetAndTax)
{
    TSaleRecord line;
    line.TaxRate = 17;
    SetLineAmount(line, 37.5);
    // 37.5 / 1.17 = 32.051 gives 32.05 net and 5.45 tax, which add back to 37.5.
    EXPECT_DOUBLE_EQ(line.NetAmount, 32.05);
    EXPECT_DOUBLE_EQ(LineAmount(line), 37.5);
    line.TaxRate = 0;
    SetLineAmount(line, 12.34);
    // At a zero tax rate the whole amount is net.
    EXPECT_DOUBLE_EQ(line.NetAmount, 12.34);
    EXPECT_DOUBLE_EQ(line.TaxAmount, 0);
}

TEST(LineAmount, EachStoreValueIsOneRoundingModeActingOnLinesOrTotal)
{
    const struct {
        int xsfkz;
        RoundingMode mode;
        bool eachLine;
        double totalDifference; // taken off 37.47
    } cases[] = {
        {0, RoundingMode::None, false, 0},           {1, RoundingMode::RoundEachLine, true, 0},
        {2, RoundingMode::RoundTotal, false, -0.03}, {3, RoundingMode::CutEachLine, true, 0},
        {4, RoundingMode::CutTotal, false, 0.07},    {5, RoundingMode::None, false, 0},
        {-1, RoundingMode::None, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundingModeOf(c.xsfkz), c.mode) << c.xsfkz;
        EXPECT_EQ(RoundsEachLine(c.xsfkz), c.eachLine) << c.xsfkz;
        EXPECT_DOUBLE_EQ(DocumentRoundingDifference(c.xsfkz, 37.47), c.totalDifference) << c.xsfkz;
    }
}

TEST(LineAmount, NetOfTaxAndPriceFloors)
{
    EXPECT_DOUBLE_EQ(NetOfTax(37.5, 17), 32.05);
    // 0.1 / 1.13 = 0.0885 gives 0.09, and −0.03 / 1.17 = −0.0256 gives −0.03.
    EXPECT_DOUBLE_EQ(NetOfTax(0.1, 13), 0.09);
    EXPECT_DOUBLE_EQ(NetOfTax(-0.03, 17), -0.03);
    EXPECT_DOUBLE_EQ(NetOfTax(10, 0), 10);

    TSaleRecord line;
    line.Quantity = 3;
    line.LowestPrice = 9.5;
    line.LastPurchasePrice = 8;
    line.TaxRate = 25;
    // The minimum is 3 × 9.5 = 28.5 with no tax added. The cost is 3 × 8 = 24 plus 25 % tax, which
    // is 30.
    EXPECT_DOUBLE_EQ(MinimumTotal(line), 28.5);
    EXPECT_DOUBLE_EQ(CostTotal(line), 30);
}

/*
 * Tests ApplyDocumentRounding and DocumentRoundingDifference. The first rounds a sale's document
 * total by the session's rounding mode and books the difference on the last sale line; the second
 * yields that difference for a given total. Each parameter row gives a mode number and the total,
 * net, tax and discount that the last line must show afterwards, with the returned difference.
 */
#include "screens/checkout/documentrounding.h"

#include "checkoutfixture.h"

#include <gtest/gtest.h>

namespace qiantai {
namespace {

struct RoundingCase {
    int xsfkz;
    double total; // of the last line, 17% tax, after a first line of 100.00
    double d;     // booked difference
    double net;   // last line afterwards
    double tax;
    double discount;
};

class DocumentRoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(DocumentRoundingTest, DifferenceIsBookedOnTheLastLine)
{
    const RoundingCase c = GetParam();
    SaleSession s;
    s.Rounding = RoundingModeOf(c.xsfkz);
    // Line A is 85.47 + 14.53 = 100.00 for quantity 2. With line B at quantity 1, DocTotalQty
    // becomes 3 and the total 123.45.
    test::AddLine(s, QStringLiteral("A"), 85.47, 14.53, 17).Quantity = 2;
    // 23.45 incl. 17% tax: 20.04 + 3.41.
    test::AddLine(s, QStringLiteral("B"), 20.04, 3.41, 17).AutoDiscount = 1.00;

    EXPECT_NEAR(ApplyDocumentRounding(s), c.d, 1e-9);
    EXPECT_NEAR(s.DocTotalAmount, c.total, 1e-9);
    EXPECT_DOUBLE_EQ(s.DocTotalQty, 3);
    const TSaleRecord& first = s.SaleLines[0];
    EXPECT_DOUBLE_EQ(first.NetAmount, 85.47);
    EXPECT_DOUBLE_EQ(first.TaxAmount, 14.53);
    const TSaleRecord& last = s.SaleLines[1];
    EXPECT_NEAR(last.NetAmount, c.net, 1e-9);
    EXPECT_NEAR(last.TaxAmount, c.tax, 1e-9);
    EXPECT_NEAR(last.AutoDiscount, c.discount, 1e-9);
    // Net, tax and discount are moved together so the lines still add up to the rounded total.
    EXPECT_NEAR(last.NetAmount + last.TaxAmount + first.NetAmount + first.TaxAmount, s.DocTotalAmount, 1e-9);

    // Pressed again, the total is already rounded.
    EXPECT_EQ(ApplyDocumentRounding(s), 0);
    EXPECT_NEAR(s.DocTotalAmount, c.total, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Modes, DocumentRoundingTest,
                         ::testing::Values(
                             // 123.45 rounded to 123.50: d -0.05, net +0.04, tax +0.01, discount -0.05.
                             RoundingCase{2, 123.50, -0.05, 20.08, 3.42, 0.95},
                             // 123.45 cut to 123.40: d 0.05.
                             RoundingCase{4, 123.40, 0.05, 20.00, 3.40, 1.05},
                             // Line modes and the default book nothing here.
                             RoundingCase{1, 123.45, 0, 20.04, 3.41, 1.00},
                             RoundingCase{3, 123.45, 0, 20.04, 3.41, 1.00},
                             RoundingCase{0, 123.45, 0, 20.04, 3.41, 1.00}));

TEST(DocumentRounding, WithoutLinesNothingHappens)
{
    SaleSession s;
    s.Rounding = RoundingMode::RoundTotal;
    s.DocTotalAmount = 5;
    EXPECT_EQ(ApplyDocumentRounding(s), 0);
    // With no lines, the stored total of 5 is replaced by 0, so the total is summed from the lines
    // rather than taken as it stands.
    EXPECT_EQ(s.DocTotalAmount, 0);
}

TEST(DocumentRounding, DifferenceTable)
{
    // The difference is the total before rounding minus the total after. 0.05 rounds up to 0.10,
    // giving -0.05; 10.04 rounds down to 10.00, giving 0.04. Cutting drops the hundredths, so
    // 10.09 gives 0.09 and 10.10 gives 0.
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::RoundTotal, 0.05), -0.05, 1e-12);
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::RoundTotal, 10.04), 0.04, 1e-12);
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::CutTotal, 10.09), 0.09, 1e-12);
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::CutTotal, 10.10), 0, 1e-12);
}

} // namespace
} // namespace qiantai

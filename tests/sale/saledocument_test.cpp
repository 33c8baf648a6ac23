#include "sale/saledocument.h"

#include "sale/linesums.h"

#include <gtest/gtest.h>

namespace qiantai {
namespace {

TSaleRecord Line(const char* code, double net, double tax, double quantity = 1, double taxRate = 17)
{
    TSaleRecord l;
    l.ProductCode = QString::fromLatin1(code);
    l.NetAmount = net;
    l.TaxAmount = tax;
    l.TaxRate = taxRate;
    l.Quantity = quantity;
    return l;
}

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
    SaleDocument s;
    const RoundingMode mode = RoundingModeOf(c.xsfkz);
    s.AppendLine(Line("A", 85.47, 14.53, 2));
    // 23.45 incl. 17% tax: 20.04 + 3.41.
    TSaleRecord b = Line("B", 20.04, 3.41);
    b.AutoDiscount = 1.00;
    s.AppendLine(b);

    EXPECT_NEAR(s.ApplyRounding(mode), c.d, 1e-9);
    EXPECT_NEAR(s.DocTotalAmount(), c.total, 1e-9);
    EXPECT_DOUBLE_EQ(s.DocTotalQty(), 3);
    const TSaleRecord& first = s.SaleLines()[0];
    EXPECT_DOUBLE_EQ(first.NetAmount, 85.47);
    EXPECT_DOUBLE_EQ(first.TaxAmount, 14.53);
    const TSaleRecord& last = s.SaleLines()[1];
    EXPECT_NEAR(last.NetAmount, c.net, 1e-9);
    EXPECT_NEAR(last.TaxAmount, c.tax, 1e-9);
    EXPECT_NEAR(last.AutoDiscount, c.discount, 1e-9);
    EXPECT_NEAR(last.NetAmount + last.TaxAmount + first.NetAmount + first.TaxAmount, s.DocTotalAmount(),
                1e-9);

    // Pressed again, the total is already rounded.
    EXPECT_EQ(s.ApplyRounding(mode), 0);
    EXPECT_NEAR(s.DocTotalAmount(), c.total, 1e-9);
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
    SaleDocument s;
    EXPECT_EQ(s.ApplyRounding(RoundingMode::RoundTotal), 0);
    EXPECT_EQ(s.DocTotalAmount(), 0);
}

TEST(DocumentRounding, DifferenceTable)
{
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::RoundTotal, 0.05), -0.05, 1e-12);
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::RoundTotal, 10.04), 0.04, 1e-12);
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::CutTotal, 10.09), 0.09, 1e-12);
    EXPECT_NEAR(DocumentRoundingDifference(RoundingMode::CutTotal, 10.10), 0, 1e-12);
}

// Every change of the lines sums the totals and tells the listener once,
// also when rules nest their edits.
TEST(SaleDocument, EachChangeSumsTheTotalsAndTellsTheListenerOnce)
{
    SaleDocument d;
    int told = 0;
    double amountWhenTold = -1;
    d.SetChangeListener([&] {
        ++told;
        amountWhenTold = d.DocTotalAmount();
    });

    d.AppendLine(Line("A", 85.47, 14.53, 2));
    EXPECT_EQ(told, 1);
    EXPECT_DOUBLE_EQ(amountWhenTold, 100.00);
    EXPECT_DOUBLE_EQ(d.DocTotalQty(), 2);

    {
        SaleDocument::LineEdit outer(d);
        outer.Lines().Add() = Line("B", 8.55, 1.45);
        {
            SaleDocument::LineEdit inner(d);
            inner.Lines()[0].Quantity = 3;
        }
        EXPECT_EQ(told, 1) << "told before the outermost edit ended";
    }
    EXPECT_EQ(told, 2);
    EXPECT_DOUBLE_EQ(amountWhenTold, 110.00);
    EXPECT_DOUBLE_EQ(d.DocTotalQty(), 4);

    d.RemoveLine(0);
    EXPECT_EQ(told, 3);
    EXPECT_DOUBLE_EQ(d.DocTotalAmount(), 10.00);
    EXPECT_THROW(d.RemoveLine(5), std::out_of_range);

    d.ClearLines();
    EXPECT_EQ(told, 5); // the refused removal still ended its edit
    EXPECT_EQ(d.DocTotalAmount(), 0);
    EXPECT_EQ(d.DocTotalQty(), 0);
}

// A new document is a fresh value: nothing of the last one is carried over,
// and the screen's listener stays and is told.
TEST(SaleDocument, RenewalStartsFreshAndKeepsTheListener)
{
    SaleDocument d;
    int told = 0;
    d.SetChangeListener([&] { ++told; });
    d.Djh = QStringLiteral("2004060001");
    d.AmountPaid = 50;
    d.CollectedSales << QStringLiteral("0000000001");
    d.AppendLine(Line("A", 85.47, 14.53));

    d.Renew();
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(d.Djh.isEmpty());
    EXPECT_EQ(d.AmountPaid, 0);
    EXPECT_TRUE(d.CollectedSales.isEmpty());
    EXPECT_TRUE(d.SaleLines().IsEmpty());
    EXPECT_EQ(d.DocTotalAmount(), 0);

    d.AppendLine(Line("B", 8.55, 1.45));
    EXPECT_EQ(told, 3);
}

} // namespace
} // namespace qiantai

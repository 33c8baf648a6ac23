/*
 * Tests the discount rules without a dialog: the limit totals, the values a dialog opens with,
 * conversion between rate and discount, splitting a whole-sale discount by list amount, the right
 * check for one line, writing a discount into a line, and ConfirmDiscount, which parses the typed
 * text, checks every affected line and applies only if all pass. RecordingAuthority answers from
 * its cashierRights and supervisorRights lists and logs each question as cashier:code or
 * grant:code, so the tests can assert which right was asked of whom and in what order.
 */
#include "screens/discount/frmzkszrules.h"

#include "discountfixtures.h"
#include "sale/linesums.h"

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::AddLine;
using qiantai::test::RecordingAuthority;
using Outcome = DiscountEntryResult::Outcome;

TEST(DiscountRulesTest, LimitTotalsAreNotRounded)
{
    TSaleRecords lines;
    TSaleRecord& line = AddLine(lines, "A", 100, 3, 70.005, 33.333, 17);
    // MinimumTotal is lowest price × quantity, 99.999 here, and CostTotal is purchase × quantity ×
    // (1 + tax / 100), 245.71755; neither is rounded to cents.
    EXPECT_DOUBLE_EQ(MinimumTotal(line), 33.333 * 3);
    EXPECT_DOUBLE_EQ(CostTotal(line), 70.005 * 3 * 1.17);
}

TEST(DiscountRulesTest, OpeningValues)
{
    TSaleRecords lines;
    AddLine(lines, "A", 50).ManualDiscount = 5;
    AddLine(lines, "B", 12.5, 3).ManualDiscount = 2.5;
    TSaleRecord& offer = AddLine(lines, "C", 40);
    offer.LimitedOffer = 1;
    offer.NetAmount = 25.64;
    offer.TaxAmount = 4.36; // offer price 30.00

    struct Case {
        DiscountMode mode;
        int row;
        double base, discount, rate;
    };
    // Line values use the row's own line; whole-sale values sum every line, here 50 + 37.5 + 30 =
    // 117.5 with 5 + 2.5 = 7.5 off, whatever the row. The offer line adds its net plus tax, 25.64
    // + 4.36.
    const Case cases[] = {
        // 5.00 off a list amount of 50.00 shows rate 90 and amount 5.
        {DiscountMode::LineRate, 1, 50, 5, 90},
        {DiscountMode::LineAmount, 1, 50, 5, 90},
        {DiscountMode::LineRate, 2, 37.5, 2.5, 100 - 2.5 * 100 / 37.5},
        // The offer line counts with its current amount in the whole sale.
        {DiscountMode::WholeRate, 2, 117.5, 7.5, 100 - 7.5 * 100 / 117.5},
        {DiscountMode::WholeAmount, 4, 117.5, 7.5, 100 - 7.5 * 100 / 117.5},
        {DiscountMode::LineRate, 4, 0, 0, 100}, // no line under the cursor
    };
    for (const Case& c : cases) {
        const DiscountValues v = OpeningDiscountValues(c.mode, c.row, lines);
        EXPECT_DOUBLE_EQ(v.base, c.base) << "mode " << int(c.mode) << " row " << c.row;
        EXPECT_DOUBLE_EQ(v.discount, c.discount) << "mode " << int(c.mode) << " row " << c.row;
        EXPECT_DOUBLE_EQ(v.rate, c.rate) << "mode " << int(c.mode) << " row " << c.row;
    }
}

TEST(DiscountRulesTest, RateIsHundredOnANearZeroBase)
{
    // The arguments are (discount, base): bases of 0.005 and -20 both give rate 100, while 0.01
    // off a base of 0.01 is a full discount, rate 0.
    EXPECT_DOUBLE_EQ(RateFromDiscount(3, 0.005), 100);
    EXPECT_DOUBLE_EQ(RateFromDiscount(3, -20), 100);
    EXPECT_DOUBLE_EQ(RateFromDiscount(0.01, 0.01), 0);
    // DiscountFromRate takes (rate, base): 100 × (100 - 84) / 100 = 16, and a rate above 100 gives
    // a negative discount, 50 × (100 - 120) / 100 = -10.
    EXPECT_DOUBLE_EQ(DiscountFromRate(84, 100), 16);
    EXPECT_DOUBLE_EQ(DiscountFromRate(120, 50), -10);
}

TEST(DiscountRulesTest, SharesFollowTheListAmounts)
{
    TSaleRecords lines;
    AddLine(lines, "A", 30);
    AddLine(lines, "B", 70);
    // Each share is total × list amount / basis: 10 × 30 / 100 = 3 and 10 × 70 / 100 = 7.
    QVector<double> shares = WholeSaleShares(lines, 10, DiscountBasis(lines));
    ASSERT_EQ(shares.size(), 2);
    EXPECT_DOUBLE_EQ(shares[0], 3);
    EXPECT_DOUBLE_EQ(shares[1], 7);

    TSaleRecords thirds;
    AddLine(thirds, "A", 33.33);
    AddLine(thirds, "B", 33.33);
    AddLine(thirds, "C", 33.34);
    shares = WholeSaleShares(thirds, 10, DiscountBasis(thirds));
    ASSERT_EQ(shares.size(), 3);
    // Shares are not rounded to cents: 10 × 33.33 / 100 = 3.333.
    EXPECT_DOUBLE_EQ(shares[0], 3.333);
    EXPECT_DOUBLE_EQ(shares[1], 3.333);
    EXPECT_DOUBLE_EQ(shares[2], 3.334);

    // A basis of 0.004 is treated as zero and every share is 0.
    EXPECT_EQ(WholeSaleShares(lines, 10, 0.004), QVector<double>({0.0, 0.0}));
}

// List amount 100.00, purchase 70.00 at 17 % (cost total 81.90), lowest 85.00.
class LineLimitTest : public ::testing::Test {
protected:
    void SetUp() override { AddLine(lines, "P01", 100, 1, 70, 85, 17); }
    bool Check(double discount)
    {
        message.clear();
        return CheckLineDiscount(lines[0], discount, RoundingMode::None, rights.authority(), message);
    }

    TSaleRecords lines;
    RecordingAuthority rights;
    QString message;
};

TEST_F(LineLimitTest, AboveTheLowestPriceAsksNothing)
{
    EXPECT_TRUE(Check(10));  // rate 90
    EXPECT_TRUE(Check(15));  // exactly the lowest price
    EXPECT_TRUE(Check(-20)); // a negative discount raises the amount
    // None of the three amounts is below 85.00 or 81.90, so the authority is never asked.
    EXPECT_TRUE(rights.asked.isEmpty());
}

TEST_F(LineLimitTest, BelowTheLowestPriceNeedsItsRight)
{
    EXPECT_FALSE(Check(16)); // rate 84
    // 84.00 is under 85.00 but above the cost 81.90; the cashier is asked first and, when refused,
    // a supervisor.
    EXPECT_EQ(rights.asked, QStringList({"cashier:9907", "grant:9907"}));
    EXPECT_EQ(message, QStringLiteral("商品P01折扣以后的实际售价不能小于最低售价！"));

    rights.asked.clear();
    rights.supervisorRights = {"9907"};
    EXPECT_TRUE(Check(16));
    EXPECT_EQ(rights.asked, QStringList({"cashier:9907", "grant:9907"}));

    rights.asked.clear();
    rights.cashierRights = {"9907"};
    EXPECT_TRUE(Check(16));
    // A cashier who holds 9907 ends the check, so no grant is asked.
    EXPECT_EQ(rights.asked, QStringList({"cashier:9907"}));
}

TEST_F(LineLimitTest, BelowCostNeedsOnlyTheCostRight)
{
    EXPECT_FALSE(Check(20)); // rate 80
    // 80.00 is below cost, and the cost check takes the place of the lowest-price check, with 9912
    // alone.
    EXPECT_EQ(rights.asked, QStringList({"cashier:9912", "grant:9912"}));
    EXPECT_EQ(message, QStringLiteral("商品P01折扣以后的实际售价不能小于进价！"));

    rights.asked.clear();
    rights.supervisorRights = {"9912"}; // 9907 is not asked once below cost
    EXPECT_TRUE(Check(20));
    EXPECT_EQ(rights.asked, QStringList({"cashier:9912", "grant:9912"}));

    // A supervisor with only the lowest-price right does not cover cost.
    rights.asked.clear();
    rights.supervisorRights = {"9907"};
    EXPECT_FALSE(Check(20));
    EXPECT_EQ(rights.asked, QStringList({"cashier:9912", "grant:9912"}));
}

// Under the store's line rounding the limits hold for the amount the line
// stores: 84.65 cut (mode 3) and 84.64 rounded (mode 1) both store 84.60,
// below the lowest price 84.65.
TEST(DiscountRulesTest, LimitsHoldForTheStoredAmount)
{
    const struct {
        int xsfkz;
        double discount;
        const char* asked; // the right asked for, none when empty
    } lowest[] = {{0, 15.35, ""}, {3, 15.35, "9907"}, {1, 15.36, "9907"}, {1, 15.35, ""}, {2, 15.35, ""}};
    for (const auto& c : lowest) {
        TSaleRecords lines;
        AddLine(lines, "P02", 100, 1, 0, 84.65, 17);
        RecordingAuthority rights;
        QString message;
        EXPECT_EQ(
            CheckLineDiscount(lines[0], c.discount, RoundingModeOf(c.xsfkz), rights.authority(), message),
            !*c.asked)
            << c.xsfkz << " " << c.discount;
        EXPECT_EQ(rights.asked, *c.asked ? QStringList({QStringLiteral("cashier:") + c.asked,
                                                        QStringLiteral("grant:") + c.asked})
                                         : QStringList())
            << c.xsfkz << " " << c.discount;
    }
    // Cost total 70.01 x 1.17 = 81.9117: 81.92 passes, cut to 81.90 it is below.
    for (int xsfkz : {0, 3}) {
        TSaleRecords lines;
        AddLine(lines, "P03", 100, 1, 70.01, 0, 17);
        RecordingAuthority rights;
        QString message;
        // 18.08 off leaves 81.92, above the cost total 81.9117; mode 3 cuts it to 81.90, below
        // cost, so the cost right is asked of cashier and supervisor.
        EXPECT_EQ(CheckLineDiscount(lines[0], 18.08, RoundingModeOf(xsfkz), rights.authority(), message),
                  xsfkz == 0);
        EXPECT_EQ(rights.asked.size(), xsfkz == 0 ? 0 : 2) << xsfkz;
    }
}

TEST(DiscountRulesTest, ZeroPricedLine)
{
    TSaleRecords lines;
    TSaleRecord& line = AddLine(lines, "Z9", 40, 1, 0, 0);
    RecordingAuthority rights;
    QString message;

    // Exactly the list amount off: amount 0.00, no check.
    EXPECT_TRUE(CheckLineDiscount(line, 40, RoundingMode::None, rights.authority(), message));
    // 40 - 40 = 0.00 is not below the cost total 0, and a lowest price of 0 sets no limit.
    EXPECT_TRUE(rights.asked.isEmpty());

    // More than the list amount: below the cost total 0, so the cost right.
    EXPECT_FALSE(CheckLineDiscount(line, 45, RoundingMode::None, rights.authority(), message));
    // 45 off gives -5.00, below the cost total of 0, so 9912 is asked even with no purchase price.
    EXPECT_EQ(rights.asked, QStringList({"cashier:9912", "grant:9912"}));
    EXPECT_EQ(message, QStringLiteral("商品Z9折扣以后的实际售价不能小于进价！"));
}

TEST(DiscountRulesTest, BelowAZeroMinimumIsRefusedOutright)
{
    // A return line: cost total -35.10, minimum 0; an amount of -30.00 is not
    // below cost but below the minimum, which no right can cover.
    TSaleRecords lines;
    TSaleRecord& line = AddLine(lines, "R1", 50, -1, 30, 0);
    RecordingAuthority rights;
    rights.cashierRights = {"9907", "9912"};
    QString message;
    // The amount -50 + 20 = -30.00 is above the cost total -30 × 1.17 = -35.10, yet it is refused
    // without asking anyone although the cashier holds both rights.
    EXPECT_FALSE(CheckLineDiscount(line, -20, RoundingMode::None, rights.authority(), message));
    EXPECT_TRUE(rights.asked.isEmpty());
    EXPECT_EQ(message, QStringLiteral("商品R1折扣以后的实际销售金额不能小于等于零！"));
}

TEST(DiscountRulesTest, ApplyingADiscount)
{
    TSaleRecords lines;
    TSaleRecord& line = AddLine(lines, "A", 33.33, 1, 0, 0, 17);
    line.AutoDiscount = 1.5;
    line.UnitPrice = 31.83;
    // Before applying, the line carries an automatic discount of 1.5 and a unit price that differs
    // from the list price.
    ApplyLineDiscount(line, 3.333, RoundingMode::None);
    EXPECT_DOUBLE_EQ(line.ManualDiscount, 3.333); // all decimals kept
    // Applying a manual discount clears the automatic one; the amount is 33.33 - 3.333 = 29.997,
    // rounded to 30.00.
    EXPECT_DOUBLE_EQ(line.AutoDiscount, 0);
    EXPECT_DOUBLE_EQ(line.NetAmount, 25.64); // 30.00 / 1.17
    EXPECT_DOUBLE_EQ(LineAmount(line), 30.0);
    EXPECT_DOUBLE_EQ(line.UnitPrice, 31.83);
    EXPECT_DOUBLE_EQ(line.ListPrice, 33.33);
    EXPECT_DOUBLE_EQ(line.Quantity, 1);

    ApplyLineDiscount(line, -10, RoundingMode::None); // raises the amount above list
    EXPECT_NEAR(LineAmount(line), 43.33, 1e-9);
    // 43.33 / 1.17 = 37.034, stored as 37.03.
    EXPECT_DOUBLE_EQ(line.NetAmount, 37.03);
    EXPECT_DOUBLE_EQ(line.ManualDiscount, -10);
}

// Net := (q x p - d) / (1 + t / 100) rounded, tax := (q x p - d) rounded
// minus net: 9.973 / 1.13 = 8.8257 gives 8.83, where the rounded 9.97 / 1.13
// = 8.8230 would give 8.82.
TEST(DiscountRulesTest, NetIsTakenFromTheUnroundedAmount)
{
    TSaleRecords lines;
    TSaleRecord& line = AddLine(lines, "N", 10, 1, 0, 0, 13);
    ApplyLineDiscount(line, 0.027, RoundingMode::None);
    EXPECT_DOUBLE_EQ(line.NetAmount, 8.83);
    EXPECT_NEAR(line.TaxAmount, 1.14, 1e-9);
    EXPECT_NEAR(LineAmount(line), 9.97, 1e-9);
}

TEST(DiscountRulesTest, ApplyingKeepsTheStoreLineRounding)
{
    // 100.00 - 3.33 = 96.67: mode 1 rounds to 96.7, mode 3 cuts to 96.6; what
    // the rounding took off stays as the line's automatic discount.
    const struct {
        int xsfkz;
        double amount, autoDiscount;
    } cases[] = {{0, 96.67, 0}, {1, 96.7, -0.03}, {3, 96.6, 0.07}, {2, 96.67, 0}};
    for (const auto& c : cases) {
        TSaleRecords lines;
        TSaleRecord& line = AddLine(lines, "A", 100, 1, 0, 0, 17);
        ApplyLineDiscount(line, 3.33, RoundingModeOf(c.xsfkz));
        // The amounts agree with list minus both discounts: 100 - 3.33 - (-0.03) = 96.70 under
        // mode 1 and 100 - 3.33 - 0.07 = 96.60 under mode 3.
        EXPECT_NEAR(LineAmount(line), c.amount, 1e-9) << "mode " << c.xsfkz;
        EXPECT_DOUBLE_EQ(line.NetAmount, RoundMoney(c.amount / 1.17)) << "mode " << c.xsfkz;
        EXPECT_DOUBLE_EQ(line.ManualDiscount, 3.33) << "mode " << c.xsfkz;
        EXPECT_DOUBLE_EQ(line.AutoDiscount, c.autoDiscount) << "mode " << c.xsfkz;
    }
}

namespace {

// Snapshot of a line's stored amounts, compared with exact == because a line that is not changed
// must keep the very same values.
struct LineState {
    double net, tax, manual, autoDiscount;
    bool operator==(const LineState& o) const
    {
        return net == o.net && tax == o.tax && manual == o.manual && autoDiscount == o.autoDiscount;
    }
};

QList<LineState> States(const TSaleRecords& lines)
{
    QList<LineState> out;
    for (const TSaleRecord& l : lines)
        out.append({l.NetAmount, l.TaxAmount, l.ManualDiscount, l.AutoDiscount});
    return out;
}

// Takes the base the dialog would open with for this mode and row and passes the typed text on as
// it is, so parsing is part of what each test checks.
DiscountEntryResult Confirm(TSaleRecords& lines, DiscountMode mode, int row, const QString& input,
                            RecordingAuthority& rights, int xsfkz = 0)
{
    const double base = OpeningDiscountValues(mode, row, lines).base;
    return ConfirmDiscount(lines, mode, row, base, input, rights.authority(), RoundingModeOf(xsfkz));
}

} // namespace

TEST(DiscountEntryTest, LineRateAndAmount)
{
    TSaleRecords lines;
    AddLine(lines, "A", 10);
    AddLine(lines, "B", 100, 1, 70, 85, 17);
    RecordingAuthority rights;

    // Rate 90 on row 2, 100.00: 10 off and an amount of 90.00, above the lowest 85 and the cost
    // 81.90.
    DiscountEntryResult r = Confirm(lines, DiscountMode::LineRate, 2, "90", rights);
    EXPECT_EQ(r.outcome, Outcome::Applied);
    EXPECT_DOUBLE_EQ(r.values.discount, 10);
    EXPECT_DOUBLE_EQ(lines[1].ManualDiscount, 10);
    EXPECT_NEAR(LineAmount(lines[1]), 90, 1e-9);
    EXPECT_DOUBLE_EQ(lines[0].ManualDiscount, 0); // other lines untouched

    // Blanks around the number are accepted; 12.5 replaces the earlier 10 rather than adding to
    // it, giving rate 87.5 and an amount of 87.50.
    r = Confirm(lines, DiscountMode::LineAmount, 2, " 12.5 ", rights);
    EXPECT_EQ(r.outcome, Outcome::Applied);
    EXPECT_DOUBLE_EQ(r.values.rate, 87.5);
    EXPECT_NEAR(LineAmount(lines[1]), 87.5, 1e-9);
    EXPECT_TRUE(rights.asked.isEmpty());
}

TEST(DiscountEntryTest, ARefusedLineKeepsItsAmounts)
{
    TSaleRecords lines;
    AddLine(lines, "B", 100, 1, 70, 85, 17).ManualDiscount = 0;
    const QList<LineState> before = States(lines);
    RecordingAuthority rights;

    DiscountEntryResult r = Confirm(lines, DiscountMode::LineRate, 1, "84", rights);
    // 84 leaves 84.00, below the lowest 85.00, and no one holds 9907.
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("商品B折扣以后的实际售价不能小于最低售价！"));
    EXPECT_EQ(rights.asked, QStringList({"cashier:9907", "grant:9907"}));
    EXPECT_EQ(States(lines), before);
}

TEST(DiscountEntryTest, InputThatIsNoNumberChangesNothing)
{
    TSaleRecords lines;
    AddLine(lines, "A", 10);
    const QList<LineState> before = States(lines);
    RecordingAuthority rights;
    // A sign or an exponent (pasted, since no key types them) is no number
    // either: a typed discount is never negative.
    for (const char* text : {"", "-", "1.2.3", "-10", "1e2", "nan"}) {
        DiscountEntryResult r = Confirm(lines, DiscountMode::WholeAmount, 1, text, rights);
        // Each text, the empty one included, is refused before any right is asked or any line
        // changed.
        EXPECT_EQ(r.outcome, Outcome::NotANumber) << text;
        EXPECT_EQ(r.message, QStringLiteral("“%1”不是有效的数字").arg(QLatin1String(text)));
    }
    EXPECT_EQ(States(lines), before);
    EXPECT_TRUE(rights.asked.isEmpty());
}

TEST(DiscountEntryTest, WholeSaleSpreadsByListAmount)
{
    TSaleRecords lines;
    AddLine(lines, "A", 33.33);
    AddLine(lines, "B", 33.33);
    AddLine(lines, "C", 33.34);
    RecordingAuthority rights;

    DiscountEntryResult r = Confirm(lines, DiscountMode::WholeAmount, 4, "10", rights);
    ASSERT_EQ(r.outcome, Outcome::Applied);
    // 10 is split as 10 × 33.33 / 100 = 3.333 twice and 10 × 33.34 / 100 = 3.334.
    EXPECT_DOUBLE_EQ(lines[0].ManualDiscount, 3.333);
    EXPECT_DOUBLE_EQ(lines[1].ManualDiscount, 3.333);
    EXPECT_DOUBLE_EQ(lines[2].ManualDiscount, 3.334);
    // Rounded per line, not adjusted to the total: 30.00 + 30.00 + 30.01.
    EXPECT_NEAR(LineAmount(lines[0]) + LineAmount(lines[1]) + LineAmount(lines[2]), 90.01, 1e-9);

    // In a store that cuts line amounts to 0.1: 26.66 -> 26.6, 26.67 -> 26.6.
    r = Confirm(lines, DiscountMode::WholeRate, 1, "80", rights, 3);
    ASSERT_EQ(r.outcome, Outcome::Applied);
    EXPECT_DOUBLE_EQ(r.values.discount, 20);
    EXPECT_DOUBLE_EQ(lines[2].ManualDiscount, 6.668);
    EXPECT_NEAR(LineAmount(lines[0]), 26.6, 1e-9);
    EXPECT_NEAR(LineAmount(lines[2]), 26.6, 1e-9);
}

TEST(DiscountEntryTest, EveryLineBelowItsLimitAsksForItself)
{
    TSaleRecords lines;
    AddLine(lines, "A", 100, 1, 0, 95);
    AddLine(lines, "B", 50, 1, 0, 0);
    AddLine(lines, "C", 100, 1, 0, 92);
    RecordingAuthority rights;
    rights.supervisorRights = {"9907"};

    // 10 % off: A and C fall below their lowest prices, B does not.
    DiscountEntryResult r = Confirm(lines, DiscountMode::WholeRate, 1, "90", rights);
    ASSERT_EQ(r.outcome, Outcome::Applied);
    // A and C are checked in turn, each asking the cashier and then a supervisor, so the
    // supervisor answers twice.
    EXPECT_EQ(rights.asked, QStringList({"cashier:9907", "grant:9907", "cashier:9907", "grant:9907"}));
    EXPECT_NEAR(LineAmount(lines[0]), 90, 1e-9);
    EXPECT_NEAR(LineAmount(lines[1]), 45, 1e-9);
    EXPECT_NEAR(LineAmount(lines[2]), 90, 1e-9);
}

TEST(DiscountEntryTest, AFailedLineStopsTheWholeSaleBeforeAnyChange)
{
    TSaleRecords lines;
    AddLine(lines, "A", 100, 1, 0, 95);
    AddLine(lines, "B", 100, 1, 95, 0, 0); // cost 95.00
    AddLine(lines, "C", 100, 1, 0, 99);
    const QList<LineState> before = States(lines);
    RecordingAuthority rights;
    rights.supervisorRights = {"9907"}; // A passes; B is below cost

    // 30 is split by list amount, 10 each: A at 90 is below 95 and granted, B at 90 is below its
    // cost 95 and refused, so C is never checked and A keeps 100 as well.
    DiscountEntryResult r = Confirm(lines, DiscountMode::WholeAmount, 1, "30", rights);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("商品B折扣以后的实际售价不能小于进价！"));
    // C is never asked about.
    EXPECT_EQ(rights.asked, QStringList({"cashier:9907", "grant:9907", "cashier:9912", "grant:9912"}));
    EXPECT_EQ(States(lines), before);
}

TEST(DiscountEntryTest, WholeSaleLeavesAmountControlledLinesAlone)
{
    TSaleRecords lines;
    AddLine(lines, "A", 100, 1, 0, 0);
    TSaleRecord& typed = AddLine(lines, "S", 0, 1, 20, 0); // amount typed in the grid
    typed.NetAmount = 42.74;
    typed.TaxAmount = 7.26;
    RecordingAuthority rights;

    // S has a list price of 0, so its share of the 10 is 0 and A takes all of it: 100 - 10 = 90.
    DiscountEntryResult r = Confirm(lines, DiscountMode::WholeAmount, 1, "10", rights);
    ASSERT_EQ(r.outcome, Outcome::Applied);
    EXPECT_TRUE(rights.asked.isEmpty()); // its cost is not checked either
    EXPECT_NEAR(LineAmount(lines[0]), 90, 1e-9);
    EXPECT_NEAR(LineAmount(lines[1]), 50, 1e-9);
    EXPECT_DOUBLE_EQ(lines[1].ManualDiscount, 0);
}

// Line and whole-sale rate 84.65 under the store's cut to 0.1 (mode 3)
// would store 84.60, below the lowest price 84.65: both ask for the right,
// and nothing changes when it is refused.
TEST(DiscountEntryTest, LimitsHoldForTheAmountTheLineStores)
{
    for (DiscountMode mode : {DiscountMode::LineRate, DiscountMode::WholeRate}) {
        TSaleRecords lines;
        AddLine(lines, "P", 100, 1, 0, 84.65);
        const QList<LineState> before = States(lines);
        RecordingAuthority rights;
        // Rate 84.65 on 100 is 15.35 off; mode 3 cuts 84.65 to 84.60, below the lowest price, in
        // both line and whole-sale modes.
        const DiscountEntryResult r = Confirm(lines, mode, 1, "84.65", rights, 3);
        EXPECT_EQ(r.outcome, Outcome::Refused) << int(mode);
        EXPECT_EQ(r.message, QStringLiteral("商品P折扣以后的实际售价不能小于最低售价！"));
        EXPECT_EQ(rights.asked, QStringList({"cashier:9907", "grant:9907"})) << int(mode);
        EXPECT_EQ(States(lines), before);

        rights.supervisorRights = {"9907"};
        // With a supervisor holding 9907 the same entry is applied and the line stores 84.60.
        EXPECT_EQ(Confirm(lines, mode, 1, "84.65", rights, 3).outcome, Outcome::Applied);
        EXPECT_NEAR(LineAmount(lines[0]), 84.6, 1e-9);
    }
}

TEST(DiscountEntryTest, ModeChecksStillHold)
{
    TSaleRecords lines;
    AddLine(lines, "A", 100).LimitedOffer = 1;
    const QList<LineState> before = States(lines);
    RecordingAuthority rights;
    // Row 2 has no line in a one-line sale, so the line rate entry is refused with the empty-row
    // message.
    EXPECT_EQ(Confirm(lines, DiscountMode::LineRate, 2, "90", rights).message,
              QStringLiteral("本行没有数据，不能进行单行折扣！"));
    // A line with LimitedOffer set blocks any whole-sale discount.
    EXPECT_EQ(Confirm(lines, DiscountMode::WholeRate, 1, "90", rights).message,
              QStringLiteral("该单据含有限时限量商品，不允许整单打折！"));
    EXPECT_EQ(States(lines), before);
}

/*
 * Works out manual discounts. It converts between rate and amount against a base and splits a
 * whole-sale discount over the lines by list amount. It checks each discounted line against its
 * cost and minimum totals, using the cashier's or a supervisor's right, and writes the result into
 * the line. ConfirmDiscount checks every affected line before writing any, so a refusal anywhere
 * leaves all lines as they were.
 */
#include "screens/discount/frmzkszrules.h"

#include "base/money.h"
#include "base/numbertext.h"
#include "sale/lineamount.h"
#include "sale/linesums.h"

namespace qiantai {

namespace {

// `amount` is below `limit` by more than the money tolerance.
bool Below(double amount, double limit)
{
    // The amount is below only by more than the tolerance. For example, 9.996 against a limit of
    // 10 is not below.
    return amount - limit < -MoneyEpsilon;
}

// The cashier's right or, failing that, a supervisor's.
bool Granted(const DiscountAuthority& authority, const QString& right)
{
    // The cashier's own right is asked first, so the supervisor dialog appears only when the
    // cashier lacks it. An unset function counts as no.
    if (authority.cashierHolds && authority.cashierHolds(right))
        return true;
    return authority.authorize && authority.authorize(right);
}

using Outcome = DiscountEntryResult::Outcome;

DiscountEntryResult Refusal(DiscountEntryResult result, const QString& message)
{
    result.outcome = Outcome::Refused;
    result.message = message;
    return result;
}

} // namespace

bool IsAmountControlled(const TSaleRecord& line)
{
    // A list price at or below the tolerance, including a negative one, counts as
    // amount-controlled.
    return !(line.ListPrice > MoneyEpsilon);
}

double RateFromDiscount(double discount, double base)
{
    // This also avoids dividing by a zero base.
    if (base <= MoneyEpsilon)
        return 100;
    // For example, discount 20 on base 200 gives 100 - 10 = 90.
    return 100 - discount * 100 / base;
}

double DiscountFromRate(double rate, double base)
{
    // For example, rate 85 on base 200 gives 15 * 200 / 100 = 30.
    return (100 - rate) * base / 100;
}

DiscountValues OpeningDiscountValues(DiscountMode mode, int row, const TSaleRecords& lines)
{
    DiscountValues v;
    if (IsLineMode(mode)) {
        // An out-of-range row keeps base 0 and discount 0, so the rate comes out as 100.
        if (row >= 1 && row <= lines.Count()) {
            const TSaleRecord& line = lines[row - 1];
            v.base = ListAmount(line);
            v.discount = line.ManualDiscount;
        }
    } else {
        v.base = DiscountBasis(lines);
        v.discount = ManualDiscountTotal(lines);
    }
    v.rate = RateFromDiscount(v.discount, v.base);
    return v;
}

QVector<double> WholeSaleShares(const TSaleRecords& lines, double discount, double base)
{
    QVector<double> shares;
    shares.reserve(lines.Count());
    for (const TSaleRecord& line : lines)
        shares.append(base <= MoneyEpsilon ? 0.0 : ListAmount(line) * discount / base);
    return shares;
}

double DiscountedLineAmount(const TSaleRecord& line, double discount, int xsfkz)
{
    return RoundLineAmount(RoundMoney(line.Quantity * line.ListPrice - discount), xsfkz);
}

bool CheckLineDiscount(const TSaleRecord& line, double discount, int xsfkz,
                       const DiscountAuthority& authority, QString& message)
{
    const double amount = DiscountedLineAmount(line, discount, xsfkz);
    // Cost is checked first. When the cost right is granted, the function returns true without
    // checking the minimum.
    if (Below(amount, CostTotal(line))) {
        if (Granted(authority, RightBelowCost))
            return true;
        message =
            QStringLiteral("商品") + line.ProductCode + QStringLiteral("折扣以后的实际售价不能小于进价！");
        return false;
    }
    const double minimum = MinimumTotal(line);
    if (Below(amount, minimum)) {
        // A minimum at or below the tolerance cannot be overridden by any right.
        if (minimum <= MoneyEpsilon) {
            message = QStringLiteral("商品") + line.ProductCode +
                      QStringLiteral("折扣以后的实际销售金额不能小于等于零！");
            return false;
        }
        if (Granted(authority, RightBelowLowestPrice))
            return true;
        message = QStringLiteral("商品") + line.ProductCode +
                  QStringLiteral("折扣以后的实际售价不能小于最低售价！");
        return false;
    }
    return true;
}

void ApplyLineDiscount(TSaleRecord& line, double discount, int xsfkz)
{
    // The unrounded amount is kept because the net part uses it when lines are not rounded one by
    // one.
    const double exact = line.Quantity * line.ListPrice - discount;
    const double discounted = RoundMoney(exact);
    const double amount = RoundLineAmount(discounted, xsfkz);
    line.NetAmount = NetOfTax(RoundsEachLine(xsfkz) ? amount : exact, line.TaxRate);
    line.TaxAmount = amount - line.NetAmount;
    line.ManualDiscount = discount;
    // AutoDiscount keeps only what the line rounding took off. For example, if rounding turns
    // 19.97 into 19.90, it stores 0.07.
    line.AutoDiscount = RoundMoney(discounted - amount);
}

DiscountEntryResult ConfirmDiscount(TSaleRecords& lines, DiscountMode mode, int row, double base,
                                    const QString& input, const DiscountAuthority& authority, int xsfkz)
{
    DiscountEntryResult result;
    double typed = 0;
    // On NotANumber, values keeps its defaults and nothing is checked.
    if (!ReadTypedNumber(input, typed, result.message)) {
        result.outcome = Outcome::NotANumber;
        return result;
    }
    result.values.base = base;
    if (IsRateMode(mode)) {
        result.values.rate = typed;
        result.values.discount = DiscountFromRate(typed, base);
    } else {
        result.values.discount = typed;
        result.values.rate = RateFromDiscount(typed, base);
    }
    const double discount = result.values.discount;

    // The picker has checked the mode; a caller that skipped it gets the
    // same refusal instead of a discount on the wrong lines.
    const QString modeRefusal = CheckDiscountMode(mode, row, lines);
    if (!modeRefusal.isEmpty())
        return Refusal(result, modeRefusal);

    QString message;
    if (IsLineMode(mode)) {
        // The mode check above has passed, so row names the line this mode acts on.
        TSaleRecord& line = lines[row - 1];
        if (!CheckLineDiscount(line, discount, xsfkz, authority, message))
            return Refusal(result, message);
        ApplyLineDiscount(line, discount, xsfkz);
    } else {
        const QVector<double> shares = WholeSaleShares(lines, discount, base);
        // The first pass only checks. Each line that needs a right may ask for it again, and a
        // refusal partway returns before any line is written.
        for (int i = 0; i < lines.Count(); ++i) {
            if (IsAmountControlled(lines[i]))
                continue;
            if (!CheckLineDiscount(lines[i], shares[i], xsfkz, authority, message))
                return Refusal(result, message);
        }
        // The second pass writes, and only after every affected line has passed its check.
        for (int i = 0; i < lines.Count(); ++i)
            if (!IsAmountControlled(lines[i]))
                ApplyLineDiscount(lines[i], shares[i], xsfkz);
    }
    result.outcome = Outcome::Applied;
    return result;
}

} // namespace qiantai

/*
 * Prices one sale line, either from quantity and unit price or from a typed amount, using the
 * rounding and net/tax split of lineamount and the list amount of linesums.
 */
#include "sale/linearithmetic.h"

#include "base/money.h"
#include "sale/lineamount.h"
#include "sale/linesums.h"

namespace qiantai {

double LineAmountOf(double quantity, double unitPrice, RoundingMode rounding)
{
    return RoundLineAmount(RoundMoney(quantity * unitPrice), rounding);
}

void ComputeLineAmounts(TSaleRecord& line, double quantity, double unitPrice, RoundingMode rounding)
{
    const double amount = LineAmountOf(quantity, unitPrice, rounding);
    SetLineAmount(line, amount);
    // For 3 at list price 5.00 sold at 4.50 with no rounding, the amount is 13.50 and the list
    // amount 15.00, so AutoDiscount is 1.50.
    line.AutoDiscount = RoundMoney(RoundMoney(quantity * line.ListPrice) - amount);
}

void ApplyTypedAmount(TSaleRecord& line, double quantity, double amount, RoundingMode rounding)
{
    line.AutoDiscount = 0;
    line.Quantity = RoundMoney(quantity);
    const double typed = RoundLineAmount(RoundMoney(amount), rounding);
    SetLineAmount(line, typed);
    // A zero quantity or list price skips the division and leaves UnitPrice and ManualDiscount as
    // they were.
    if (line.Quantity > MoneyEpsilon && line.ListPrice > MoneyEpsilon) {
        // LineAmount reads back the net plus tax just set, which equals typed.
        line.UnitPrice = LineAmount(line) / line.Quantity;
        line.ManualDiscount = RoundMoney(ListAmount(line) - typed);
    }
}

} // namespace qiantai

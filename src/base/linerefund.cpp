/*
 * Works out a returned line's refund from what was paid and sold, never above what is still
 * unrefunded.
 */
#include "base/linerefund.h"

#include "base/money.h"

#include <algorithm>

namespace qiantai {

double LineRefund(double paid, double sold, double paidLeft, double quantityLeft, double quantity)
{
    constexpr double QuantityEpsilon = 1e-6;
    // A quantity within 1e-6 of what is left counts as all of it, and a zero sold quantity would
    // divide by zero, so both refund the rest.
    if (quantity >= quantityLeft - QuantityEpsilon || sold <= QuantityEpsilon)
        return RoundMoney(paidLeft);
    return std::min(RoundMoney(paidLeft), RoundMoney(paid * quantity / sold));
}

} // namespace qiantai

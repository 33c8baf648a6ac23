/*
 * Per-line amounts and sums over sale lines. The sums add the stored values without rounding, and
 * an empty list gives 0.
 */
#include "sale/linesums.h"

#include "base/money.h"

namespace qiantai {

double LineAmount(const TSaleRecord& line)
{
    return line.NetAmount + line.TaxAmount;
}

double ListAmount(const TSaleRecord& line)
{
    return RoundMoney(line.ListPrice * line.Quantity);
}

double DiscountBasis(const TSaleRecords& lines)
{
    double basis = 0;
    for (const TSaleRecord& line : lines)
        basis += line.LimitedOffer == 1 ? LineAmount(line) : ListAmount(line);
    return basis;
}

double ManualDiscountTotal(const TSaleRecords& lines)
{
    double total = 0;
    for (const TSaleRecord& line : lines)
        total += line.ManualDiscount;
    return total;
}

} // namespace qiantai

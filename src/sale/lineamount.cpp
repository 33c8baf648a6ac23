/*
 * Maps the xsfkz parameter to a rounding mode and applies it either to each line amount or to the
 * document total. Also splits tax-included amounts into net and tax, and gives a line's floor
 * totals.
 */
#include "sale/lineamount.h"

#include "base/money.h"
#include "base/numbers.h"

namespace qiantai {

RoundingMode RoundingModeOf(int xsfkz)
{
    switch (xsfkz) {
    case 1:
        return RoundingMode::RoundEachLine;
    case 2:
        return RoundingMode::RoundTotal;
    case 3:
        return RoundingMode::CutEachLine;
    case 4:
        return RoundingMode::CutTotal;
    default:
        return RoundingMode::None;
    }
}

double RoundLineAmount(double amount, int xsfkz)
{
    switch (RoundingModeOf(xsfkz)) {
    case RoundingMode::RoundEachLine:
        return RoundDecimals(1, amount);
    case RoundingMode::CutEachLine:
        return TruncDecimals(1, amount);
    default:
        return amount;
    }
}

bool RoundsEachLine(int xsfkz)
{
    const RoundingMode mode = RoundingModeOf(xsfkz);
    return mode == RoundingMode::RoundEachLine || mode == RoundingMode::CutEachLine;
}

double DocumentRoundingDifference(int xsfkz, double total)
{
    switch (RoundingModeOf(xsfkz)) {
    case RoundingMode::RoundTotal:
        // With total 12.36, mode 2 rounds to 12.4 and gives -0.04, while mode 4 cuts to 12.3 and
        // gives 0.06.
        return RoundMoney(total - RoundDecimals(1, total));
    case RoundingMode::CutTotal:
        return RoundMoney(total - TruncDecimals(1, total));
    default:
        return 0;
    }
}

double NetOfTax(double amount, double taxRate)
{
    return RoundMoney(amount / (1 + taxRate / 100));
}

void SetLineAmount(TSaleRecord& line, double amount)
{
    line.NetAmount = NetOfTax(amount, line.TaxRate);
    // Tax is the difference rather than a separately rounded value, so net plus tax gives back
    // amount. For example, 11.30 at 13% gives net 10.00 and tax 1.30.
    line.TaxAmount = amount - line.NetAmount;
}

double MinimumTotal(const TSaleRecord& line)
{
    return line.LowestPrice * line.Quantity;
}

double CostTotal(const TSaleRecord& line)
{
    return line.LastPurchasePrice * line.Quantity * (1 + line.TaxRate / 100);
}

} // namespace qiantai

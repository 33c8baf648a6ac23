// Pricing: the store's rounding modes, a line's net/tax split and the price
// floors a discounted line keeps. No widget; the screens' rules call these.
#pragma once

#include "sale/saleitems.h"

namespace qiantai {

// The store's rounding mode, the system parameter xsfkz: to 0.1 on each line
// or on the document total, rounded or cut.
enum class RoundingMode {
    None,
    RoundEachLine, // xsfkz 1
    RoundTotal,    // xsfkz 2
    CutEachLine,   // xsfkz 3
    CutTotal,      // xsfkz 4
};

// The mode of xsfkz; None for any other value.
RoundingMode RoundingModeOf(int xsfkz);

// A line amount (already at two decimals) after the store's rounding mode
// Xsfkz: 1 rounds it to 0.1, 3 cuts it to 0.1; any other mode leaves it
// (modes 2 and 4 act on the document total instead).
double RoundLineAmount(double amount, int xsfkz);

// Whether the rounding mode Xsfkz acts on each line (1 and 3).
bool RoundsEachLine(int xsfkz);

// What rounding mode `xsfkz` takes off `total`: the difference to the total
// rounded (mode 2) or cut (mode 4) to 0.1, rounded to two decimals; 0 for
// every other mode.
double DocumentRoundingDifference(int xsfkz, double total);

// The part of `amount` (tax included) without tax rate `taxRate` (percent),
// rounded to two decimals; the tax is the rest.
double NetOfTax(double amount, double taxRate);

// Makes `amount` the line amount: NetAmount is the amount without the line's
// tax rate, rounded to two decimals, and TaxAmount the rest.
void SetLineAmount(TSaleRecord& line, double amount);

// The price floors of a line. LowestPrice x Quantity, not rounded.
double MinimumTotal(const TSaleRecord& line);
// LastPurchasePrice x Quantity x (1 + TaxRate / 100), not rounded: the
// purchase price is without tax, the sale amounts with it.
double CostTotal(const TSaleRecord& line);

} // namespace qiantai

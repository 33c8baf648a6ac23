// What a return refunds for a line of a sale: the till shows it and the
// store host books it, by the same rule.
#pragma once

namespace qiantai {

// A return of `quantity` of a line that was sold `sold` for `paid` (with
// its share of a discount on the whole sale), of which `quantityLeft` and
// `paidLeft` are not yet returned: the rest of what was paid when it takes
// all that is left, else the quantity at the price paid per unit, rounded
// to the fen and never more than is left.
double LineRefund(double paid, double sold, double paidLeft, double quantityLeft, double quantity);

} // namespace qiantai

// Rounding of the document total when checkout is entered.
#pragma once

#include "sale/lineamount.h" // DocumentRoundingDifference

namespace qiantai {

struct SaleSession;

// Sets DocTotalQty and DocTotalAmount from the lines and takes the rounding
// difference d off the total, booking it on the last line: its amount
// excluding tax falls by c = d / (1 + tax rate) rounded, its tax by d - c and
// its automatic discount rises by d. Returns d (0 without lines).
double ApplyDocumentRounding(SaleSession& s);

} // namespace qiantai

// Where the sales screen asks for the serials of tracked lines: when the
// quantity of such a line is confirmed, and before checkout.
#pragma once

#include "screens/sales/itementry.h"

namespace qiantai {

struct SaleSession;

// The quantity cell of grid row `row` was left and its line's quantity was
// `quantityBefore`. A tracked line whose quantity changed drops its serials;
// one without a serial per unit asks for them when its quantity changed or
// was `confirmed` with Enter (moving off it otherwise leaves that to the
// check before checkout). False when they could not be
// taken (the cashier went back with Esc, or the quantity is no whole number
// of units, which is said): the cursor stays on the quantity.
bool ConfirmLineSerials(SaleSession& session, EntryPrompts& prompts, int row, double quantityBefore,
                        bool confirmed);

// Before checkout: the grid row of the first line without its serials, after
// saying so; 0 when every line may go to checkout.
int RowMissingSerials(SaleSession& session, EntryPrompts& prompts);

} // namespace qiantai

// The cashier's shift on the sales screen: the opening float when the
// screen opens without an open shift, and the F10 entries 存取款 (pay-in or
// pay-out), 交班 (counted close and Z report) and 中班报表 (X report).
// Nothing of it runs with [Shift] Enabled=0.
#pragma once

class QWidget;

namespace qiantai {

struct SaleSession;

// Makes the F10 entries run their tools.
void RegisterShiftTools();

// With the shift on: continues the cashier's open shift at this till, or
// asks for the opening float and opens one; then adds the shift's F10
// entries. False when the cashier cancelled or the host refused (told):
// the screen does not open. Always true with the shift off.
bool StartShift(SaleSession& s, QWidget* owner);

// True once after the session's shift was closed: the sales screen closes.
bool TakeShiftClosed(const SaleSession& s);

} // namespace qiantai

// The cash drawer of this station: on the receipt printer, as [Drawer] of
// the station INI configures it.
#pragma once

#include <memory>

namespace qiantai {

class CashDrawer;

// None with [Drawer] Kick=0. With `receiptPrinterOpen` false (receipts go to
// templates) the drawer hangs on the station printer only when [Printer]
// names one, and each pulse opens it for as long as the pulse takes.
std::shared_ptr<CashDrawer> CreateStationDrawer(bool receiptPrinterOpen);

} // namespace qiantai

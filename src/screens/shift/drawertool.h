// F10 "开钱箱": the cash drawer opened outside a sale, by a cashier with the
// drawer right or with a supervisor's authorization, and logged as 无销售.
#pragma once

#include <QString>

class QWidget;

namespace qiantai {

class HostService;
struct SaleSession;

// Why the drawer may not be opened now; empty when it may: the station has
// a drawer and the document has no lines.
QString NoSaleRefusal(const SaleSession& s);

// Makes the F10 entry run OpenDrawerWithoutSale.
void RegisterDrawerTool();

// Opens the drawer outside a sale: the cashier's own right "9921", else a
// supervisor's authorization; every refusal or failure shown to the cashier.
void OpenDrawerWithoutSale(SaleSession& s, QWidget* owner);

} // namespace qiantai

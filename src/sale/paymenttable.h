// The fixed payment-method table and the system tools entries.
#pragma once

#include "sale/saleitems.h"

#include <QString>

namespace qiantai {

struct SaleSession;

// Fills PaymentMethods with "0001".."0007" in picker order. The credit card
// ("0004") is kind 5 (card terminal) when Xyklx is not "0", else kind 1.
void BuildPaymentMethods(SaleSession& s);

// The form name of the tool that reprints the last receipt.
extern const char* const ReprintReceiptTool; // "ReprintReceipt"
// The form name of the tool that takes goods back against a sale.
extern const char* const ReturnGoodsTool; // "ReturnGoods"
// The form name of the tool that opens the cash drawer outside a sale.
extern const char* const OpenDrawerTool; // "OpenDrawer"

// Fills SystemTools with the entries of the system tools menu: the member
// card identification, the balance query, the receipt reprint, returns and
// the cash drawer.
void BuildSystemTools(SaleSession& s);

// The form names of the shift's tools: pay-in and pay-out, the close and
// the X report.
extern const char* const CashMovementTool; // "CashMovement"
extern const char* const CloseShiftTool;   // "CloseShift"
extern const char* const ShiftReportTool;  // "ShiftReport"

// Adds the shift's entries after the drawer's ("006" 存取款, "007" 交班,
// "008" 中班报表), once; for a station with [Shift] Enabled=1.
void AddShiftTools(SaleSession& s);

// First method whose Code equals `code` exactly; nullptr when none.
const TPayment* FindPaymentMethod(const TAllPayment& methods, const QString& code);

// SaleTypeNo of the method `code`; 0 for an unknown code.
qint32 PaymentTypeNo(const TAllPayment& methods, const QString& code);

} // namespace qiantai

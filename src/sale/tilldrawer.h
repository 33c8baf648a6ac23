// The till's cash drawer as the sale sees it: why it opens and whether a
// recorded document took cash. The station supplies the drawer itself.
#pragma once

#include <QList>
#include <QString>

namespace qiantai {

class PosPrinter;
struct ReturnRefund;
class SaleDocument;

// Why the drawer opened; stored with each opening.
enum class DrawerReason {
    Sale,         // a sale that took cash, with its number
    Refund,       // a refund paid in cash, with its number
    NoSale,       // asked for outside a sale, with a supervisor or the right
    CashMovement, // a pay-in or pay-out of the shift
};

// The text stored for `reason`: "销售", "退货", "无销售", "存取款".
QString DrawerReasonText(DrawerReason reason);

// The cash the document took and kept: its cash entries less the suspension
// entry of a suspended document (that cash comes with its collection).
double CashTaken(const SaleDocument& d);

// Whether recording the document opens the drawer: it took cash.
bool DocumentOpensDrawer(const SaleDocument& d);

// Whether recording a return with these refunds opens the drawer: it pays
// cash out.
bool RefundOpensDrawer(const QList<ReturnRefund>& refunds);

// The drawer on the station's receipt printer. Empty answer: the pulse went
// out; otherwise why it did not.
class CashDrawer {
public:
    virtual ~CashDrawer() = default;
    // `receiptPrinter` is the session's open printer, or null when receipts
    // go to templates.
    virtual QString Pulse(PosPrinter* receiptPrinter) = 0;
};

} // namespace qiantai

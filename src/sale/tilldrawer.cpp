/*
 * Decides whether the till drawer opens after a sale or refund and supplies the stored text for
 * each opening reason.
 */
#include "sale/tilldrawer.h"

#include "base/money.h"
#include "sale/returndraft.h"
#include "sale/salesession.h"

namespace qiantai {

QString DrawerReasonText(DrawerReason reason)
{
    switch (reason) {
    case DrawerReason::Sale:
        return QStringLiteral("销售");
    case DrawerReason::Refund:
        return QStringLiteral("退货");
    case DrawerReason::NoSale:
        return QStringLiteral("无销售");
    case DrawerReason::CashMovement:
        break;
    }
    // CashMovement, and any value outside the listed cases, get the pay-in/pay-out text.
    return QStringLiteral("存取款");
}

double CashTaken(const SaleDocument& d)
{
    double cash = 0;
    int last = -1;
    for (int i = 0; i < d.PaymentEntries.Count(); ++i)
        if (d.PaymentEntries[i].Kind == paykind::Cash) {
            cash += d.PaymentEntries[i].Amount;
            last = i;
        }
    // For a suspended document, only the last cash entry is removed. For example, cash entries 50
    // and 30 give 50.
    if (d.SuspendFlag == 1 && last >= 0)
        cash -= d.PaymentEntries[last].Amount;
    return RoundMoney(cash);
}

bool DocumentOpensDrawer(const SaleDocument& d)
{
    // The half-cent threshold keeps rounding residue from opening the drawer.
    return CashTaken(d) > 0.005;
}

bool RefundOpensDrawer(const QList<ReturnRefund>& refunds)
{
    double cash = 0;
    for (const ReturnRefund& r : refunds)
        if (r.type == paytype::Cash)
            cash += r.amount;
    // Refund cash is summed and rounded before the same half-cent test.
    return RoundMoney(cash) > 0.005;
}

} // namespace qiantai

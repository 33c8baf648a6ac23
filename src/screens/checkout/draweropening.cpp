/*
 * Pulses the station's cash drawer, passing the receipt printer, and logs the opening with the
 * host only when the pulse succeeded. Both outcomes are also written to the drawer log category.
 * Failures come back as text for the cashier rather than as a flag.
 */
#include "screens/checkout/draweropening.h"

#include "base/logcategories.h"
#include "hostcalls/hostservice.h"
#include "sale/salesession.h"

namespace qiantai {

QString OpenCashDrawer(SaleSession& s, HostService& host, DrawerReason reason, const QString& document,
                       const QString& authorizedBy)
{
    // A station without a drawer is not an error: the answer is empty and nothing is logged.
    if (!s.Drawer)
        return {};
    const QString why = DrawerReasonText(reason);
    const QString failure = s.Drawer->Pulse(s.PosPrinter.get());
    if (!failure.isEmpty()) {
        qCWarning(lcDrawer).noquote() << "drawer not opened for" << why << document << ":" << failure;
        return failure;
    }
    qCInfo(lcDrawer).noquote() << "drawer opened for" << why << document << "cashier" << s.Syybm
                               << (authorizedBy.isEmpty() ? QString() : QStringLiteral("by ") + authorizedBy);
    if (host.LogDrawerOpening({s.Syybm, why, document, authorizedBy}))
        return {};
    // The drawer is already open at this point, so a host that does not log it gives a message
    // that says both things, with the host's error lines joined one per line.
    const QString text = host.lastError().toStringList().join(QLatin1Char('\n'));
    qCWarning(lcDrawer).noquote() << "drawer opening not logged:" << text;
    return QStringLiteral("钱箱已打开，但开钱箱记录未能保存：") + text;
}

} // namespace qiantai

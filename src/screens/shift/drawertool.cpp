/*
 * Opens the cash drawer outside a sale. It first refuses when the station has no drawer or the
 * document has lines, then needs either the cashier's own drawer right or a supervisor's
 * authorization. The drawer is then opened with the NoSale reason, and grantedBy stays empty when
 * the cashier's own right was enough.
 */
#include "screens/shift/drawertool.h"

#include "hostcalls/hostservice.h"
#include "sale/paymenttable.h"
#include "sale/salesession.h"
#include "screens/cards/systools.h"
#include "screens/checkout/draweropening.h"
#include "screens/discount/frmgrant.h"
#include "screens/discount/frmzkszrules.h"
#include "screens/lookups/showhostmessage.h"

namespace qiantai {

namespace {

const QString Caption = QStringLiteral("开钱箱");

void Tell(const QVariant& text, QWidget* owner)
{
    ShowHostMessage(text, Caption, QString(), InfoKind::Statement, owner);
}

} // namespace

QString NoSaleRefusal(const SaleSession& s)
{
    if (!s.Drawer)
        return QStringLiteral("本机没有设置钱箱！");
    if (s.SaleLines().Count() > 0)
        return QStringLiteral("单据中已有商品，请在销售之外开钱箱！");
    return {};
}

void RegisterDrawerTool()
{
    RegisterToolAction(QString::fromLatin1(OpenDrawerTool),
                       [](SaleSession& session, QWidget* owner) { OpenDrawerWithoutSale(session, owner); });
}

void OpenDrawerWithoutSale(SaleSession& s, QWidget* owner)
{
    if (const QString refusal = NoSaleRefusal(s); !refusal.isEmpty()) {
        Tell(refusal, owner);
        return;
    }
    HostService host(s.HostObject.get());
    QString grantedBy;
    // A plain refusal falls through to supervisor authorization, while a host call that raised
    // shows the host's error and stops.
    if (!host.CheckPermission(s.Syybm, RightOpenDrawer)) {
        if (host.lastStatus() == HostCallStatus::Raised) {
            Tell(host.lastError(), owner);
            return;
        }
        if (!AuthorizeRight(owner, s.HostObject.get(), RightOpenDrawer, &grantedBy))
            return;
    }
    // An empty text from OpenCashDrawer means success. Any other text is shown as the failure.
    if (const QString failure = OpenCashDrawer(s, host, DrawerReason::NoSale, QString(), grantedBy);
        !failure.isEmpty())
        Tell(failure, owner);
}

} // namespace qiantai

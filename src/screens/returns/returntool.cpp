/*
 * Starts a goods return from the system tools menu. It checks the document is empty, gets a return
 * number and the return right, asks for the original sale number, loads the draft from the host
 * and runs TfrmReturn modally. The store's coupons-as-cash setting is read from tbSysmsg at that
 * point and handed to the screen.
 */
#include "screens/returns/returntool.h"

#include "hostcalls/hostmessage.h"
#include "hostcalls/hostservice.h"
#include "sale/paymenttable.h"
#include "sale/returndraft.h"
#include "sale/salesession.h"
#include "screens/cards/systools.h"
#include "screens/discount/frmgrant.h"
#include "screens/discount/frmgrantrules.h"
#include "screens/lookups/inputquery.h"
#include "screens/lookups/showhostmessage.h"
#include "screens/returns/frmreturn.h"

namespace qiantai {

namespace {

const QString Caption = QStringLiteral("退货");

void Tell(const QVariant& text, QWidget* owner)
{
    ShowHostMessage(text, Caption, QString(), InfoKind::Statement, owner);
}

// Whether the store pays the coupons' and certificates' part out in cash.
bool CouponsAsCash(HostService& host)
{
    DataPacket rows;
    // True only when the query succeeds, returns a row, and its first value, trimmed, is "1". A
    // failed query or a missing row gives false.
    return host.OpenQuery(QStringLiteral("Select f_Csz From tbSysmsg Where f_Csmc = '%1'")
                              .arg(QLatin1String(contract::ReturnCouponsAsCashKey)),
                          rows) &&
           rows.rowCount() > 0 && rows.value(0, 0).toString().trimmed() == QLatin1String("1");
}

} // namespace

Result<ReturnDraft> LoadReturnDraft(HostService& host, const QString& typed)
{
    contract::LoadReturnOriginal::Answer answer;
    if (!host.LoadReturnOriginal(typed.trimmed(), answer))
        return Failure{HostMessageText(host.lastError())};
    return ReturnDraft::FromOriginal(answer);
}

void StartReturn(SaleSession& s, QWidget* owner)
{
    if (s.SaleLines().Count() > 0) {
        Tell(QStringLiteral("已经有销售数据，不能退货！"), owner);
        return;
    }
    HostService host(s.HostObject.get());
    // The number first: a supervisor's grant is noted against it.
    QString number;
    if (!host.AllocateReturnNumber(s.Syybm, s.Syymc, s.Gzbm, number)) {
        Tell(host.lastError(), owner);
        return;
    }
    // The cashier's own right is checked first. A supervisor is asked only without it, and a
    // refused grant ends the return.
    if (!host.CheckPermission(s.Syybm, RightReturnGoods) &&
        !AuthorizeRight(owner, s.HostObject.get(), RightReturnGoods))
        return;
    QString original;
    // Cancelling the input ends the return with nothing loaded.
    if (!InputTextQuery(Caption, QStringLiteral("原销售单号"), original, QChar(), owner))
        return;
    Result<ReturnDraft> draft = LoadReturnDraft(host, original);
    if (!draft) {
        Tell(draft.error(), owner);
        return;
    }
    // The screen runs modally on the stack; its result is not used here.
    TfrmReturn screen(owner, s, std::move(draft).value(), number, CouponsAsCash(host));
    screen.centreOnScreen();
    screen.exec();
}

void RegisterReturnTool()
{
    RegisterToolAction(QString::fromLatin1(ReturnGoodsTool),
                       [](SaleSession& session, QWidget* owner) { StartReturn(session, owner); });
}

} // namespace qiantai

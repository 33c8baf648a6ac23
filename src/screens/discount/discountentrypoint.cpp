/*
 * Opens the F3 manual discount: a mode picker, then the discount dialog on the session's sale
 * lines. The dialog gets a DiscountAuthority built here that first asks the host whether the
 * cashier holds a right and, failing that, shows the supervisor authorization. ShowDiscountMessage
 * is the refusal box that both discount dialogs use.
 */
#include "screens/discount/discountentrypoint.h"

#include "hostcalls/hostservice.h"
#include "sale/salesession.h"
#include "screens/discount/frmgrant.h"
#include "screens/discount/frmsgzk.h"
#include "screens/discount/frmzksz.h"
#include "screens/lookups/showhostmessage.h"

#include <QVariant>

namespace qiantai {

namespace {

// The cashier's own rights first, then a supervisor at the till.
DiscountAuthority SessionAuthority(const SaleSession& s, QWidget* owner)
{
    DiscountAuthority authority;
    // Each check builds a HostService over the session's host object. The session is captured by
    // reference, so it must outlive the dialog, which ends inside OpenDiscountEntry.
    authority.cashierHolds = [&s](const QString& right) {
        HostService host(s.HostObject.get());
        return host.CheckPermission(s.Syybm, right);
    };
    authority.authorize = [&s, owner](const QString& right) {
        return AuthorizeRight(owner, s.HostObject.get(), right);
    };
    return authority;
}

} // namespace

bool OpenDiscountEntry(SaleSession& s, QWidget* owner, int currentRow)
{
    QWidget* const parent = owner ? owner : s.OwnerWindow;

    // This is only a default; it is replaced when the picker is accepted.
    DiscountMode mode = DiscountMode::LineRate;
    {
        TfrmSgzk picker(parent, currentRow, s.SaleLines());
        picker.centreOnScreen();
        if (picker.exec() != QDialog::Accepted)
            return false;
        mode = picker.mode();
    }
    const double totalQty = s.DocTotalQty();
    SaleDocument::LineEdit edit(s);
    // The dialog writes into edit.Lines(), and edit lives until this function returns.
    TfrmZksz dialog(parent, mode, currentRow, edit.Lines(), SessionAuthority(s, parent), totalQty,
                    s.Rounding);
    dialog.centreOnScreen();
    return dialog.exec() == QDialog::Accepted;
}

void ShowDiscountMessage(const QString& message, QWidget* parent)
{
    ShowHostMessage(QVariant(message), QStringLiteral("错误提示"), QString(), InfoKind::Statement, parent);
}

} // namespace qiantai

/*
 * Opens each card payment screen modally, backed by a station environment built for that one call.
 * On acceptance it copies the entered amount and card back to the caller's out parameters.
 */
#include "screens/cards/cardpayments.h"

#include "screens/cards/cardscreencontext.h"
#include "screens/cards/frmflzzf.h"
#include "screens/cards/frmxykzf.h"

namespace qiantai {

bool PayByBankCard(SaleSession& session, QWidget* owner, const TPayment& m, double remaining, double& amount)
{
    // The environment owns the host, card services and terminal that the context points to, so the
    // screen must not outlive this call.
    CardScreenEnvironment environment(session, owner);
    TFrmXykzf screen(owner, environment.context());
    screen.Payment = m;
    screen.Remaining = remaining;
    // Out parameters are written only when the screen returns 1; otherwise they keep the caller's
    // values.
    if (screen.exec() != 1)
        return false;
    amount = screen.EnteredAmount;
    return true;
}

bool PayByMemberCard(SaleSession& session, QWidget* owner, const TPayment& m, double remaining,
                     const MemberCardAmountEntry& amountEntry, TCardInfo& card, double& amount)
{
    CardScreenEnvironment environment(session, owner);
    TFrmHykzf screen(owner, environment.context(), amountEntry);
    screen.Payment = m;
    screen.Remaining = remaining;
    if (screen.exec() != 1)
        return false;
    card = screen.Card;
    amount = screen.EnteredAmount;
    return true;
}

void PayByWelfareCertificate(SaleSession& session, QWidget* owner, const TPayment& m, double remaining)
{
    CardScreenEnvironment environment(session, owner);
    TFrmFlzzf screen(owner, environment.context());
    screen.Payment = m;
    screen.Remaining = remaining;
    // The result is ignored because this screen books its own entries.
    screen.exec();
}

} // namespace qiantai

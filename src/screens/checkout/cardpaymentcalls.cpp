/*
 * Bridges the settlement screen's payment loop to the card payment screens. The member card path
 * injects the checkout's amount entry, placed against the card screen. Card results are copied
 * into the caller's MemberCardPayment. After a failed recording, card charges made for the
 * document can be reversed before leaving checkout.
 */
#include "screens/checkout/cardpaymentcalls.h"

#include "sale/cardinfo.h"
#include "sale/saleitems.h"
#include "sale/salesession.h"
#include "screens/cards/cardcharges.h"
#include "screens/cards/cardpayments.h"
#include "screens/cards/cardscreencontext.h"
#include "screens/checkout/frmfkje.h"
#include "screens/lookups/showhostmessage.h"

namespace qiantai {

namespace {

// The amount entry at the member card screen's left edge, bottom edges level.
bool MemberCardAmount(const SaleSession& session, QWidget* owner, const QRect& anchor, const TPayment& m,
                      double remaining, double cardBalance, double& amount)
{
    TfrmFkje entry(owner, session);
    entry.Payment = m;
    entry.Remaining = remaining;
    entry.CardBalanceShown = cardBalance;
    entry.adjustSize();
    // QRect::bottom is top+height-1, so +1 levels the bottoms. For example, an anchor at top 100
    // with height 200 has bottom 299; an entry of height 150 then sits at y 150 and ends at 299.
    entry.move(anchor.left(), anchor.bottom() - entry.frameGeometry().height() + 1);
    if (entry.exec() != QDialog::Accepted)
        return false;
    amount = entry.EnteredAmount;
    return true;
}

} // namespace

void OpenWelfarePayment(SaleSession& session, QWidget* settlement, const TPayment& m, double remaining)
{
    PayByWelfareCertificate(session, settlement, m, remaining);
}

bool OpenMemberCardPayment(SaleSession& session, QWidget* settlement, const TPayment& m, double remaining,
                           MemberCardPayment& payment)
{
    TCardInfo card;
    double amount = 0;
    // The lambda holds `session` by reference, which is valid because PayByMemberCard uses it only
    // during this call.
    const MemberCardAmountEntry amountEntry = [&session](QWidget* owner, const QRect& anchor,
                                                         const TPayment& p, double left, double cardBalance,
                                                         double& entered) {
        return MemberCardAmount(session, owner, anchor, p, left, cardBalance, entered);
    };
    if (!PayByMemberCard(session, settlement, m, remaining, amountEntry, card, amount))
        return false;
    // The balance is the card's balance before the charge; the caller derives the remaining
    // balance from it.
    payment.CardNo = card.CardNo;
    payment.MemberAccount = card.MemberAccount;
    payment.Balance = card.Balance;
    payment.Amount = amount;
    return true;
}

bool OpenBankCardPayment(SaleSession& session, QWidget* settlement, const TPayment& m, double remaining,
                         double& amount)
{
    return PayByBankCard(session, settlement, m, remaining, amount);
}

bool ReverseCardChargesToLeave(SaleSession& s, QWidget* settlement)
{
    // Any bank card entry blocks leaving here, because the terminal's charge is not reversed by
    // this code.
    for (const TPayDetail& e : s.PaymentEntries)
        if (e.Kind == paykind::BankCard)
            return false;
    // Charges are found by the document number, Djh.
    const QList<CardCharge> charges = MadeCardCharges().OfDocument(s.Djh);
    if (charges.isEmpty())
        return false;
    // Only an answer of 1 (yes) goes on to the reversals.
    if (ShowHostMessage(ReversalQuestion(charges), QStringLiteral("提  示"), QString(), InfoKind::Question,
                        settlement) != 1)
        return false;
    CardScreenEnvironment environment(s, settlement);
    for (const CardCharge& c : charges)
        if (!environment.context().cards->ReverseCharge(c))
            return false;
    return true;
}

} // namespace qiantai

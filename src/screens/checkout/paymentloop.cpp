/*
 * RunPaymentLoop wraps the session in a PaymentBook and asks the picker for a method. It refuses
 * the method when offline rules forbid its kind; otherwise it passes the method to TakeOnePayment,
 * which opens the screen of that kind and books whatever the screen answers. After each booking
 * the totals are shown. The loop ends when the picker is cancelled or once Covered holds.
 */
#include "screens/checkout/paymentloop.h"

#include "sale/salesession.h"
#include "screens/checkout/offlinerules.h"

namespace qiantai {

namespace {

// Opens the screen of the method's kind and books its answer; true when
// something may have been booked.
bool TakeOnePayment(PaymentBook& book, PaymentScreens& screens, const TPayment& m)
{
    // Taken before the screen opens, so each screen is offered the amount outstanding before its
    // own payment.
    const double remaining = book.Remaining();
    switch (m.Kind) {
    case paykind::Cash:
    case paykind::Simple: {
        double amount = 0;
        if (!screens.TakeAmount(m, remaining, amount))
            return false;
        book.BookAmountEntry(m, amount);
        return true;
    }
    case paykind::MemberCard: {
        MemberCardPayment payment;
        if (!screens.TakeMemberCard(m, remaining, payment))
            return false;
        book.BookMemberCard(m, payment);
        return true;
    }
    case paykind::CustomerAccount: {
        QString customer;
        double amount = 0;
        if (!screens.TakeCustomerAccount(m, remaining, customer, amount))
            return false;
        book.BookCustomerAccount(m, customer, amount);
        return true;
    }
    case paykind::Welfare:
        // Counts as booked whatever the outcome, because the certificate screen books its own
        // entries.
        screens.TakeWelfareCertificates(m, remaining);
        return true;
    case paykind::BankCard: {
        double amount = 0;
        if (!screens.TakeBankCard(m, remaining, amount))
            return false;
        book.BookBankCard(m, amount);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void RunPaymentLoop(SaleSession& s, PaymentScreens& screens)
{
    PaymentBook book(s);
    for (;;) {
        const int index = screens.PickMethod();
        // Any index outside the table ends the loop, including -1 from a cancelled picker.
        if (index < 0 || index >= s.PaymentMethods.Count())
            return;
        const TPayment m = s.PaymentMethods.Item(index);
        if (const QString refusal = OfflinePaymentRefusal(s.Offline, m.Kind); !refusal.isEmpty()) {
            screens.ShowRefusal(refusal);
            continue;
        }
        // A cancelled screen or an unknown kind shows no totals and opens the picker again.
        if (!TakeOnePayment(book, screens, m))
            continue;
        screens.ShowPaymentTotals(m.Code);
        if (book.Covered())
            return;
    }
}

} // namespace qiantai

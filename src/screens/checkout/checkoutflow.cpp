/*
 * Runs checkout entry for the current document: rounding, then the amount due (full total or a
 * deposit), the customer info, the pole display total, and finally settlement.
 */
#include "screens/checkout/checkoutflow.h"

#include "sale/poledisplay.h"
#include "sale/salesession.h"

namespace qiantai {

bool RunCheckoutEntry(SaleSession& s, CheckoutEntryScreens& screens)
{
    if (s.SaleLines().IsEmpty())
        return false;
    // A nonzero rounding result changed the lines, so the last line is shown again.
    if (s.ApplyRounding(s.Rounding) != 0)
        screens.ShowLastLine();

    if (s.Xsfs == 0) {
        s.AmountDue = s.DocTotalAmount();
    } else {
        double deposit = 0;
        // Any sale mode other than 0 takes a deposit instead of the full total. Fqedj "0" makes
        // the deposit read-only, and cancelling leaves checkout.
        if (!screens.TakeDeposit(s.DocTotalAmount(), s.Fqedj == QLatin1String("0"), deposit))
            return false;
        s.DepositAmount = deposit;
        s.AmountDue = deposit;
    }

    QString khxx = s.Khxx;
    if (screens.EditCustomerInfo(khxx))
        s.Khxx = khxx;

    ShowOnPole(s.Display.get(), TotalScreen(s, s.Display && s.Display->Chinese()));
    return screens.RunSettlement();
}

} // namespace qiantai

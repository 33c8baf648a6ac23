/*
 * Connects checkout entry to real dialogs. CheckoutDialogs answers the CheckoutEntryScreens
 * callbacks with the deposit dialog, the customer information box and the settlement screen.
 * EnterCheckout passes it, with the session, to RunCheckoutEntry, which decides when each callback
 * is called. The dialogs borrow the session and the owner widget for this one entry only.
 */
#include "screens/checkout/entercheckout.h"

#include "sale/salesession.h"
#include "screens/checkout/checkoutflow.h"
#include "screens/checkout/checkoutservices.h"
#include "screens/checkout/frmdjzf.h"
#include "screens/checkout/frmfkjs.h"

#include <QGuiApplication>
#include <QScreen>

namespace qiantai {

namespace {

class CheckoutDialogs : public CheckoutEntryScreens {
public:
    CheckoutDialogs(SaleSession& session, QWidget* owner, const std::function<void()>& showLastLine)
        : session_(session), owner_(owner), showLastLine_(showLastLine)
    {
    }

    // The callback may be empty (the default argument of EnterCheckout), so it is checked before
    // it is called.
    void ShowLastLine() override
    {
        if (showLastLine_)
            showLastLine_();
    }

    bool TakeDeposit(double docTotal, bool readOnly, double& deposit) override
    {
        TfrmDjzf dialog(docTotal, owner_);
        dialog.SetAmountReadOnly(readOnly);
        CentreOnScreen(&dialog);
        dialog.exec();
        // Only outcome 1 counts as a confirmed deposit; in every other case `deposit` is left as
        // it was.
        if (dialog.Outcome() != 1)
            return false;
        deposit = dialog.DepositAmount;
        return true;
    }

    bool EditCustomerInfo(QString& khxx) override { return EditCustomerInfoText(khxx, owner_); }

    bool RunSettlement() override
    {
        TfrmFkjs settlement(owner_, session_);
        PlaceSettlement(settlement);
        return settlement.exec() == QDialog::Accepted;
    }

private:
    // Vertically centred, its left edge at half the screen width minus three
    // fifths of its width.
    static void PlaceSettlement(QWidget& w)
    {
        // Falls back to the primary screen when the widget has no screen yet; with no screen at
        // all, the position is left as it is.
        QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->geometry();
        // With integer division, a 1920x1080 screen at 0,0 and a 270x303 window give x = 960 - 162
        // = 798 and y = (1080 - 303) / 2 = 388.
        w.move(area.x() + area.width() / 2 - 3 * w.width() / 5, area.y() + (area.height() - w.height()) / 2);
    }

    SaleSession& session_;
    QWidget* owner_;
    std::function<void()> showLastLine_;
};

} // namespace

bool EnterCheckout(SaleSession& session, QWidget* owner, const std::function<void()>& showLastLine)
{
    CheckoutDialogs dialogs(session, owner, showLastLine);
    return RunCheckoutEntry(session, dialogs);
}

} // namespace qiantai

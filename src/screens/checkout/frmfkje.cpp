/*
 * Amount entry for one payment. The caller fills Payment, Remaining and, for member cards,
 * CardBalanceShown before exec. Each show sets the caption and the balance line and clears the
 * field. Enter passes the typed text to DecidePaymentAmount, and only an accepted decision sets
 * EnteredAmount and closes the dialog; a refused one shows its message and keeps the dialog open.
 */
#include "screens/checkout/frmfkje.h"

#include "base/numbertext.h"
#include "controls/inputfilter.h"
#include "sale/salesession.h"
#include "screens/checkout/checkoutservices.h"
#include "screens/checkout/frmfkjerules.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace qiantai {

TfrmFkje::TfrmFkje(QWidget* parent, const SaleSession& session) : TCheckoutDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("frmFkje"));
    setFixedSize(225, 129);
    caption_ = PlaceLabel(this, QStringLiteral("输入付款金额"), 10, 8);
    caption_->setFont(CheckoutFont(10, true));
    PlaceLabel(this, QStringLiteral("金额:"), 10, 44);
    amount_ = new QLineEdit(this);
    amount_->setAlignment(Qt::AlignRight);
    amount_->setGeometry(56, 40, 155, 24);
    RestrictInput(amount_, IsNumberChar);
    RouteKeys(amount_);
    balance_ = PlaceLabel(this, QStringLiteral("会员卡余额:"), 10, 74);
    // The balance line starts hidden and showEvent shows it only for member card payments; no code
    // here hides it again.
    balance_->hide();
    PlaceLabel(this, QStringLiteral("【Enter】确定 【Esc】取消"), 10, 104);
}

QString TfrmFkje::Caption() const
{
    return caption_->text();
}

bool TfrmFkje::BalanceShown() const
{
    return !balance_->isHidden();
}

QString TfrmFkje::BalanceText() const
{
    return balance_->text();
}

void TfrmFkje::showEvent(QShowEvent* event)
{
    caption_->setText(AmountEntryCaption(Payment));
    caption_->adjustSize();
    if (Payment.Kind == paykind::MemberCard) {
        balance_->setText(QStringLiteral("会员卡余额:") + MoneyText(CardBalanceShown));
        balance_->adjustSize();
        balance_->show();
    }
    // The field is cleared on every show, so the dialog never opens with an earlier amount in it.
    amount_->clear();
    amount_->setFocus();
    TCheckoutDialog::showEvent(event);
}

void TfrmFkje::Confirm()
{
    const AmountDecision d =
        DecidePaymentAmount(session_, Payment, Remaining, CardBalanceShown, amount_->text());
    if (!d.accepted) {
        ShowCheckoutMessage(d.message, QString(), this);
        // The decision chooses whether the wrong text is wiped; either way focus goes back to the
        // field and the dialog stays open for another try.
        if (d.clearField)
            amount_->clear();
        amount_->setFocus();
        return;
    }
    EnteredAmount = d.amount;
    Finish(QDialog::Accepted);
}

bool TfrmFkje::DialogKey(QKeyEvent* event)
{
    if (IsEnter(event)) {
        Confirm();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        Finish(QDialog::Rejected);
        return true;
    }
    // Backspace is not handled here, so it reaches the field's own editing.
    if (event->key() == Qt::Key_Backspace)
        return false;
    // Only digits and "." are typed; other characters are dropped (the
    // field's validator keeps them out of every other input path).
    return DropsTypedText(event->text());
}

} // namespace qiantai

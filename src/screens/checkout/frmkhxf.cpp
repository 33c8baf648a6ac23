/*
 * The customer account dialog. Enter in the code field looks the code up with the host and shows
 * the name, and Enter in the name field opens the amount entry for that customer. Up in the name
 * field, or a failed lookup, clears both fields. CustomerCode is set only by a successful lookup,
 * and TakeAmount will not run without it; EnteredAmount is set only when the amount entry is
 * accepted.
 */
#include "screens/checkout/frmkhxf.h"

#include "hostcalls/hostservice.h"
#include "sale/salesession.h"
#include "screens/checkout/customeraccount.h"
#include "screens/checkout/frmfkje.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace qiantai {

TFrmKhxf::TFrmKhxf(QWidget* parent, const SaleSession& session) : TCheckoutDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("frmKhxf"));
    setFixedSize(267, 130);
    auto* caption = PlaceLabel(this, QStringLiteral("客户消费 请输入客户编码"), 10, 8);
    caption->setFont(CheckoutFont(10, true));
    caption->adjustSize();
    PlaceLabel(this, QStringLiteral("客户编码:"), 10, 42);
    code_ = new QLineEdit(this);
    code_->setGeometry(80, 38, 175, 24);
    PlaceLabel(this, QStringLiteral("客户名称:"), 10, 72);
    name_ = new QLineEdit(this);
    name_->setGeometry(80, 68, 175, 24);
    name_->setReadOnly(true);
    PlaceLabel(this, QStringLiteral("【Enter】确定 【Esc】取消"), 10, 106);
    RouteKeys(code_);
    RouteKeys(name_);
    // The default waits on the real dialog; only QDialog::Accepted counts as OK.
    RunAmountEntry = [](TfrmFkje& entry) { return entry.exec() == QDialog::Accepted; };
}

void TFrmKhxf::showEvent(QShowEvent* event)
{
    code_->setFocus();
    TCheckoutDialog::showEvent(event);
}

void TFrmKhxf::Forget()
{
    CustomerCode.clear();
    CustomerName.clear();
    code_->clear();
    name_->clear();
    code_->setFocus();
}

void TFrmKhxf::LookUp()
{
    HostService host(session_.HostObject.get());
    const QString code = code_->text().trimmed();
    QString name;
    // The lookup uses Dqny together with the trimmed code; any failure wipes both fields and the
    // earlier results, so an old name never stays beside a new code.
    if (!LookupStoreCustomer(host, session_.Dqny, code, name)) {
        Forget();
        return;
    }
    CustomerCode = code;
    CustomerName = name;
    name_->setText(name);
    name_->setFocus();
}

void TFrmKhxf::TakeAmount()
{
    if (CustomerCode.isEmpty()) {
        Forget();
        return;
    }
    TfrmFkje entry(parentWidget(), session_);
    entry.Payment = Payment;
    entry.Remaining = Remaining;
    // At this screen's left edge, bottom on its bottom; this screen steps
    // out of sight meanwhile.
    const QRect here = frameGeometry();
    entry.adjustSize();
    // For example, this screen at y = 100 with a frame height of 160 and an entry frame of 150
    // puts the entry at y = 110, so the two bottoms line up.
    entry.move(here.x(), here.y() + here.height() - entry.frameGeometry().height());
    const QPoint home = pos();
    // The screen is moved far off-screen rather than hidden, and goes back to its saved position
    // once the entry closes.
    move(-10000, -10000);
    const bool ok = RunAmountEntry(entry);
    move(home);
    // A cancelled amount entry closes this screen too, as rejected, instead of returning to the
    // code field.
    if (!ok) {
        Finish(QDialog::Rejected);
        return;
    }
    EnteredAmount = entry.EnteredAmount;
    Finish(QDialog::Accepted);
}

bool TFrmKhxf::DialogKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Finish(QDialog::Rejected);
        return true;
    }
    // Which field has focus decides what Enter and Up do.
    const bool inName = focusWidget() == name_;
    if (IsEnter(event)) {
        if (inName)
            TakeAmount();
        else
            LookUp();
        return true;
    }
    if (event->key() == Qt::Key_Up && inName) {
        Forget();
        return true;
    }
    return false;
}

} // namespace qiantai

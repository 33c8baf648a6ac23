/*
 * The settlement screen that drives a whole payment. It serves the payment loop as PaymentScreens
 * and the recording as RecordingUi, and both work on the one SaleSession. On the first show it
 * resets the checkout payments and builds a label pair for each payment method, plus the due, paid
 * and change rows. The payment loop then runs once, called either directly by exec or by a
 * zero-delay timer queued in showEvent. After that, keys drive recording (Enter), leaving (Esc),
 * suspension (F7) and unified collection (F8, F9), and every key is swallowed while busy_ is set.
 */
#include "screens/checkout/frmfkjs.h"

#include "base/numbertext.h"
#include "hostcalls/hostservice.h"
#include "sale/payments.h"
#include "sale/salesession.h"
#include "screens/checkout/cardpaymentcalls.h"
#include "screens/checkout/checkoutservices.h"
#include "screens/checkout/frmfkje.h"
#include "screens/checkout/frmkhxf.h"
#include "screens/checkout/frmselectzffs.h"
#include "screens/collection/unifiedcollection.h"

#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <exception>

namespace qiantai {

namespace {

// Size of the main panel; PanelHeight also fixes where the paid and change rows sit, measured up
// from its bottom.
constexpr int PanelWidth = 251;
constexpr int PanelHeight = 252;
constexpr int ValueRightMargin = 8;
constexpr int CaptionLeft = 4;
constexpr int LabelPointSize = 14;

} // namespace

TfrmFkjs::TfrmFkjs(QWidget* parent, SaleSession& session) : TCheckoutDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("frmFkjs"));
    setWindowTitle(QStringLiteral("付款结算"));
    setFixedSize(270, 303);
    auto* title = PlaceLabel(this, QStringLiteral("付款结算"), 0, 8);
    title->setFont(CheckoutFont(12, true));
    title->adjustSize();
    title->move((width() - title->width()) / 2, 8);

    pnlMain_ = new QFrame(this);
    pnlMain_->setFrameShape(QFrame::Box);
    pnlMain_->setGeometry((width() - PanelWidth) / 2, 40, PanelWidth, PanelHeight);

    messagePanel_ = new QWidget(this);
    // The message panel covers the whole dialog, so once it is raised it hides the main panel
    // while submitting or printing.
    messagePanel_->setGeometry(0, 0, width(), height());
    messagePanel_->setAutoFillBackground(true);
    submitting_ = PlaceLabel(messagePanel_, QStringLiteral("正在提交销售数据..."), 40, 110);
    printing_ = PlaceLabel(messagePanel_, QStringLiteral("正在打印..."), 40, 150);
    for (QLabel* l : {submitting_, printing_}) {
        l->setFont(CheckoutFont(LabelPointSize, true));
        l->adjustSize();
        l->hide();
    }
    messagePanel_->move(0, 0);
    messagePanel_->hide();

    // SuspendFlag is cleared for every new settlement screen, before any F7 can set it.
    session_.SuspendFlag = 0;
}

QLabel* TfrmFkjs::PanelLabel(const QString& name) const
{
    // Only direct children of the panel are searched, by the names BuildLabels gave them; a name
    // that is not there gives null.
    return pnlMain_->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
}

void TfrmFkjs::BuildLabels()
{
    const QFont bold = CheckoutFont(LabelPointSize, true);
    const QFont regular = CheckoutFont(LabelPointSize);
    const auto add = [this](const QString& name, const QString& text, const QFont& font, int top) {
        auto* label = new QLabel(text, pnlMain_);
        label->setObjectName(name);
        label->setFont(font);
        label->adjustSize();
        label->move(CaptionLeft, top);
        label->show();
        return label;
    };
    const SaleSession& s = session_;
    QLabel* first = add(QStringLiteral("Yfje_Name"), QStringLiteral("实际应收款:"), bold, 4);
    // The bottom rows are placed using the first label's height h. For example, h = 20 puts the
    // paid row at 252 - 40 - 10 = 202 and the change row at 252 - 20 - 5 = 227, while the method
    // rows go at 40, 60, 80 and so on from the top.
    const int h = first->height();
    add(QStringLiteral("Yfje_Value"), MoneyText(s.AmountDue), bold, 4);
    add(QStringLiteral("Fkje_Name"), QStringLiteral("客户已付款:"), bold, PanelHeight - 2 * h - 10);
    add(QStringLiteral("Fkje_Value"), MoneyText(s.AmountPaid), bold, PanelHeight - 2 * h - 10);
    add(QStringLiteral("Zlje_Name"), QStringLiteral("找零金额:"), bold, PanelHeight - h - 5);
    add(QStringLiteral("Zlje_Value"), MoneyText(s.AmountPaid - s.AmountDue), bold, PanelHeight - h - 5);
    int i = 0;
    for (const TPayment& m : s.PaymentMethods) {
        // Each row name carries its method code, which UpdateValue uses to find the value label;
        // the value starts as a single space until that method takes money.
        add(QStringLiteral("Name_") + m.Code, m.Name + QStringLiteral(":"), regular, 20 * i + 40);
        add(QStringLiteral("Value_") + m.Code, QStringLiteral(" "), regular, 20 * i + 40);
        ++i;
    }
    // Every label whose name contains "Value" is right-aligned: the three totals and every method
    // value, but none of the captions.
    for (QLabel* label : pnlMain_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->objectName().contains(QStringLiteral("Value")))
            RightAlign(label);
}

void TfrmFkjs::RightAlign(QLabel* value)
{
    value->adjustSize();
    // adjustSize comes first, so the width of the new text moves the left edge while the right
    // edge stays ValueRightMargin inside the panel.
    value->move(pnlMain_->width() - value->width() - ValueRightMargin, value->y());
}

void TfrmFkjs::UpdateValue(const QString& name, double amount)
{
    // Total rows are named "<name>_Value" and method rows "Value_<code>", so the name decides
    // which pattern is looked up; a name that matches no label changes nothing.
    const bool total =
        name == QLatin1String("Yfje") || name == QLatin1String("Fkje") || name == QLatin1String("Zlje");
    QLabel* label = PanelLabel(total ? name + QStringLiteral("_Value") : QStringLiteral("Value_") + name);
    if (!label)
        return;
    label->setText(MoneyText(amount));
    RightAlign(label);
}

void TfrmFkjs::RefreshTotals()
{
    const SaleSession& s = session_;
    UpdateValue(QStringLiteral("Yfje"), s.AmountDue);
    UpdateValue(QStringLiteral("Fkje"), s.AmountPaid);
    UpdateValue(QStringLiteral("Zlje"), s.AmountPaid - s.AmountDue);
}

void TfrmFkjs::showEvent(QShowEvent* event)
{
    // Payments are reset and labels built on the first show only; later shows keep both as they
    // are.
    if (pendingFirstShow_) {
        PaymentBook(session_).ResetCheckout();
        pendingFirstShow_ = false;
        BuildLabels();
    }
    TCheckoutDialog::showEvent(event);
    // The two flags let the loop start at most once: either from exec's direct call or from this
    // zero-delay timer. The timer fires after the show finishes and does nothing if the loop
    // already ran or the screen was hidden meanwhile.
    if (!openingLoopDone_ && !openingLoopQueued_) {
        openingLoopQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!openingLoopDone_ && isVisible())
                RunOpeningLoop();
        });
    }
}

void TfrmFkjs::RunOpeningLoop()
{
    // The flag is set before the loop runs, so show events during the loop's own dialogs do not
    // start it again.
    openingLoopDone_ = true;
    PaymentLoop();
}

int TfrmFkjs::exec()
{
    // The loop runs as the screen opens, before any key reaches the screen
    // itself: a cashier typing ahead types into the picker.
    setModal(true);
    show();
    if (!openingLoopDone_)
        RunOpeningLoop();
    return TCheckoutDialog::exec();
}

void TfrmFkjs::PaymentLoop()
{
    RunPaymentLoop(session_, *this);
    // Once the loop's dialogs have closed, the window is activated and focused again so that Enter
    // and Esc reach DialogKey.
    activateWindow();
    setFocus();
}

int TfrmFkjs::PickMethod()
{
    TfrmSelectZffs picker(this);
    picker.BuildRows(session_.PaymentMethods);
    PlaceBeside(&picker, this);
    if (picker.exec() != QDialog::Accepted)
        return -1;
    // The picker's result counts from 1; it is returned counting from 0, and a cancelled picker
    // gives -1.
    return picker.Result() - 1;
}

bool TfrmFkjs::TakeAmount(const TPayment& m, double remaining, double& amount)
{
    TfrmFkje entry(this, session_);
    entry.Payment = m;
    entry.Remaining = remaining;
    PlaceBeside(&entry, this);
    if (entry.exec() != QDialog::Accepted)
        return false;
    // `amount` is written only on OK; a cancelled entry leaves it as it was.
    amount = entry.EnteredAmount;
    return true;
}

bool TfrmFkjs::TakeCustomerAccount(const TPayment& m, double remaining, QString& customerCode, double& amount)
{
    TFrmKhxf account(this, session_);
    account.Payment = m;
    account.Remaining = remaining;
    PlaceBeside(&account, this);
    if (account.exec() != QDialog::Accepted)
        return false;
    customerCode = account.CustomerCode;
    amount = account.EnteredAmount;
    return true;
}

void TfrmFkjs::TakeWelfareCertificates(const TPayment& m, double remaining)
{
    OpenWelfarePayment(session_, this, m, remaining);
}

bool TfrmFkjs::TakeMemberCard(const TPayment& m, double remaining, MemberCardPayment& payment)
{
    return OpenMemberCardPayment(session_, this, m, remaining, payment);
}

bool TfrmFkjs::TakeBankCard(const TPayment& m, double remaining, double& amount)
{
    return OpenBankCardPayment(session_, this, m, remaining, amount);
}

void TfrmFkjs::ShowPaymentTotals(const QString& code)
{
    UpdateValue(code, TotalByCode(session_, code));
    RefreshTotals();
}

void TfrmFkjs::ShowRefusal(const QString& text)
{
    ShowMessage(text, QString());
}

void TfrmFkjs::SetBusy(bool busy)
{
    // The flag is only stored; DialogKey swallows every key while it is set, so no key can start a
    // second recording meanwhile.
    busy_ = busy;
}

void TfrmFkjs::ShowSubmitting()
{
    pnlMain_->hide();
    messagePanel_->show();
    messagePanel_->raise();
    submitting_->show();
    printing_->hide();
    // repaint paints at once, so the panel is seen even if the event loop is not reached before
    // the next step.
    repaint();
}

void TfrmFkjs::ShowPrinting()
{
    printing_->show();
    repaint();
}

void TfrmFkjs::ShowMainPanel()
{
    messagePanel_->hide();
    submitting_->hide();
    printing_->hide();
    pnlMain_->show();
    repaint();
}

void TfrmFkjs::ShowMessage(const QVariant& message, const QString& caption)
{
    ShowCheckoutMessage(message, caption, this);
}

bool TfrmFkjs::PrintReceipt(const DataPacket& saleLines, QString& message)
{
    return PrintRecordedReceipt(session_, saleLines, message);
}

bool TfrmFkjs::AskPrintAgain(const QString& message, const QString& caption)
{
    // The instruction is added on a new line, so the question tells the cashier which key prints
    // again.
    return AskCheckoutQuestion(message + QStringLiteral("\r\n按回车键重新打印，按Esc键放弃。"), caption,
                               this);
}

void TfrmFkjs::Pause(int ms)
{
    // A pause of 0 or less returns at once, without a wait loop.
    if (ms <= 0)
        return;
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    // User input is excluded while waiting, so keys pressed during the pause are not handled by
    // this loop, while timers and painting still run.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

bool TfrmFkjs::AskDocumentNumbers(const QString& prompt, QString& text)
{
    return InputDocumentNumbers(prompt, text, this);
}

void TfrmFkjs::Record()
{
    HostService host(session_.HostObject.get());
    // If the recording fails, the screen stays open and recordFailed_ lets Esc offer to give card
    // charges back.
    if (RecordSale(session_, host, *this, RecordPauseMs()))
        Finish(QDialog::Accepted);
    else
        recordFailed_ = true;
}

void TfrmFkjs::Leave()
{
    // An empty refusal means Esc may close the screen at once.
    const QString refusal = PaymentBook(session_).EscRefusal();
    if (!refusal.isEmpty()) {
        // Once recording has failed, card charges are not left in place
        // silently: they are shown and given back on the cashier's yes.
        if (!recordFailed_ || !ReverseCardChargesToLeave(session_, this)) {
            ShowMessage(refusal, QString());
            return;
        }
    }
    Finish(QDialog::Rejected);
}

void TfrmFkjs::Suspend()
{
    PaymentBook book(session_);
    const QString refusal = book.SuspendRefusal();
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, QString());
        return;
    }
    book.Suspend();
    UpdateValue(QStringLiteral("0001"), TotalByCode(session_, QStringLiteral("0001")));
    RefreshTotals();
}

void TfrmFkjs::Collect(bool preSale)
{
    const QString refusal = PaymentBook(session_).CollectRefusal();
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, QString());
        return;
    }
    QString typed;
    // A cancelled input clears the text, and the collection is still called, with an empty string.
    if (!AskDocumentNumbers(
            preSale ? QStringLiteral("请输入统收预销售单号:") : QStringLiteral("请输入统收销售单号:"), typed))
        typed.clear();
    HostService host(session_.HostObject.get());
    QString error;
    const bool ok = CollectTypedDocuments(session_, host, preSale, typed, error);
    // Totals are refreshed whether or not the collection succeeded, before any error is shown.
    RefreshTotals();
    if (!ok)
        ShowMessage(error, QString());
}

bool TfrmFkjs::DialogKey(QKeyEvent* event)
{
    if (busy_)
        return true;
    try {
        if (IsEnter(event)) {
            // Enter records only when the payment book allows it; otherwise it opens the payment
            // loop again to take more payments.
            if (PaymentBook(session_).MayRecord())
                Record();
            else
                PaymentLoop();
            return true;
        }
        switch (event->key()) {
        case Qt::Key_Escape:
            Leave();
            return true;
        case Qt::Key_F7:
            Suspend();
            return true;
        case Qt::Key_F8:
            Collect(false);
            return true;
        case Qt::Key_F9:
            Collect(true);
            return true;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        // A std::exception from any key's action is shown to the cashier and the key counts as
        // handled, so the screen stays open.
        ShowMessage(QString::fromUtf8(e.what()), QString());
        return true;
    }
}

} // namespace qiantai

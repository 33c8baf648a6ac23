/*
 * Drives the return screen over a ReturnDraft: the grid mirrors the draft's lines, and every edit
 * (quantity, serials, deletion, move to cash) goes through the draft before refresh or
 * showRefundText redraws from it. The confirming_ flag splits the keys into a lines mode and a
 * refund mode. F1 enters refund mode by computing refunds_ from the draft, and Esc leaves it. In
 * refund mode Enter runs record: it makes the card refunds through a ReturnCardRefunds built once
 * per screen, saves the return on the host, may open the drawer and prints the slip.
 */
#include "screens/returns/frmreturn.h"

#include "base/logcategories.h"
#include "base/numbertext.h"
#include "devices/systemclock.h"
#include "hostcalls/hostservice.h"
#include "report/report.h"
#include "report/reportprinter.h"
#include "sale/packets.h"
#include "sale/returnserials.h"
#include "sale/salesession.h"
#include "sale/tilldrawer.h"
#include "screens/checkout/draweropening.h"
#include "screens/checkout/receipt.h"
#include "screens/discount/frmgrant.h"
#include "screens/discount/frmgrantrules.h"
#include "screens/lookups/frminputxlh.h"
#include "screens/lookups/inputquery.h"
#include "screens/lookups/showhostmessage.h"
#include "screens/returns/cardrefunds.h"
#include "screens/returns/returnslip.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qiantai {

namespace {

const QString Caption = QStringLiteral("退货");
const QString LinesHint = QStringLiteral("Enter 修改退货数量  F4 删除  F1 退款  Esc 放弃退货");
const QString RefundHint = QStringLiteral("Enter 确认退货并打印退货单  Esc 返回修改");
const QString CardRefundHint = QStringLiteral("Enter 确认退货并打印退货单  F5 卡退款改退现金  Esc 返回修改");

// Only these two kinds switch the key hint to the F5 one and are offered for a move to cash.
bool IsCardRefund(const ReturnRefund& r)
{
    return r.type == paytype::BankCard || r.type == paytype::MemberCard;
}

QString Quantity(double v)
{
    // Two decimals, as in the grid's quantity columns and the quantity input: 1.5 shows as 1.50.
    return QString::number(v, 'f', 2);
}

// The slip of the recorded return as the station prints receipts: the text
// slip, or the "销货退单" template.
bool BuildSlip(const SaleSession& s, const ReturnSlip& slip, ReceiptCopy* copy, QString* error)
{
    // One clock reading serves the whole slip, so its date and time agree in every field.
    const QDateTime now = ModuleClock().Now();
    copy->documentNo = slip.number;
    // Xsxpdyfs "1" selects the plain text slip; any other value looks for a template.
    if (s.Xsxpdyfs == QLatin1String("1")) {
        copy->kind = ReceiptCopy::Kind::Text;
        copy->body = BuildReturnSlipText(slip, now);
        return true;
    }
    const QString category = QString::fromUtf8(ReturnSlipCategory);
    // compare returns zero on a case-insensitive match, so every row whose f_reportname is not the
    // category is skipped. The first matching row is used, and a load failure there ends the
    // search with its error.
    for (int r = 0; r < s.ReturnTemplates.rowCount(); ++r) {
        if (s.ReturnTemplates.value(r, QStringLiteral("f_reportname"))
                .toString()
                .compare(category, Qt::CaseInsensitive))
            continue;
        Report report;
        if (!report.Load(s.ReturnTemplates.value(r, QStringLiteral("f_reportinfo")).toString(), error))
            return false;
        for (const auto& [name, value] : ReturnSlipVariables(slip, now))
            report.SetVariable(name, value);
        report.SetDataSource(ReturnSlipLines(slip));
        copy->kind = ReceiptCopy::Kind::Template;
        copy->body = report.RenderText();
        return true;
    }
    *error = category + QStringLiteral("报表模板不存在！");
    return false;
}

} // namespace

// The draft is taken by value and owned by the screen; the caller reads the result through
// draft().
TfrmReturn::TfrmReturn(QWidget* parent, SaleSession& session, ReturnDraft draft, QString number,
                       bool couponsAsCash)
    : TBlueFrame(parent), session_(session), draft_(std::move(draft)), number_(std::move(number)),
      couponsAsCash_(couponsAsCash)
{
    setObjectName(QStringLiteral("frmReturn"));
    setHeading(QStringLiteral("退货  退货单号：") + number_);
    setKeyHint(LinesHint);
    setBodySize(QSize(640, 360));
    auto* layout = new QVBoxLayout(body());
    kind_ = new QLabel(Caption, body());
    kind_->setObjectName(QStringLiteral("returnKind"));
    kind_->setStyleSheet(QStringLiteral("color: red; font-size: 28px; font-weight: bold;"));
    original_ = new QLabel(QStringLiteral("原单号：") + draft_.original(), body());
    original_->setObjectName(QStringLiteral("returnOriginal"));
    grid_ = new QTableWidget(0, 6, body());
    grid_->setObjectName(QStringLiteral("returnGrid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                      QStringLiteral("可退数量"), QStringLiteral("退货数量"),
                                      QStringLiteral("实付单价"), QStringLiteral("退款金额")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    total_ = new QLabel(body());
    total_->setObjectName(QStringLiteral("returnTotal"));
    refundText_ = new QLabel(body());
    refundText_->setObjectName(QStringLiteral("returnRefunds"));
    layout->addWidget(kind_);
    layout->addWidget(original_);
    layout->addWidget(grid_, 1);
    layout->addWidget(total_);
    layout->addWidget(refundText_);
    routeKeys(grid_);
    // The grid is filled before row 0 is selected; with an empty draft nothing is selected.
    refresh();
    grid_->setFocus();
    if (grid_->rowCount() > 0)
        grid_->selectRow(0);
}

TfrmReturn::~TfrmReturn() = default;

void TfrmReturn::refresh()
{
    // The selected row survives the rebuild. qBound pulls it into range, so -1 (no selection)
    // becomes 0, and a row past the end becomes the new last row: deleting row 4 of 5 selects row
    // 3.
    const int current = grid_->currentRow();
    grid_->setRowCount(int(draft_.lines().size()));
    // Every cell is replaced from the draft, so the grid holds no state of its own.
    for (int r = 0; r < draft_.lines().size(); ++r) {
        const ReturnDraftLine& l = draft_.lines()[r];
        const QStringList cells{l.product,
                                l.name,
                                Quantity(l.returnable),
                                Quantity(l.quantity),
                                MoneyText(l.unitPrice()),
                                MoneyText(l.refund())};
        for (int c = 0; c < cells.size(); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (grid_->rowCount() > 0)
        grid_->selectRow(qBound(0, current, grid_->rowCount() - 1));
    total_->setText(QStringLiteral("退款合计：") + MoneyText(draft_.total()));
}

int TfrmReturn::message(const QString& text, int kind)
{
    // Returns the button the box ended with; every caller treats 1 as yes.
    return ShowHostMessage(text, Caption, QString(), InfoKind(kind), this);
}

void TfrmReturn::changeQuantity()
{
    // Nothing happens unless the selected row exists in the draft.
    const int row = grid_->currentRow();
    if (row < 0 || row >= draft_.lines().size())
        return;
    QString value = Quantity(draft_.lines()[row].quantity);
    // The input opens on the current quantity; cancelling leaves the line untouched.
    if (!InputTextQuery(Caption, QStringLiteral("退货数量"), value, QChar(), this))
        return;
    bool ok = false;
    const double quantity = value.trimmed().toDouble(&ok);
    // Text that does not parse never reaches the draft. setQuantity applies its own rules, and its
    // failure text is shown.
    const Result<> r =
        ok ? draft_.setQuantity(row, quantity) : Result<>(Failure{QStringLiteral("退货数量不是数字")});
    if (!r)
        message(r.error(), int(InfoKind::Statement));
    // Redrawn even on failure, so the grid shows what the draft actually holds.
    refresh();
    // After a successful change, the serials are asked for at once if this line needs them.
    // FirstReturnLineMissingSerials over a one-line list gives 0 when that line lacks serials.
    if (r && FirstReturnLineMissingSerials({draft_.lines()[row]}) == 0)
        takeSerials(row);
}

void TfrmReturn::takeSerials(int row)
{
    TSaleRecords shown;
    // The dialog shows only this line, as a single record.
    shown.Add() = ReturnSerialRecord(draft_.lines()[row]);
    // Each serial typed is checked by CheckReturnSerial against the draft and row before the
    // dialog accepts it; its error text becomes the dialog's refusal.
    TfrmInputXlh dialog(this, shown, 0, [this, row](const QString&, const QString& serial) -> Result<> {
        const Result<QString> r = CheckReturnSerial(draft_, row, serial);
        return r ? Result<>() : Result<>(Failure{r.error()});
    });
    dialog.centreOnScreen();
    // Any result other than Confirmed keeps the line's serials as they were.
    if (dialog.exec() != TfrmInputXlh::Confirmed)
        return;
    // The draft still has the final word on the whole list of serials.
    if (const Result<> r = draft_.setSerials(row, dialog.serials()); !r)
        message(r.error(), int(InfoKind::Statement));
    refresh();
}

void TfrmReturn::deleteLine()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= draft_.lines().size())
        return;
    // Deletion needs a yes answer (1); otherwise the line stays.
    if (message(QStringLiteral("真的要删除当前行记录吗？"), int(InfoKind::Question)) != 1)
        return;
    draft_.removeLine(row);
    refresh();
}

void TfrmReturn::showRefunds()
{
    // An empty draft cannot reach refund mode.
    if (draft_.isEmpty()) {
        message(QStringLiteral("没有退货的商品"), int(InfoKind::Statement));
        return;
    }
    // Every tracked line needs its serials first. The first line lacking them is selected and
    // named, and refund mode is not entered.
    if (const int row = FirstReturnLineMissingSerials(draft_.lines()); row >= 0) {
        grid_->selectRow(row);
        message(ReturnSerialsMissingMessage(draft_.lines(), row), int(InfoKind::Statement));
        return;
    }
    // The refund split is recomputed from the draft on each F1, with couponsAsCash_ passed through
    // to the draft.
    refunds_ = draft_.refunds(couponsAsCash_);
    confirming_ = true;
    showRefundText();
}

void TfrmReturn::showRefundText()
{
    // Gives one "退<kind>：<amount>" entry per refund, joined by two spaces. For example, a cash
    // refund of 12.50 and a bank card refund of 30.00 give two entries side by side.
    QStringList lines;
    for (const ReturnRefund& r : refunds_)
        lines.append(QStringLiteral("退") + ReturnKindName(r.type) + QStringLiteral("：") +
                     MoneyText(r.amount));
    refundText_->setText(lines.join(QStringLiteral("  ")));
    // F5 only where a refund goes back to a card.
    setKeyHint(std::any_of(refunds_.cbegin(), refunds_.cend(), IsCardRefund) ? CardRefundHint : RefundHint);
}

// The card refunds first, each once; the return is recorded only after
// all went through. A refusal may move that kind to cash; an unknown
// outcome is only tried again (the same refund id, answered as done).
bool TfrmReturn::makeCardRefunds()
{
    // The gateway and the refund runner are built on the first Enter only. Later attempts reuse
    // them, so the runner's knowledge of what it started carries over.
    if (!cardRefunds_) {
        QString error;
        // Without a gateway no refund is tried and the return stays unrecorded.
        cardGateway_ = StationReturnCardGateway(session_, error);
        if (!cardGateway_) {
            message(error, int(InfoKind::Statement));
            return false;
        }
        HostService host(session_.HostObject.get());
        cardRefunds_ = std::make_unique<ReturnCardRefunds>(
            *cardGateway_,
            CardRefundContext{number_, draft_.original(), session_.Dybm, session_.Syybm, HostDateText(host),
                              draft_.originalCards(), draft_.payments(), [] { return ModuleClock().Now(); }});
    }
    // Only a Done outcome lets record go on to save the return.
    const ReturnCardRefunds::Outcome o = cardRefunds_->run(refunds_);
    if (o.status == ReturnCardRefunds::Status::Done)
        return true;
    // An unknown result, or a refund of that kind and card already started, is not offered a move
    // to cash because money may already be on the card. The cashier can only press Enter again.
    if (o.status == ReturnCardRefunds::Status::Unknown ||
        cardRefunds_->started(o.refund.type, o.refund.card)) {
        message(o.message, int(InfoKind::Statement));
        return false;
    }
    // A plain refusal offers moving that refund to cash. Either way this attempt returns false,
    // and the next Enter runs with the new split.
    if (message(o.message + QStringLiteral("\n是否把") + ReturnKindName(o.refund.type) +
                    QStringLiteral("退款") + MoneyText(o.refund.amount) +
                    QStringLiteral("改退现金（需要主管授权）？"),
                int(InfoKind::Question)) == 1)
        moveToCash(o.refund);
    return false;
}

// Money went back to the card, or may have: in this return, or in one
// stopped before it was recorded.
bool TfrmReturn::cardRefundStarted(const ReturnRefund& refund) const
{
    // A bank card refund still pending on the original sale's cards counts as started, even if
    // this screen never sent it.
    if (refund.type == paytype::BankCard && BankRefundPending(draft_.originalCards()))
        return true;
    // Otherwise only refunds this screen's runner started count; before the first Enter there is
    // no runner and nothing counts.
    return cardRefunds_ && cardRefunds_->started(refund.type, refund.card);
}

void TfrmReturn::moveToCash(const ReturnRefund& refund)
{
    // A move to cash is refused whenever the card may already hold the money, so the amount is not
    // paid twice.
    if (cardRefundStarted(refund)) {
        message(ReturnKindName(refund.type) + QStringLiteral("退款已经或可能已经退回卡上，不能改退现金"),
                int(InfoKind::Statement));
        return;
    }
    QString grantedBy;
    // A supervisor must grant RightRefundToCash, and grantedBy receives who granted it. Cancelling
    // leaves the refund on the card.
    if (!AuthorizeRight(this, session_.HostObject.get(), RightRefundToCash, &grantedBy))
        return;
    // The grant is checked against the cashier first, and only then does the draft move the
    // refund. Either failure shows its text with nothing changed.
    Result<> moved = CheckMoveToCashGrant(session_.Syybm, grantedBy);
    if (moved)
        moved = draft_.moveToCash(refund.type, refund.card);
    if (!moved) {
        message(moved.error(), int(InfoKind::Statement));
        return;
    }
    qCInfo(lcCardCharges).noquote() << "return" << number_ << ReturnKindName(refund.type) << "refund"
                                    << MoneyText(refund.amount) << "moved to cash, granted by" << grantedBy;
    // The split is recomputed from the draft, so the moved amount now appears as cash.
    refunds_ = draft_.refunds(couponsAsCash_);
    showRefundText();
}

// F5: the first card refund not made yet goes to cash.
void TfrmReturn::moveCardRefundToCash()
{
    // Refunds are scanned in order. Only the first card refund not yet started is offered, and the
    // method returns after it whatever the answer.
    for (const ReturnRefund& r : std::as_const(refunds_))
        if (IsCardRefund(r) && !cardRefundStarted(r)) {
            if (message(QStringLiteral("把") + ReturnKindName(r.type) + QStringLiteral("退款") +
                            MoneyText(r.amount) + QStringLiteral("改退现金（需要主管授权）？"),
                        int(InfoKind::Question)) == 1)
                moveToCash(r);
            return;
        }
    // Reached when every card refund has started or there is none.
    message(QStringLiteral("没有可改退现金的卡退款"), int(InfoKind::Statement));
}

void TfrmReturn::record()
{
    // Card refunds come first; the return is saved only once they are all done.
    if (!makeCardRefunds())
        return;
    HostService host(session_.HostObject.get());
    // The request carries the lines, the refund split, the runner's card records and the serials.
    // cardRefunds_ is set here because makeCardRefunds returns true only after building it.
    contract::SaveReturn::Request request{number_,
                                          session_.Syybm,
                                          session_.Syymc,
                                          session_.OperatorTag,
                                          draft_.original(),
                                          draft_.linesPacket(),
                                          ReturnDraft::RefundPacket(refunds_),
                                          CardPacket(cardRefunds_->records()),
                                          ReturnSerialsPacket(draft_.lines())};
    // A failed save keeps the screen open in refund mode, with the runner kept for the next Enter.
    if (!host.SaveReturn(request)) {
        ShowHostMessage(host.lastError(), QStringLiteral("退货时出错"), QString(), InfoKind::Statement, this);
        return;
    }
    // Whether the drawer opens depends on the refund split; it is opened under this return's
    // number.
    if (RefundOpensDrawer(refunds_))
        OpenCashDrawer(session_, host, DrawerReason::Refund, number_);
    ReturnSlip slip;
    slip.storeName = session_.Bmmc;
    slip.storeDepartment = session_.Dybm;
    slip.number = number_;
    slip.original = draft_.original();
    slip.group = draft_.group();
    slip.cashier = session_.Syybm;
    slip.cashierName = session_.Syymc;
    slip.lines = draft_.lines();
    slip.refunds = refunds_;
    slip.total = draft_.total();
    ReceiptCopy copy;
    QString error;
    // A slip that cannot be built or printed does not undo the saved return. The message points to
    // reprinting with F10, and the screen still closes as accepted.
    if (!BuildSlip(session_, slip, &copy, &error) ||
        !PrintReceiptCopy(session_, copy, StationReportOutput(), &error))
        ShowHostMessage(error + QStringLiteral("\n退货单已保存，可用F10重印"), QStringLiteral("出错提示"),
                        QString(), InfoKind::Statement, this);
    finish(QDialog::Accepted);
}

bool TfrmReturn::frameKey(QKeyEvent* event)
{
    if (IsEscKey(event)) {
        // Money went back to a card: leaving would lose the return that
        // accounts for it.
        if (cardRefunds_ && cardRefunds_->anyDone()) {
            // Leaving here needs a yes and is logged as a warning; either answer consumes the key.
            if (message(
                    QStringLiteral(
                        "已有款项退回或可能已退回卡上，放弃将不保存退货单，请联系主管处理。\n确实要放弃吗？"),
                    int(InfoKind::Question)) == 1) {
                qCWarning(lcCardCharges).noquote()
                    << "return" << number_ << "of" << draft_.original() << "left after card refunds";
                finish(QDialog::Rejected);
            }
            return true;
        }
        // In refund mode Esc only returns to the lines: the split text is cleared, the lines hint
        // restored, and refunds_ is rebuilt on the next F1.
        if (confirming_) {
            confirming_ = false;
            refundText_->clear();
            setKeyHint(LinesHint);
        } else if (message(QStringLiteral("真的要放弃退货吗？"), int(InfoKind::Question)) == 1) {
            finish(QDialog::Rejected);
        }
        return true;
    }
    if (IsEnterKey(event)) {
        // Enter records in refund mode and edits the quantity otherwise.
        if (confirming_)
            record();
        else
            changeQuantity();
        return true;
    }
    // In refund mode only F5 acts. Up and Down are passed on and every other key is swallowed, so
    // F1 and F4 cannot change the lines under a shown split.
    if (confirming_) {
        if (event->key() == Qt::Key_F5) {
            moveCardRefundToCash();
            return true;
        }
        return event->key() != Qt::Key_Up && event->key() != Qt::Key_Down;
    }
    switch (event->key()) {
    case Qt::Key_F1:
        showRefunds();
        return true;
    case Qt::Key_F4:
        deleteLine();
        return true;
    default:
        return false;
    }
}

} // namespace qiantai

// The return screen: the original sale's returnable lines under the red
// label "退货", the quantities taken back, the refund and, after F1, how it
// goes back. Enter on a line changes its quantity, F4 deletes it, F1 shows
// the refund, Enter then makes the card refunds and records the return and
// prints its slip; F5 there moves a card's refund to cash with a
// supervisor's grant; Esc asks before it leaves (after F1 it goes back to
// the lines, unless a card refund went through).
#pragma once

#include "controls/blueframe.h"
#include "sale/returndraft.h"

#include <memory>

class QLabel;
class QTableWidget;

namespace qiantai {

struct SaleSession;
class ReturnCardGateway;
class ReturnCardRefunds;

class TfrmReturn : public TBlueFrame {
    Q_OBJECT
public:
    // `number` is the return's number, already allocated.
    TfrmReturn(QWidget* parent, SaleSession& session, ReturnDraft draft, QString number, bool couponsAsCash);
    ~TfrmReturn() override;

    const ReturnDraft& draft() const { return draft_; }

protected:
    bool frameKey(QKeyEvent* event) override;

private:
    void refresh();
    void changeQuantity();
    // The serials of a tracked row's units taken back (returnserials.h).
    void takeSerials(int row);
    void deleteLine();
    void showRefunds();
    void record();
    bool makeCardRefunds();
    bool cardRefundStarted(const ReturnRefund& refund) const;
    void moveToCash(const ReturnRefund& refund);
    void moveCardRefundToCash();
    void showRefundText();
    int message(const QString& text, int kind);

    SaleSession& session_;
    ReturnDraft draft_;
    QString number_;
    bool couponsAsCash_;
    bool confirming_ = false;
    QList<ReturnRefund> refunds_;
    std::unique_ptr<ReturnCardGateway> cardGateway_;
    std::unique_ptr<ReturnCardRefunds> cardRefunds_;
    QLabel* kind_;
    QLabel* original_;
    QTableWidget* grid_;
    QLabel* total_;
    QLabel* refundText_;
};

} // namespace qiantai

// A return being prepared at the till: the original sale's lines with the
// quantities the cashier takes back, the refund they add up to and how it
// goes back, kind by kind. No widget.
#pragma once

#include "base/result.h"
#include "qiantai/datapacket.h"
#include "qiantai/hostcontract.h"

#include <QList>
#include <QString>

#include <utility>

namespace qiantai {

struct ReturnDraftLine {
    int line = 0; // the original's f_Dnxh
    QString product, name, unit;
    double taxRate = 0, sold = 0, paid = 0;
    double returnable = 0, paidLeft = 0; // not yet returned
    bool wholeOnly = false;
    double quantity = 0; // taken back now
    // A serial-tracked line (returnserials.h): its units still with the
    // customer, and those taken back now, one per unit.
    QStringList unitsOut, serials;
    double refund() const;
    // The price paid per unit (with its share of a discount on the whole sale).
    double unitPrice() const;
};

// A kind the original was paid with, and how much of it can come back.
struct ReturnPaymentKind {
    int type = 0;
    QString card, account;
    int cardType = 0;
    double paid = 0, refundable = 0;
};

// One refund row: a kind and its amount.
struct ReturnRefund {
    int type = 0;
    double amount = 0;
    QString card, account;
    int cardType = 0;
};

class ReturnDraft {
public:
    // From the host's answer; every returnable line starts at all that is
    // left of it, lines with nothing left are not shown.
    static Result<ReturnDraft> FromOriginal(const contract::LoadReturnOriginal::Answer& answer);

    const QString& original() const { return original_; }
    const QString& group() const { return group_; }
    const QList<ReturnDraftLine>& lines() const { return lines_; }
    const QList<ReturnPaymentKind>& payments() const { return payments_; }
    const DataPacket& originalCards() const { return cards_; }

    // Never above what is returnable nor below what can be taken back; whole
    // numbers where the product sells whole.
    Result<> setQuantity(int row, double quantity);
    // The units a tracked line takes back (CheckReturnSerials); a refusal
    // leaves it without.
    Result<> setSerials(int row, const QStringList& serials);
    void removeLine(int row);
    bool isEmpty() const { return lines_.isEmpty(); }

    double total() const;
    // Back the way it was paid: bank card, member card, customer account,
    // cash, transfer, each up to what it can still give back; coupons and
    // certificates in kind (cash when `couponsAsCash`); the rest in cash.
    // A kind moved to cash pays its amount in cash; the others keep theirs.
    QList<ReturnRefund> refunds(bool couponsAsCash) const;

    // Moves what a kind the sale was paid with (not cash) gives back to
    // cash: for a card refund that did not go through, with a grant.
    Result<> moveToCash(int type, const QString& card);
    bool movedToCash(int type, const QString& card) const;

    // The request packets of the return.
    DataPacket linesPacket() const;
    static DataPacket RefundPacket(const QList<ReturnRefund>& refunds);

private:
    QString original_, group_;
    QList<ReturnDraftLine> lines_;
    QList<ReturnPaymentKind> payments_;
    DataPacket cards_;
    QList<std::pair<int, QString>> movedToCash_;
};

// A move to cash is granted by a supervisor, never by the cashier.
Result<> CheckMoveToCashGrant(const QString& cashier, const QString& grantedBy);

// The name the till shows for a refund kind.
QString ReturnKindName(int type);

} // namespace qiantai

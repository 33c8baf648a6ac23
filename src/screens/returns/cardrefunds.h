// A return's card refunds, before the return is recorded: the bank card's
// through the card terminal (refunds of the sale's own transactions, each
// registered with the host as soon as the terminal approved it, so a till
// stopped before the recording never refunds it again), the member card's
// through the card front-end (once per refund id, so a retry after a lost
// answer is answered as done). No widget.
#pragma once

#include "base/result.h"
#include "devices/cardfrontend.h"
#include "devices/cardterminal.h"
#include "qiantai/hostcontract.h"
#include "sale/returndraft.h"
#include "sale/saleitems.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace qiantai {

struct SaleSession;

// Where a return's card refunds go; tests put fakes in its place.
class ReturnCardGateway {
public:
    virtual ~ReturnCardGateway() = default;
    virtual CardTerminalResult transact(const QByteArray& request) = 0;
    virtual CardFrontEndResult refundMemberCard(const QVariantList& request) = 0;
    virtual Result<> registerBankRefund(const contract::RegisterCardRefund::Request& request) = 0;
};

// The station's terminal library ([CardTerminal] Library) and the card
// front-end the store names (Yckqzj); nullptr with `error` when the
// front-end has no usable address and the return needs it.
std::unique_ptr<ReturnCardGateway> StationReturnCardGateway(const SaleSession& s, QString& error);

// One terminal refund: what of the sale's transaction `reference` (its
// serial `serial` at the store) goes back.
struct BankRefundPart {
    QString reference, serial;
    qint64 fen = 0;
};

// The bank card refund over the sale's approved terminal transactions
// (`originalCards` in the contract's card columns, f_Jyje what is left of
// each in fen), the first first, each up to what it has left; refused when
// they cannot give it all back.
Result<QList<BankRefundPart>> PlanBankRefund(const DataPacket& originalCards, double amount);

// A terminal refund of the sale registered before and not yet part of a
// recorded return (the till stopped in between): the rows of the sale's
// cards whose cashier (f_Syybm) is filled.
struct PendingBankRefund {
    QString cashier;
    qint64 fen = 0;       // this refund
    qint64 refundFen = 0; // the whole bank card refund it was part of
    TXykDetail record;
};
QList<PendingBankRefund> PendingBankRefunds(const DataPacket& originalCards);
// Whether there is one: the bank card refund then never moves to cash.
bool BankRefundPending(const DataPacket& originalCards);

// The pending refunds that are the bank card refund `amountFen` by
// `cashier` made before: the same cashier and the same whole refund, as a
// member card refund's id. Any other pending refund went back to the card
// already; it is refused with who made it and its amount, never paid out
// again.
Result<QList<PendingBankRefund>> AdoptBankRefunds(const QList<PendingBankRefund>& pending,
                                                  const QString& cashier, qint64 amountFen);

// The member card refund's id: the sale, the card, what the store had
// refunded of it before (fen), the amount (fen) and the cashier. A retry of
// the same refund (a lost answer, or the same cashier again after the till
// stopped before the return was recorded) has the same id and is answered
// as done; a refund after a recorded one, or by another cashier, has its own.
QString MemberRefundId(const QString& original, const QString& card, qint64 refundedBeforeFen,
                       qint64 amountFen, const QString& cashier);

// What the refunds are made for.
struct CardRefundContext {
    QString returnNumber, original; // the return and its sale
    QString department, cashier;    // the store department and cashier of the return
    QString hostDate;               // the posting date of the terminal's records
    DataPacket originalCards;       // the sale's terminal transactions, as PlanBankRefund reads them
    QList<ReturnPaymentKind> paid;  // the sale's payment kinds, what each paid and can still refund
    std::function<QDateTime()> now;
};

class ReturnCardRefunds {
public:
    ReturnCardRefunds(ReturnCardGateway& gateway, CardRefundContext context);

    enum class Status {
        Done,    // every card refund went through
        Refused, // one was refused: `message` says why; nothing of that kind went back
        Unknown, // one's outcome is not known: try again, never pay it out otherwise
    };
    struct Outcome {
        Status status = Status::Done;
        ReturnRefund refund; // the one that did not go through
        QString message;
    };

    // Makes the card refunds among `refunds` not made yet, in their order;
    // stops at the first that does not go through.
    Outcome run(const QList<ReturnRefund>& refunds);

    // Whether some of a kind's refund went back to the card already, or
    // may have (an outcome not known): such a kind never moves to cash.
    bool started(int type, const QString& card) const;
    // Whether money went back to a card, or may have, in this return.
    bool anyDone() const
    {
        return !done_.isEmpty() || !bankDone_.isEmpty() || !uncertain_.isEmpty() || adoptedFen_ > 0;
    }
    // The terminal's refunds, as the return records them.
    const TAllXyk& records() const { return records_; }

private:
    Outcome bankCard(const ReturnRefund& refund);
    Outcome memberCard(const ReturnRefund& refund);
    Outcome adopt(const ReturnRefund& refund, qint64 amountFen);
    Result<> registerRecord(int record, qint64 refundFen);

    ReturnCardGateway& gateway_;
    CardRefundContext context_;
    QHash<QString, double> done_;     // kind key -> amount refunded
    QHash<QString, qint64> bankDone_; // reference -> fen refunded by this return
    QSet<QString> uncertain_;         // kinds whose last refund's outcome is not known
    bool adoptionChecked_ = false;
    bool bankBlocked_ = false; // refunds made before that are not this return's
    qint64 adoptedFen_ = 0;    // refunds made before taken in
    QList<int> unregistered_;  // records whose registration with the host failed
    TAllXyk records_;
};

} // namespace qiantai

/*
 * Carries out a return's card refunds before the return is recorded. ReturnCardRefunds::run walks
 * the refunds in order and sends bank-card kinds to bankCard and member-card kinds to memberCard,
 * all through a ReturnCardGateway. The station gateway wraps the terminal library, the host
 * service and the card front-end. For bank cards it first takes in refunds already registered
 * against the sale, then retries failed registrations, then plans the remainder over the sale's
 * terminal transactions, and registers each approved terminal refund at once. The members done_,
 * bankDone_, uncertain_, unregistered_ and adoptedFen_ persist between calls, so run can be called
 * again after a stop without repeating refunds that went through.
 */
#include "screens/returns/cardrefunds.h"

#include "base/cardmask.h"
#include "base/inifile.h"
#include "base/logcategories.h"
#include "base/money.h"
#include "base/numbertext.h"
#include "devices/cardfrontendstation.h"
#include "devices/cardrequest.h"
#include "hostcalls/hostmessage.h"
#include "hostcalls/hostservice.h"
#include "sale/packets.h"
#include "sale/salesession.h"
#include "screens/cards/cardpayrules.h"

#include <QCryptographicHash>
#include <QDebug>

#include <cmath>

namespace qiantai {

namespace {

// The card is trimmed, so " 123" and "123" give the same key, such as "3|123" for type 3.
QString KindKey(int type, const QString& card)
{
    return QString::number(type) + QLatin1Char('|') + card.trimmed();
}

class StationGateway : public ReturnCardGateway {
public:
    StationGateway(CardTerminalSettings terminal, CardFrontEndSettings frontEnd, QString frontEndError,
                   ICoorDisp* host)
        : terminal_(std::move(terminal)), frontEnd_(std::move(frontEnd)),
          frontEndError_(std::move(frontEndError)), host_(host)
    {
    }
    Result<> registerBankRefund(const contract::RegisterCardRefund::Request& request) override
    {
        HostService host(host_);
        if (!host.RegisterCardRefund(request))
            return Failure{HostMessageText(host.lastError())};
        return {};
    }
    CardTerminalResult transact(const QByteArray& request) override { return terminal_.transact(request); }
    CardFrontEndResult refundMemberCard(const QVariantList& request) override
    {
        // A front-end problem found when the gateway was built is answered as ConnectionFailed on
        // every member-card request, so only returns that refund a member card see it.
        if (!frontEndError_.isEmpty()) {
            CardFrontEndResult r;
            r.status = CardFrontEndStatus::ConnectionFailed;
            r.error = frontEndError_;
            return r;
        }
        // A fresh client is made for each request from the stored settings.
        return CardFrontEndClient(frontEnd_).refundCharge(request);
    }

private:
    LibraryCardTerminal terminal_;
    CardFrontEndSettings frontEnd_;
    QString frontEndError_;
    ICoorDisp* host_;
};

ReturnCardRefunds::Outcome Stopped(ReturnCardRefunds::Status status, const ReturnRefund& refund,
                                   const QString& message)
{
    return {status, refund, message};
}

} // namespace

std::unique_ptr<ReturnCardGateway> StationReturnCardGateway(const SaleSession& s, QString& error)
{
    CardTerminalSettings terminal;
    // With no ini entry, the library keeps the default that CardTerminalSettings starts with.
    terminal.library =
        StationIni::value(QStringLiteral("CardTerminal"), QStringLiteral("Library"), terminal.library);
    CardFrontEndSettings frontEnd;
    QString frontEndError;
    // A return without member card refunds needs no front-end: its missing
    // address is told only when one is asked.
    if (!StationFrontEndSettings(s.Yckqzj, frontEnd, frontEndError) && frontEndError.isEmpty())
        frontEndError = QStringLiteral("没有设置卡前置机");
    // Here the error is cleared and a gateway is returned in every case; front-end problems travel
    // inside the gateway as frontEndError_.
    error.clear();
    return std::make_unique<StationGateway>(terminal, frontEnd, frontEndError, s.HostObject.get());
}

Result<QList<BankRefundPart>> PlanBankRefund(const DataPacket& originalCards, double amount)
{
    // Works in whole fen to avoid floating-point sums; 12.30 becomes 1230.
    qint64 rest = std::llround(RoundMoney(amount) * 100);
    qint64 available = 0;
    QList<BankRefundPart> parts;
    for (int r = 0; r < originalCards.rowCount(); ++r) {
        const auto text = [&](const char* column) {
            return originalCards.value(r, QString::fromLatin1(column)).toString().trimmed();
        };
        // Only f_Jydm PCA rows with an empty f_Syybm count as the sale's own transactions; rows
        // with f_Syybm filled are pending refunds, read by PendingBankRefunds.
        if (text("f_Jydm") != QLatin1String("PCA") || !text("f_Syybm").isEmpty())
            continue;
        // A negative remainder counts as nothing left.
        const qint64 left = std::max<qint64>(0, text("f_Jyje").toLongLong());
        // Summed over every eligible row, including those after the amount is covered, so the
        // refusal message reports the full amount still refundable.
        available += left;
        // Greedy in row order: rows with 500 and 800 left and 10.00 asked give parts of 500 and
        // 500.
        const qint64 take = std::min(rest, left);
        if (take <= 0)
            continue;
        parts.append({text("f_2gxx"), text("f_Poslsh"), take});
        rest -= take;
    }
    if (rest > 0)
        return Failure{QStringLiteral("原单的银行卡交易只能再退") + MoneyText(double(available) / 100.0)};
    return parts;
}

QList<PendingBankRefund> PendingBankRefunds(const DataPacket& originalCards)
{
    QList<PendingBankRefund> pending;
    for (int r = 0; r < originalCards.rowCount(); ++r) {
        const auto text = [&](const char* column) {
            return originalCards.value(r, QString::fromLatin1(column)).toString().trimmed();
        };
        if (text("f_Syybm").isEmpty())
            continue;
        PendingBankRefund p;
        p.cashier = text("f_Syybm");
        // Negated, because refund records written by this code carry f_Jyje as negative fen, so
        // `fen` comes out positive.
        p.fen = -text("f_Jyje").toLongLong();
        p.refundFen = text("f_Thje").toLongLong();
        TXykDetail& d = p.record;
        d.f_Bmbm = text("f_Bmbm");
        d.f_Djh = text("f_Djh");
        d.f_Rzrq = text("f_Rzrq");
        d.f_Jydm = text("f_Jydm");
        d.f_Khxx = text("f_Khxx");
        d.f_Jyje = text("f_Jyje");
        d.f_Jysk = text("f_Jysk");
        d.f_Jyrq = text("f_Jyrq");
        d.f_2gxx = text("f_2gxx");
        d.f_3gxx = text("f_3gxx");
        d.f_zdxx = text("f_zdxx");
        d.f_Poslsh = text("f_Poslsh");
        d.f_YposLsh = text("f_YposLsh");
        pending.append(p);
    }
    return pending;
}

bool BankRefundPending(const DataPacket& originalCards)
{
    for (int r = 0; r < originalCards.rowCount(); ++r)
        if (!originalCards.value(r, QStringLiteral("f_Syybm")).toString().trimmed().isEmpty())
            return true;
    return false;
}

Result<QList<PendingBankRefund>> AdoptBankRefunds(const QList<PendingBankRefund>& pending,
                                                  const QString& cashier, qint64 amountFen)
{
    QList<PendingBankRefund> same;
    QStringList others;
    qint64 fen = 0;
    for (const PendingBankRefund& p : pending) {
        // Matches on cashier and on the whole refund amount, so only the same refund repeated by
        // the same cashier is taken in.
        if (p.cashier == cashier.trimmed() && p.refundFen == amountFen) {
            same.append(p);
            fen += p.fen;
            continue;
        }
        others.append(QStringLiteral("收银员") + p.cashier + QStringLiteral("退") +
                      MoneyText(double(p.refundFen) / 100.0) + QStringLiteral("中的") +
                      MoneyText(double(p.fen) / 100.0));
    }
    // Matching refunds that together exceed the amount asked are refused as well; for example, two
    // adopted 600-fen parts against a 1000-fen refund.
    if (fen > amountFen)
        others.append(QStringLiteral("收银员") + cashier.trimmed() + QStringLiteral("已退") +
                      MoneyText(double(fen) / 100.0));
    // A single pending refund that does not match blocks the whole adoption, and the message lists
    // each one.
    if (!others.isEmpty())
        return Failure{QStringLiteral("原单已有银行卡退款退回卡上，但还没有记入退货单（") +
                       others.join(QStringLiteral("；")) +
                       QStringLiteral("）。\n请由该收银员按同样的银行卡退款金额重新退货，不能改退现金")};
    return same;
}

QString MemberRefundId(const QString& original, const QString& card, qint64 refundedBeforeFen,
                       qint64 amountFen, const QString& cashier)
{
    const QString id = QStringList{original.trimmed(),
                                   QString::number(paytype::MemberCard),
                                   card.trimmed(),
                                   QString::number(refundedBeforeFen),
                                   QString::number(amountFen),
                                   cashier.trimmed()}
                           .join(QLatin1Char('-'));
    // Ids of up to 64 characters are used as they are. Longer ones become the first 20 characters
    // of the sale number, a dash and 40 hex digits of the SHA-256 of the full id, so at most 61
    // characters.
    if (id.size() <= 64)
        return id;
    // Long codes: their digest keeps the id within what the server takes.
    return original.trimmed().left(20) + QLatin1Char('-') +
           QString::fromLatin1(
               QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}

ReturnCardRefunds::ReturnCardRefunds(ReturnCardGateway& gateway, CardRefundContext context)
    : gateway_(gateway), context_(std::move(context))
{
}

bool ReturnCardRefunds::started(int type, const QString& card) const
{
    // For bank cards the card number does not matter: any refund made, taken in, blocked or
    // pending at the host marks the bank kind as started.
    if (type == paytype::BankCard && (!bankDone_.isEmpty() || adoptedFen_ > 0 || bankBlocked_ ||
                                      BankRefundPending(context_.originalCards)))
        return true;
    return done_.contains(KindKey(type, card)) || uncertain_.contains(KindKey(type, card));
}

ReturnCardRefunds::Outcome ReturnCardRefunds::run(const QList<ReturnRefund>& refunds)
{
    for (const ReturnRefund& r : refunds) {
        // Kinds already done are skipped, so calling run again after a stop resumes at the refund
        // that stopped it.
        if (done_.contains(KindKey(r.type, r.card)))
            continue;
        Outcome o;
        if (r.type == paytype::BankCard)
            o = bankCard(r);
        else if (r.type == paytype::MemberCard)
            o = memberCard(r);
        else
            continue;
        // An unknown outcome stays in uncertain_ until a later attempt for that kind succeeds.
        if (o.status == Status::Unknown)
            uncertain_.insert(KindKey(r.type, r.card));
        if (o.status != Status::Done)
            return o;
        uncertain_.remove(KindKey(r.type, r.card));
        done_.insert(KindKey(r.type, r.card), r.amount);
    }
    // A default Outcome has status Done.
    return {};
}

// The refunds made before that are this one are taken in as made.
ReturnCardRefunds::Outcome ReturnCardRefunds::adopt(const ReturnRefund& refund, qint64 amountFen)
{
    const Result<QList<PendingBankRefund>> adopted =
        AdoptBankRefunds(PendingBankRefunds(context_.originalCards), context_.cashier, amountFen);
    if (!adopted) {
        // adoptionChecked_ stays false, so the next bankCard call runs adoption again and refuses
        // again while the pending refunds remain.
        bankBlocked_ = true;
        return Stopped(Status::Refused, refund, adopted.error());
    }
    adoptionChecked_ = true;
    for (const PendingBankRefund& p : adopted.value()) {
        TXykDetail& record = records_.Add();
        // Copied from the pending row; only the document number is replaced with this return's.
        record = p.record;
        record.f_Djh = context_.returnNumber;
        adoptedFen_ += p.fen;
        qCInfo(lcCardCharges).noquote()
            << "bank card refund" << p.record.f_Poslsh << "of" << context_.original
            << "made before, taken in by return" << context_.returnNumber;
    }
    return {};
}

Result<> ReturnCardRefunds::registerRecord(int record, qint64 refundFen)
{
    TAllXyk one;
    // Each record is registered alone, in a one-record TAllXyk, so a failure leaves exactly one
    // index to retry.
    one.Add() = records_[record];
    return gateway_.registerBankRefund(
        {context_.original, context_.returnNumber, context_.cashier, refundFen, CardPacket(one)});
}

ReturnCardRefunds::Outcome ReturnCardRefunds::bankCard(const ReturnRefund& refund)
{
    // The whole bank refund in fen; it is also the amount registered with each record, matched
    // later by AdoptBankRefunds.
    const qint64 amountFen = std::llround(RoundMoney(refund.amount) * 100);
    if (!adoptionChecked_)
        if (const Outcome o = adopt(refund, amountFen); o.status != Status::Done)
            return o;
    // Refunds made here whose registration failed are registered first.
    while (!unregistered_.isEmpty()) {
        if (const Result<> r = registerRecord(unregistered_.first(), amountFen); !r)
            return Stopped(Status::Unknown, refund,
                           QStringLiteral("银行卡已退款，但登记到主机失败：") + r.error() +
                               QStringLiteral("\n请再按Enter重试"));
        unregistered_.removeFirst();
    }
    // When refunds taken in cover the whole amount, nothing goes to the terminal; for example,
    // 1000 fen asked with 1000 taken in ends here as Done.
    if (amountFen <= adoptedFen_)
        return {};
    const Result<QList<BankRefundPart>> plan =
        PlanBankRefund(context_.originalCards, double(amountFen - adoptedFen_) / 100.0);
    if (!plan)
        return Stopped(Status::Refused, refund, plan.error());
    for (const BankRefundPart& part : plan.value()) {
        // A part refunded before (then a later part failed) is not sent again.
        const qint64 fen = part.fen - bankDone_.value(part.reference);
        if (fen <= 0)
            continue;
        const QByteArray request = BuildCardRefundRequest(part.reference, fen, context_.cashier);
        // An empty request means the reference could not be used; nothing is sent to the terminal.
        if (request.isEmpty())
            return Stopped(Status::Refused, refund,
                           QStringLiteral("原单银行卡交易的参考号") + part.reference +
                               QStringLiteral("不正确"));
        const CardTerminalResult answer = gateway_.transact(request);
        if (!answer.ok)
            return Stopped(Status::Refused, refund, answer.error);
        const CardResponse response = ParseCardResponse(answer.response);
        if (!response.approved())
            return Stopped(Status::Refused, refund, QStringLiteral("银行卡退款失败，错误码") + response.code);
        // When no clock is supplied in the context, the current time is used.
        const QDateTime now = context_.now ? context_.now() : QDateTime::currentDateTime();
        TXykDetail& record = records_.Add();
        record.f_Bmbm = context_.department;
        record.f_Djh = context_.returnNumber;
        record.f_Rzrq = context_.hostDate;
        ApplyCardResponse(record, response, double(fen) / 100.0);
        record.f_Jyje = QString::number(-fen); // a refund: negative fen
        record.f_Jysk = now.toString(QStringLiteral("HHmmss"));
        record.f_Jyrq = now.toString(QStringLiteral("MMdd"));
        // The new serial is taken from f_2gxx as ApplyCardResponse filled it, while f_YposLsh
        // keeps the sale transaction's serial.
        record.f_Poslsh = record.f_2gxx;
        record.f_YposLsh = part.serial;
        // Counted before registration, so a retry after a failed registration does not send this
        // amount to the terminal again.
        bankDone_[part.reference] += fen;
        qCInfo(lcCardCharges).noquote()
            << "bank card refund of" << part.reference << "fen" << fen << "return" << context_.returnNumber;
        // Registered before anything else: a till stopped from here on
        // finds it at the host and never refunds it again.
        if (const Result<> r = registerRecord(records_.Count() - 1, amountFen); !r) {
            // Kept by index, so the next bankCard call registers it before making any new terminal
            // request.
            unregistered_.append(records_.Count() - 1);
            return Stopped(Status::Unknown, refund,
                           QStringLiteral("银行卡已退款") + MoneyText(double(fen) / 100.0) +
                               QStringLiteral("，但登记到主机失败：") + r.error() +
                               QStringLiteral("\n请再按Enter重试"));
        }
    }
    return {};
}

ReturnCardRefunds::Outcome ReturnCardRefunds::memberCard(const ReturnRefund& refund)
{
    // Taken from the matching payment kind as paid minus still refundable; if several kinds match,
    // the last one wins.
    double refundedBefore = 0;
    for (const ReturnPaymentKind& k : context_.paid)
        if (k.type == refund.type && k.card == refund.card.trimmed())
            refundedBefore = k.paid - k.refundable;
    // The id comes first; the sale, card, rounded amount, return number and cashier follow in that
    // order.
    const QVariantList request{
        MemberRefundId(context_.original, refund.card, std::llround(RoundMoney(refundedBefore) * 100),
                       std::llround(RoundMoney(refund.amount) * 100), context_.cashier),
        context_.original,
        refund.card,
        RoundMoney(refund.amount),
        context_.returnNumber,
        context_.cashier};
    const CardFrontEndResult r = gateway_.refundMemberCard(request);
    switch (r.status) {
    case CardFrontEndStatus::Ok:
        qCInfo(lcCardCharges).noquote() << "member card refund" << MaskCardNumber(refund.card) << "return"
                                        << context_.returnNumber << MoneyText(refund.amount);
        return {};
    case CardFrontEndStatus::Refused:
        return Stopped(Status::Refused, refund,
                       QStringLiteral("会员卡退款被拒绝：") + HostMessageText(r.refusal));
    case CardFrontEndStatus::ConnectionFailed:
        // Never reached the front-end: nothing went back.
        return Stopped(Status::Refused, refund, QStringLiteral("会员卡退款失败：") + r.error);
    // Every other status is treated as sent without an answer, so the kind is marked uncertain and
    // may only be retried.
    default:
        // Sent without an answer: only the same refund again may follow.
        return Stopped(Status::Unknown, refund,
                       QStringLiteral("会员卡退款结果未知：") + r.error +
                           QStringLiteral("\n请再按Enter重试"));
    }
}

} // namespace qiantai

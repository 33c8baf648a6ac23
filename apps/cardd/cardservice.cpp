/*
 * Turns the JSON-RPC parameter arrays sent by tills into calls on the CardStore and shapes the
 * store's answers into JSON objects. Each method checks its array with the helpers below. It
 * throws InvalidParams for an array it cannot read and ServiceFailure when the store answers
 * Outcome::Failed, and returns {"ok": false, "refusal": ...} when the store refuses. Card queries
 * and status questions draw on one shared QueryLimit, counted per till. A successful card query
 * issues a charge token bound to the card type, the card number and the till. payByCard spends
 * that token for a payment id the journal has not met, and gives it back when no new charge was
 * booked.
 */
#include "cardservice.h"

#include "logtext.h"

#include "base/cardmask.h"
#include "base/logcategories.h"
#include "base/money.h"

#include <QDate>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace qiantai::cardd {

namespace {

// Only a lower bound: longer arrays pass and their extra elements are ignored. A member query
// needs 6 elements, so a 3-element member array is thrown out here.
void RequireArray(const nlohmann::json& params, std::size_t size, const char* what)
{
    if (!params.is_array() || params.size() < size)
        throw InvalidParams(std::string(what) + " needs an array of " + std::to_string(size) + " elements");
}

// A text element; null reads as empty text.
QString Text(const nlohmann::json& params, std::size_t index)
{
    // Callers check the size first with RequireArray, so at() stays inside the array; any JSON
    // type other than null or string is refused rather than converted.
    const nlohmann::json& v = params.at(index);
    if (v.is_null())
        return QString();
    if (!v.is_string())
        throw InvalidParams("element " + std::to_string(index) + " is not a text");
    return QString::fromStdString(v.get<std::string>());
}

// A money element: a number, or a text holding one; in fen.
qint64 AmountFen(const nlohmann::json& params, std::size_t index)
{
    const nlohmann::json& v = params.at(index);
    double amount = 0;
    // Integer and floating JSON numbers both read as double here.
    if (v.is_number()) {
        amount = v.get<double>();
    } else if (v.is_string()) {
        bool ok = false;
        // Surrounding blanks are trimmed, so " 12.50 " reads as 12.5; text that does not parse as
        // a number, such as "12,50" or an empty text, is refused.
        amount = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        if (!ok)
            throw InvalidParams("element " + std::to_string(index) + " is not an amount");
    } else {
        throw InvalidParams("element " + std::to_string(index) + " is not an amount");
    }
    // NaN and infinities are refused before rounding, and the bound keeps the amount times 100 far
    // inside the range of llround's result. Zero and negative amounts pass here; the store refuses
    // them for charges and refunds.
    if (!std::isfinite(amount) || std::fabs(amount) > 1e12)
        throw InvalidParams("element " + std::to_string(index) + " is out of range");
    // llround takes away the binary remainder of the product: 0.29 * 100 is 28.999999999999996 as
    // a double and becomes 29 fen, where a plain cast to an integer would give 28.
    return std::llround(RoundMoney(amount) * 100);
}

// Reads only element 0, so a method learns the type before the size check that depends on it; null
// reads as empty text and is refused like any other value.
QString CardType(const nlohmann::json& params)
{
    RequireArray(params, 1, "a request");
    const QString type = Text(params, 0);
    if (type != QLatin1String("0") && type != QLatin1String("1"))
        throw InvalidParams("element 0 is not a card type (\"0\" or \"1\")");
    return type;
}

// The refusal text reaches the till as it stands.
nlohmann::json Refused(const QString& text)
{
    return {{"ok", false}, {"refusal", text.toStdString()}};
}

// Any outcome that is neither Done nor Refused is logged as "failed".
const char* OutcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::Refused:
        return "refused";
    default:
        return "failed";
    }
}

// A double for the JSON answers: 12345 fen becomes 123.45.
double Yuan(qint64 fen)
{
    return double(fen) / 100.0;
}

// What a charge token is bound to: the card type and number.
std::string Subject(const QString& type, const QString& number)
{
    // Type "0" and number "8800000001" give "0|8800000001". queryCard issues the token under this
    // subject and payByCard must build the same one to take it, so a token from a certificate
    // query cannot pay by member card.
    return (type + QLatin1Char('|') + number).toStdString();
}

QString PaymentId(const nlohmann::json& params)
{
    // Non-empty and at most 64 characters, the same bound payByCard puts on the id it takes from
    // the call's context.
    RequireArray(params, 1, "a payment id");
    const QString id = Text(params, 0);
    if (id.isEmpty() || id.size() > 64)
        throw InvalidParams("element 0 is not a payment id");
    return id;
}

// The caller as the log shows it.
QString TillOf(const CallContext& call)
{
    return LogText(QString::fromStdString(call.till));
}

// A number or code as the store makes them: letters, digits and '-', at
// most 20 characters; `mayBeEmpty` for the optional ones.
bool StoreNumber(const QString& text, bool mayBeEmpty = false)
{
    // "A-102" passes, a 21-character text fails, and any character with a code of 128 or more
    // fails even when it is a letter, since the test is on each UTF-16 code unit.
    if (text.isEmpty())
        return mayBeEmpty;
    if (text.size() > 20)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-'));
    });
}

} // namespace

// A token lifetime of 0 or less becomes 1 second, so issued tokens still expire; the query limit
// takes queriesPerMinute as it is.
CardService::CardService(CardStore& store, ServiceSettings settings)
    : store_(store), settings_(settings), tokens_(std::chrono::seconds(qMax(1, settings.tokenSeconds))),
      queries_(settings.queriesPerMinute)
{
}

nlohmann::json CardService::queryCard(const nlohmann::json& params, const CallContext& call)
{
    const QString type = CardType(params);
    // Member queries need 6 elements and certificate queries 3, though only elements 1 and 2
    // (member) or element 1 (certificate) are read below.
    RequireArray(params, type == QLatin1String("0") ? 6 : 3, "a card query");
    // Counted before the store is asked, so queries for unknown cards or with wrong passwords use
    // up the till's allowance too.
    if (!queries_.admit(call.till)) {
        qCWarning(lcCardServer).noquote() << "QueryCard refused: too many queries from" << TillOf(call);
        return Refused(QStringLiteral("查询过于频繁,请稍后再试"));
    }
    if (type == QLatin1String("0")) {
        const QString cardNo = Text(params, 1);
        // Element 2 is the password, handed to the store as bytes for the hash check;
        // settings_.lock sets how many wrong guesses lock the card, and for how long.
        const MemberAnswer a = store_.queryMember(cardNo, Text(params, 2).toStdString(), settings_.lock);
        qCInfo(lcCardServer).noquote() << "QueryCard member" << MaskCardNumber(cardNo) << "from"
                                       << TillOf(call) << "->" << OutcomeText(a.outcome);
        // Failed means the store could not answer, so it is thrown and the caller gets an error
        // rather than a refusal.
        if (a.outcome == Outcome::Failed)
            throw ServiceFailure(a.message.toStdString());
        if (a.outcome == Outcome::Refused)
            return Refused(a.message);
        // Positions the module expects but the store does not keep are sent as zeros; points go
        // out as a double like the money fields.
        const nlohmann::json answer = {"0",
                                       Yuan(a.card.balanceFen),
                                       0.0,
                                       a.card.cardNo.toStdString(),
                                       0,
                                       a.card.memberAccount.toStdString(),
                                       double(a.card.points),
                                       0.0,
                                       0};
        // A token is issued only on success, bound to the number as the till sent it and to the
        // calling till.
        return {{"ok", true}, {"answer", answer}, {"token", tokens_.issue(Subject(type, cardNo), call.till)}};
    }
    const QString certificateNo = Text(params, 1);
    // The unit code in element 2 plays no part in the certificate lookup.
    const CertificateAnswer a = store_.queryCertificate(certificateNo);
    qCInfo(lcCardServer).noquote() << "QueryCard certificate" << MaskCardNumber(certificateNo) << "from"
                                   << TillOf(call) << "->" << OutcomeText(a.outcome);
    if (a.outcome == Outcome::Failed)
        throw ServiceFailure(a.message.toStdString());
    if (a.outcome == Outcome::Refused)
        return Refused(a.message);
    const nlohmann::json answer = {"1", a.certificate.certificateNo.toStdString(),
                                   Yuan(a.certificate.faceValueFen), Yuan(a.certificate.deductionFen)};
    return {
        {"ok", true}, {"answer", answer}, {"token", tokens_.issue(Subject(type, certificateNo), call.till)}};
}

nlohmann::json CardService::payByCard(const nlohmann::json& params, const CallContext& call)
{
    Charge charge;
    ChargeAnswer a;
    // The card type decides both the array size and which elements are read: element 6 of a member
    // payment and element 4 of a certificate payment are skipped. A certificate payment carries no
    // amount, as the store books its face value.
    const bool member = CardType(params) == QLatin1String("0");
    if (member) {
        RequireArray(params, 10, "a member card payment");
        charge.documentNo = Text(params, 1);
        charge.unitCode = Text(params, 2);
        charge.cardNo = Text(params, 3);
        charge.memberAccount = Text(params, 4);
        charge.amountFen = AmountFen(params, 5);
        charge.cashierCode = Text(params, 7);
        charge.cashierName = Text(params, 8);
        charge.stationNo = Text(params, 9);
    } else {
        RequireArray(params, 8, "a welfare certificate payment");
        charge.documentNo = Text(params, 1);
        charge.unitCode = Text(params, 2);
        charge.cardNo = Text(params, 3);
        charge.cashierCode = Text(params, 5);
        charge.cashierName = Text(params, 6);
        charge.stationNo = Text(params, 7);
    }
    // A blank document number gets its own refusal before the format test below, which would
    // reject it as well.
    if (charge.documentNo.trimmed().isEmpty())
        return Refused(QStringLiteral("缺少单据号"));
    // The document number must be a store number; unit, cashier and station codes may be empty.
    // Card number, member account and cashier name are not checked here.
    if (!StoreNumber(charge.documentNo) || !StoreNumber(charge.unitCode, true) ||
        !StoreNumber(charge.cashierCode, true) || !StoreNumber(charge.stationNo, true)) {
        qCWarning(lcCardServer).noquote() << "PayByCard refused: malformed document or code from"
                                          << TillOf(call) << "document" << LogText(charge.documentNo);
        return Refused(QStringLiteral("单据号或编码格式不对"));
    }
    // The payment id and the token travel in the call's context, not in the params array.
    charge.paymentId = QString::fromStdString(call.text("paymentId"));
    charge.till = QString::fromStdString(call.till);
    if (charge.paymentId.isEmpty() || charge.paymentId.size() > 64)
        return Refused(QStringLiteral("缺少支付编号"));
    const QString type = member ? QStringLiteral("0") : QStringLiteral("1");
    const std::string subject = Subject(type, charge.cardNo);
    const std::string token = call.text("token");
    // A resend of a payment already met needs no token: the store answers
    // it from the journal. A new one spends the token of its card's query.
    const StatusAnswer known = store_.paymentStatus(charge.paymentId, charge.till, false);
    if (known.outcome == Outcome::Failed)
        throw ServiceFailure(known.message.toStdString());
    const bool spent = !known.known;
    // Only a payment id new to the journal spends a token; take fails for a missing, expired or
    // spent token, and for one issued for another card or till.
    if (spent && !tokens_.take(token, subject, call.till)) {
        qCWarning(lcCardServer).noquote() << "PayByCard refused: no valid charge token from" << TillOf(call);
        return Refused(member ? QStringLiteral("会员卡未经密码验证,请重新刷卡")
                              : QStringLiteral("福利证未经查询验证,请重新输入券号"));
    }
    a = member ? store_.chargeMember(charge) : store_.chargeCertificate(charge);
    // The token goes back whenever the spend booked nothing new: a refusal, a failure, or a twin
    // request that booked the same payment first. The till can then try again without a fresh
    // query.
    if (spent && (a.outcome != Outcome::Done || a.replayed))
        tokens_.giveBack(token, subject, call.till);
    qCInfo(lcCardServer).noquote() << "PayByCard" << (member ? "member" : "certificate")
                                   << MaskCardNumber(charge.cardNo) << "document"
                                   << LogText(charge.documentNo) << "fen" << charge.amountFen << "from"
                                   << TillOf(call) << "->" << OutcomeText(a.outcome) << "journal"
                                   << a.journalId << (a.replayed ? "(repeat, not charged again)" : "");
    // Logged before the outcome becomes the answer, so failures reach the log too.
    if (a.outcome == Outcome::Failed)
        throw ServiceFailure(a.message.toStdString());
    if (a.outcome == Outcome::Refused)
        return Refused(a.message);
    return {{"ok", true}, {"journal", a.journalId}};
}

nlohmann::json CardService::paymentStatus(const nlohmann::json& params, const CallContext& call)
{
    const QString id = PaymentId(params);
    // A status question is a question like a card query: flooding them
    // fills no table.
    if (!queries_.admit(call.till)) {
        qCWarning(lcCardServer).noquote() << "PaymentStatus refused: too many queries from" << TillOf(call);
        return Refused(QStringLiteral("查询过于频繁,请稍后再试"));
    }
    const StatusAnswer a = store_.paymentStatus(id, TillOf(call));
    if (a.outcome == Outcome::Failed)
        throw ServiceFailure(a.message.toStdString());
    if (a.outcome == Outcome::Refused)
        return Refused(a.message);
    // Any state other than Done or Reversed, including an id that was closed or never met, reads
    // as "none".
    const char* state = a.state == PaymentState::Done       ? "done"
                        : a.state == PaymentState::Reversed ? "reversed"
                                                            : "none";
    qCInfo(lcCardServer).noquote() << "PaymentStatus from" << TillOf(call) << "->" << state;
    // The journal is 0 when the store has no row for the id.
    return {{"ok", true}, {"state", state}, {"journal", a.journalId}};
}

nlohmann::json CardService::reverseCharge(const nlohmann::json& params, const CallContext& call)
{
    // Neither rate-limited nor bound to a token; the store gives the charge back only to the till
    // that made it, and answers a second give-back as done.
    const QString id = PaymentId(params);
    const ChargeAnswer a = store_.reverseCharge(id, QString::fromStdString(call.till));
    qCInfo(lcCardServer).noquote() << "ReverseCharge journal" << a.journalId << "from" << TillOf(call) << "->"
                                   << OutcomeText(a.outcome);
    if (a.outcome == Outcome::Failed)
        throw ServiceFailure(a.message.toStdString());
    if (a.outcome == Outcome::Refused)
        return Refused(a.message);
    return {{"ok", true}, {"journal", a.journalId}};
}

nlohmann::json CardService::refundCharge(const nlohmann::json& params, const CallContext& call)
{
    RequireArray(params, 6, "a refund");
    Refund refund;
    // The refund id is the repeat key: the same id with the same card, sale and amount is answered
    // as done, and any other use of it is refused.
    refund.refundId = Text(params, 0);
    if (refund.refundId.isEmpty() || refund.refundId.size() > 64)
        throw InvalidParams("element 0 is not a refund id");
    refund.saleDocumentNo = Text(params, 1);
    refund.cardNo = Text(params, 2);
    // The amount is in fen like a charge's; the store refuses zero and negative ones.
    refund.amountFen = AmountFen(params, 3);
    refund.returnDocumentNo = Text(params, 4);
    refund.cashierCode = Text(params, 5);
    // The array carries no unit code, cashier name or station, so those fields keep whatever a new
    // Refund holds.
    refund.till = QString::fromStdString(call.till);
    // Both document numbers are required and the cashier code is optional; the card number is left
    // to the store, which looks up the sale's charges on it.
    if (!StoreNumber(refund.saleDocumentNo) || !StoreNumber(refund.returnDocumentNo) ||
        !StoreNumber(refund.cashierCode, true)) {
        qCWarning(lcCardServer).noquote() << "RefundCharge refused: malformed document or code from"
                                          << TillOf(call) << "document" << LogText(refund.saleDocumentNo);
        return Refused(QStringLiteral("单据号或编码格式不对"));
    }
    const ChargeAnswer a = store_.refundCharge(refund);
    qCInfo(lcCardServer).noquote() << "RefundCharge member" << MaskCardNumber(refund.cardNo) << "sale"
                                   << LogText(refund.saleDocumentNo) << "return"
                                   << LogText(refund.returnDocumentNo) << "fen" << refund.amountFen << "from"
                                   << TillOf(call) << "->" << OutcomeText(a.outcome) << "journal"
                                   << a.journalId << (a.replayed ? "(repeat, not refunded again)" : "");
    if (a.outcome == Outcome::Failed)
        throw ServiceFailure(a.message.toStdString());
    if (a.outcome == Outcome::Refused)
        return Refused(a.message);
    // Unlike a charge, a refund answer says whether it was a repeat.
    return {{"ok", true}, {"journal", a.journalId}, {"replayed", a.replayed}};
}

nlohmann::json CardService::journalForDay(const nlohmann::json& params, const CallContext& call)
{
    RequireArray(params, 1, "a day");
    const QString day = Text(params, 0);
    // Eight characters that form a real calendar day, so a 30th of February is refused.
    if (day.size() != 8 || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw InvalidParams("element 0 is not a day (YYYYMMDD)");
    JournalPage page;
    // At least one row per page, even when journalPage is set to 0 or less.
    page.limit = qMax(1, settings_.journalPage);
    if (params.size() > 1) {
        // The after id must be a whole number of 0 or more; 1.5, -1 and "5" are all refused.
        if (!params[1].is_number_integer() || params[1].get<qint64>() < 0)
            throw InvalidParams("element 1 is not a journal id");
        page.afterId = params[1].get<qint64>();
    }
    // A till reads its own charges; the whole store's are for the tills
    // that make the store's reports.
    const bool wholeStore = settings_.reportTills.count(call.till) > 0;
    // For a report till page.till stays null, and the store then adds no till filter at all.
    if (!wholeStore)
        page.till = QString::fromStdString(call.till);
    const Result<QList<JournalRecord>> rows = store_.journalForDay(day, page);
    if (!rows)
        throw ServiceFailure(rows.error().toStdString());
    nlohmann::json entries = nlohmann::json::array();
    for (const JournalRecord& r : rows.value())
        entries.push_back({{"id", r.id},
                           {"card_type", r.cardType.toStdString()},
                           {"card_no", (wholeStore ? r.cardNo : MaskCardNumber(r.cardNo)).toStdString()},
                           {"document_no", r.documentNo.toStdString()},
                           {"unit_code", r.unitCode.toStdString()},
                           {"cashier_code", r.cashierCode.toStdString()},
                           {"till", r.till.toStdString()},
                           {"amount_fen", r.amountFen},
                           {"state", r.state.toStdString()},
                           {"created_at", r.createdAt.toStdString()}});
    qCInfo(lcCardServer).noquote() << "JournalForDay" << day << "from" << TillOf(call) << "->"
                                   << rows.value().size() << "charges";
    nlohmann::json result = {{"ok", true}, {"entries", entries}};
    // A full page may have more after it: the caller asks again from "next".
    if (rows.value().size() >= page.limit)
        result["next"] = rows.value().constLast().id;
    return result;
}

} // namespace qiantai::cardd

// A return's card refunds against a scripted terminal and card front-end.
#include "screens/returns/cardrefunds.h"

#include "qiantai/hostcontract.h"

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// A terminal transaction of the sale: its reference, serial and fen left.
QVariantList Transaction(const QString& code, const QString& reference, const QString& serial, qint64 fen)
{
    return {QStringLiteral("01"),
            QStringLiteral("0000000003"),
            QStringLiteral("20240615"),
            code,
            QStringLiteral("6222****0005"),
            QString::number(fen),
            QStringLiteral("103000"),
            QStringLiteral("0615"),
            reference,
            QStringLiteral("123456"),
            QString(),
            serial,
            QString()};
}

DataPacket Cards(const QList<QVariantList>& rows)
{
    DataPacket p = contract::PacketWithColumns(contract::CardColumns);
    for (const QVariantList& r : rows)
        p.appendRow(r);
    return p;
}

QByteArray Response(const char* code, const char* reference)
{
    QByteArray r(91, ' ');
    r.replace(0, 6, code);
    r.replace(8, 12, "6222****0005");
    r.replace(79, 12, reference);
    return r;
}

class Scripted : public ReturnCardGateway {
public:
    CardTerminalResult transact(const QByteArray& request) override
    {
        terminal.append(request);
        return terminalAnswers.isEmpty() ? CardTerminalResult{false, {}, QStringLiteral("no terminal")}
                                         : terminalAnswers.takeFirst();
    }
    CardFrontEndResult refundMemberCard(const QVariantList& request) override
    {
        frontEnd.append(request);
        return frontEndAnswers.isEmpty() ? CardFrontEndResult{} : frontEndAnswers.takeFirst();
    }
    QList<QByteArray> terminal;
    QList<CardTerminalResult> terminalAnswers;
    QList<QVariantList> frontEnd;
    QList<CardFrontEndResult> frontEndAnswers;
};

CardFrontEndResult FrontEnd(CardFrontEndStatus status, const QString& text = QString())
{
    CardFrontEndResult r;
    r.status = status;
    r.refusal = text;
    r.error = text;
    return r;
}

// The sale paid 100.00 by member card 8800000001, of which an earlier
// return refunded 20.00.
CardRefundContext Context(const DataPacket& cards)
{
    ReturnPaymentKind member;
    member.type = paytype::MemberCard;
    member.card = QStringLiteral("8800000001");
    member.paid = 100;
    member.refundable = 80;
    return {QStringLiteral("0000000009"),
            QStringLiteral("0000000003"),
            QStringLiteral("01"),
            QStringLiteral("0001"),
            QStringLiteral("20240616"),
            cards,
            {member},
            [] { return QDateTime(QDate(2024, 6, 16), QTime(10, 30, 5)); }};
}

} // namespace

TEST(PlanBankRefund, ApprovedTransactionsGiveBackWhatIsLeftOfEachInOrder)
{
    const DataPacket cards = Cards(
        {Transaction(QStringLiteral("PCA"), QStringLiteral("103000000001"), QStringLiteral("S1"), 10000),
         Transaction(QStringLiteral("D05"), QStringLiteral("103000000002"), QStringLiteral("S2"), 0),
         Transaction(QStringLiteral("PCA"), QStringLiteral("103000000003"), QStringLiteral("S3"), 5000)});
    const struct {
        double amount;
        QList<std::pair<QString, qint64>> parts; // serial, fen
        bool ok;
    } cases[] = {
        {50, {{QStringLiteral("S1"), 5000}}, true},
        {100, {{QStringLiteral("S1"), 10000}}, true},
        {120.5, {{QStringLiteral("S1"), 10000}, {QStringLiteral("S3"), 2050}}, true},
        {150, {{QStringLiteral("S1"), 10000}, {QStringLiteral("S3"), 5000}}, true},
        {150.01, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const Result<QList<BankRefundPart>> plan = PlanBankRefund(cards, c.amount);
        ASSERT_EQ(plan.ok(), c.ok);
        if (!plan)
            continue;
        QList<std::pair<QString, qint64>> got;
        for (const BankRefundPart& p : plan.value())
            got.append({p.serial, p.fen});
        EXPECT_EQ(got, c.parts);
    }
}

TEST(ReturnCardRefunds, BankAndMemberCardRefundsGoThroughOnceAndAreRecorded)
{
    Scripted gateway;
    ReturnCardRefunds refunds(
        gateway, Context(Cards({Transaction(QStringLiteral("PCA"), QStringLiteral("103000000001"),
                                            QStringLiteral("S1"), 30000)})));
    const QList<ReturnRefund> kinds{
        {paytype::BankCard, 120, {}, {}, 0},
        {paytype::MemberCard, 45.5, QStringLiteral("8800000001"), QStringLiteral("M00000001"), 0},
        {paytype::Cash, 10, {}, {}, 0}};
    // The terminal refunds; the front-end's answer is lost the first time.
    gateway.terminalAnswers = {{true, Response("000000", "103100000007"), {}}};
    gateway.frontEndAnswers = {FrontEnd(CardFrontEndStatus::OutcomeUnknown, QStringLiteral("time-out")),
                               FrontEnd(CardFrontEndStatus::Ok)};
    ReturnCardRefunds::Outcome o = refunds.run(kinds);
    EXPECT_EQ(o.status, ReturnCardRefunds::Status::Unknown);
    EXPECT_EQ(o.refund.type, paytype::MemberCard);
    EXPECT_TRUE(refunds.started(paytype::BankCard, QString()));
    // An outcome not known counts as started: it is never moved to cash.
    EXPECT_TRUE(refunds.started(paytype::MemberCard, QStringLiteral("8800000001")));
    o = refunds.run(kinds);
    EXPECT_EQ(o.status, ReturnCardRefunds::Status::Done) << o.message.toStdString();
    // Asked again: nothing more is sent.
    EXPECT_EQ(refunds.run(kinds).status, ReturnCardRefunds::Status::Done);

    ASSERT_EQ(gateway.terminal.size(), 1);
    EXPECT_EQ(gateway.terminal[0].left(26), QByteArray("01000000012000103000000001"));
    ASSERT_EQ(gateway.frontEnd.size(), 2);
    EXPECT_EQ(gateway.frontEnd[0], gateway.frontEnd[1]); // the same refund id both times
    EXPECT_EQ(gateway.frontEnd[0],
              (QVariantList{MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000001"), 2000,
                                           4550, QStringLiteral("0001")),
                            QStringLiteral("0000000003"), QStringLiteral("8800000001"), 45.5,
                            QStringLiteral("0000000009"), QStringLiteral("0001")}));

    ASSERT_EQ(refunds.records().Count(), 1);
    const TXykDetail& r = refunds.records()[0];
    EXPECT_EQ(r.f_Djh, QStringLiteral("0000000009"));
    EXPECT_EQ(r.f_Jydm, QStringLiteral("PCA"));
    EXPECT_EQ(r.f_Jyje, QStringLiteral("-12000"));
    EXPECT_EQ(r.f_YposLsh, QStringLiteral("S1"));
    EXPECT_EQ(r.f_2gxx, QStringLiteral("103100000007"));
    EXPECT_EQ(r.f_Rzrq, QStringLiteral("20240616"));
    EXPECT_EQ(r.f_Jysk, QStringLiteral("103005"));
}

TEST(ReturnCardRefunds, RefusalsStopBeforeAnythingIsRecordedForThatKind)
{
    const DataPacket cards = Cards(
        {Transaction(QStringLiteral("PCA"), QStringLiteral("103000000001"), QStringLiteral("S1"), 5000)});
    const QList<ReturnRefund> bank{{paytype::BankCard, 50, {}, {}, 0}};
    const QList<ReturnRefund> member{{paytype::MemberCard, 5, QStringLiteral("8800000001"), {}, 0}};
    const struct {
        const char* name;
        QList<ReturnRefund> kinds;
        QList<CardTerminalResult> terminal;
        QList<CardFrontEndResult> frontEnd;
        ReturnCardRefunds::Status status;
        const char* message;
    } cases[] = {
        {"terminal declines",
         bank,
         {{true, Response("D00064", "103100000008"), {}}},
         {},
         ReturnCardRefunds::Status::Refused,
         "D00064"},
        {"no terminal", bank, {}, {}, ReturnCardRefunds::Status::Refused, "no terminal"},
        {"more than the sale's transactions",
         {{paytype::BankCard, 50.01, {}, {}, 0}},
         {},
         {},
         ReturnCardRefunds::Status::Refused,
         "50.00"},
        {"front-end refuses",
         member,
         {},
         {FrontEnd(CardFrontEndStatus::Refused, QStringLiteral("超过"))},
         ReturnCardRefunds::Status::Refused,
         "超过"},
        {"front-end unreachable",
         member,
         {},
         {FrontEnd(CardFrontEndStatus::ConnectionFailed, QStringLiteral("连不上"))},
         ReturnCardRefunds::Status::Refused,
         "连不上"},
        {"answer lost",
         member,
         {},
         {FrontEnd(CardFrontEndStatus::OutcomeUnknown, QStringLiteral("超时"))},
         ReturnCardRefunds::Status::Unknown,
         "超时"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted gateway;
        gateway.terminalAnswers = c.terminal;
        gateway.frontEndAnswers = c.frontEnd;
        ReturnCardRefunds refunds(gateway, Context(cards));
        const ReturnCardRefunds::Outcome o = refunds.run(c.kinds);
        EXPECT_EQ(o.status, c.status);
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.message))) << o.message.toStdString();
        // An answer lost may have refunded: it counts until asked again.
        EXPECT_EQ(refunds.anyDone(), c.status == ReturnCardRefunds::Status::Unknown);
        EXPECT_EQ(refunds.records().Count(), 0);
    }
}

// The same refund asked again - after a lost answer, or by the same
// cashier after the till stopped before the return was recorded - has the
// same id, so the card server answers it as done; any other refund has
// its own.
TEST(MemberRefundId, TheSameRefundOnlyHasTheSameId)
{
    const QString first = MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000001"), 2000,
                                         4550, QStringLiteral("0001"));
    EXPECT_EQ(first, MemberRefundId(QStringLiteral("0000000003"), QStringLiteral(" 8800000001 "), 2000, 4550,
                                    QStringLiteral("0001")));
    const QString others[] = {
        MemberRefundId(QStringLiteral("0000000004"), QStringLiteral("8800000001"), 2000, 4550,
                       QStringLiteral("0001")),
        MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000002"), 2000, 4550,
                       QStringLiteral("0001")),
        MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000001"), 6550, 4550,
                       QStringLiteral("0001")),
        MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000001"), 2000, 4551,
                       QStringLiteral("0001")),
        MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000001"), 2000, 4550,
                       QStringLiteral("0002")),
    };
    for (const QString& other : others)
        EXPECT_NE(other, first) << other.toStdString();
    // The card server takes ids of 64 characters at most.
    EXPECT_LE(MemberRefundId(QString(20, QLatin1Char('9')), QString(20, QLatin1Char('8')), 99999999999LL,
                             99999999999LL, QString(20, QLatin1Char('7')))
                  .size(),
              64);
}

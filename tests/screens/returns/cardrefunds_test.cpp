// A return's card refunds against a scripted terminal and card front-end.
#include "screens/returns/cardrefunds.h"

#include "qiantai/hostcontract.h"

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// A terminal transaction of the sale: its reference, serial and fen left.
QVariantList Transaction(const QString& code, const QString& reference, const QString& serial, qint64 fen)
{
    // Fields follow the column order of contract::CardColumns, which Cards gives its packet. Only
    // the code, fen, reference and serial change between calls, so every row shares 0000000003,
    // the number Context names as the sale. The fen goes in as a decimal string, for example 10000
    // for 100.00.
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

// Builds the sale's card packet from the given rows in order. With no rows it still carries every
// card column.
DataPacket Cards(const QList<QVariantList>& rows)
{
    DataPacket p = contract::PacketWithColumns(contract::CardColumns);
    for (const QVariantList& r : rows)
        p.appendRow(r);
    return p;
}

// A 91-byte terminal answer filled with spaces: the six-byte code at offset 0, the masked card at
// 8 to 19 and the reference at 79 to 90, so 79 + 12 ends exactly at the buffer's length. The tests
// treat code 000000 as an approval, and the reference comes back in the record's f_2gxx.
QByteArray Response(const char* code, const char* reference)
{
    QByteArray r(91, ' ');
    r.replace(0, 6, code);
    r.replace(8, 12, "6222****0005");
    r.replace(79, 12, reference);
    return r;
}

// Plays the gateway: each call appends its request to a log and answers from a queue the test
// sets. The log sizes show how often each refund really went out.
class Scripted : public ReturnCardGateway {
public:
    CardTerminalResult transact(const QByteArray& request) override
    {
        terminal.append(request);
        // With nothing queued, the terminal fails with the text no terminal, which the refusal
        // test looks for in the outcome message.
        return terminalAnswers.isEmpty() ? CardTerminalResult{false, {}, QStringLiteral("no terminal")}
                                         : terminalAnswers.takeFirst();
    }
    CardFrontEndResult refundMemberCard(const QVariantList& request) override
    {
        frontEnd.append(request);
        // Empty queues give a default front-end result here and a successful registration below,
        // so a test only queues the answers it cares about.
        return frontEndAnswers.isEmpty() ? CardFrontEndResult{} : frontEndAnswers.takeFirst();
    }
    Result<> registerBankRefund(const contract::RegisterCardRefund::Request& request) override
    {
        registered.append(request);
        return registerAnswers.isEmpty() ? Result<>() : registerAnswers.takeFirst();
    }
    // The terminal, frontEnd and registered lists log requests in call order; each answer list is
    // consumed from the front.
    QList<QByteArray> terminal;
    QList<CardTerminalResult> terminalAnswers;
    QList<QVariantList> frontEnd;
    QList<CardFrontEndResult> frontEndAnswers;
    QList<contract::RegisterCardRefund::Request> registered;
    QList<Result<>> registerAnswers;
};

// A terminal refund registered before, not part of a recorded return yet:
// `fen` of transaction S1 by `cashier`, part of a refund of `refundFen`.
QVariantList Pending(const QString& cashier, qint64 fen, qint64 refundFen)
{
    // Fifteen fields, two more than a Transaction row. The amount is negated, 103100000007 sits
    // where Transaction puts its reference and its serial, and S1 goes in the thirteenth field.
    // The cashier and the whole refund's fen follow as the two extra fields.
    return {QStringLiteral("01"),
            QStringLiteral("0000000008"),
            QStringLiteral("20240616"),
            QStringLiteral("PCA"),
            QStringLiteral("6222****0005"),
            QString::number(-fen),
            QStringLiteral("101500"),
            QStringLiteral("0616"),
            QStringLiteral("103100000007"),
            QStringLiteral("123456"),
            QString(),
            QStringLiteral("103100000007"),
            QStringLiteral("S1"),
            cashier,
            QString::number(refundFen)};
}

// Adds the pending-refund columns after the card columns. A row whose width differs from the
// packet's, such as a 13-field Transaction, gets two empty strings appended; a row of the packet's
// width goes in as it is.
DataPacket WithPending(const QList<QVariantList>& rows)
{
    DataPacket p = contract::PacketWithColumns(contract::CardColumns);
    for (const contract::ColumnSpec& c : contract::PendingCardColumns)
        p.addColumn(QString::fromLatin1(c.name), c.type, c.size);
    for (const QVariantList& r : rows)
        p.appendRow(r.size() == p.columnCount() ? r : r + QVariantList{QString(), QString()});
    return p;
}

// Puts the same text in both refusal and error, so the message checks below find it whichever
// field the refunds read for this status.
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
    // Paid 100 and refundable 80 mean 20.00, that is 2000 fen, already went back to this member
    // card. That 2000 is one of the values the expected member refund id is built from.
    ReturnPaymentKind member;
    member.type = paytype::MemberCard;
    member.card = QStringLiteral("8800000001");
    member.paid = 100;
    member.refundable = 80;
    // In order: this return's number 0000000009, the sale's number 0000000003, 01, cashier 0001
    // and date 20240616, then the sale's card packet, the payment kinds and a clock fixed at
    // 10:30:05, which the first refund test finds in its record as 103005.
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

// Three transactions: S1 with 10000 fen left, S2 with none and S3 with 5000, so at most 150.00 can
// go back. Each transaction gives up to what it has left, in order. For example, 120.50 is 12050
// fen: S1 gives 10000, S3 gives the other 2050, and S2 never shows up. 150.01 is one fen over the
// total and fails.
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
        // A failed plan has no parts to compare.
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
    // Bank 120.00 goes to the terminal, member card 45.50 goes to the card front-end, and cash
    // 10.00 goes to neither.
    const QList<ReturnRefund> kinds{
        {paytype::BankCard, 120, {}, {}, 0},
        {paytype::MemberCard, 45.5, QStringLiteral("8800000001"), QStringLiteral("M00000001"), 0},
        {paytype::Cash, 10, {}, {}, 0}};
    // The terminal refunds; the front-end's answer is lost the first time.
    gateway.terminalAnswers = {{true, Response("000000", "103100000007"), {}}};
    // The first member refund ends with OutcomeUnknown; the retry gets Ok.
    gateway.frontEndAnswers = {FrontEnd(CardFrontEndStatus::OutcomeUnknown, QStringLiteral("time-out")),
                               FrontEnd(CardFrontEndStatus::Ok)};
    // The first run stops at the member card with Unknown, after the bank refund has gone through.
    ReturnCardRefunds::Outcome o = refunds.run(kinds);
    EXPECT_EQ(o.status, ReturnCardRefunds::Status::Unknown);
    EXPECT_EQ(o.refund.type, paytype::MemberCard);
    EXPECT_TRUE(refunds.started(paytype::BankCard, QString()));
    // An outcome not known counts as started: it is never moved to cash.
    EXPECT_TRUE(refunds.started(paytype::MemberCard, QStringLiteral("8800000001")));
    // The second run sends only the member refund again; the bank refund already started is not
    // repeated.
    o = refunds.run(kinds);
    EXPECT_EQ(o.status, ReturnCardRefunds::Status::Done) << o.message.toStdString();
    // Asked again: nothing more is sent.
    EXPECT_EQ(refunds.run(kinds).status, ReturnCardRefunds::Status::Done);

    ASSERT_EQ(gateway.terminal.size(), 1);
    // The request starts with 01, then the fen as twelve digits (000000012000 for 120.00), then
    // the reference of transaction S1 being refunded.
    EXPECT_EQ(gateway.terminal[0].left(26), QByteArray("01000000012000103000000001"));
    ASSERT_EQ(gateway.frontEnd.size(), 2);
    EXPECT_EQ(gateway.frontEnd[0], gateway.frontEnd[1]); // the same refund id both times
    // The id takes the sale, the card, the 2000 fen refunded before, 4550 fen for 45.50 and the
    // cashier. The other fields carry the sale, the card, the amount in yuan, this return and the
    // cashier.
    EXPECT_EQ(gateway.frontEnd[0],
              (QVariantList{MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000001"), 2000,
                                           4550, QStringLiteral("0001")),
                            QStringLiteral("0000000003"), QStringLiteral("8800000001"), 45.5,
                            QStringLiteral("0000000009"), QStringLiteral("0001")}));

    // Only the terminal's refund becomes a card record; the member card and cash refunds add none.
    ASSERT_EQ(refunds.records().Count(), 1);
    const TXykDetail& r = refunds.records()[0];
    EXPECT_EQ(r.f_Djh, QStringLiteral("0000000009"));
    EXPECT_EQ(r.f_Jydm, QStringLiteral("PCA"));
    // The 120.00 refunded, as negative fen.
    EXPECT_EQ(r.f_Jyje, QStringLiteral("-12000"));
    EXPECT_EQ(r.f_YposLsh, QStringLiteral("S1"));
    // The reference the terminal answered with.
    EXPECT_EQ(r.f_2gxx, QStringLiteral("103100000007"));
    EXPECT_EQ(r.f_Rzrq, QStringLiteral("20240616"));
    // The date comes from the context and the time from its clock at 10:30:05.
    EXPECT_EQ(r.f_Jysk, QStringLiteral("103005"));
}

// Each case starts from a new gateway and new refunds, so queued answers and logs do not carry
// over.
TEST(ReturnCardRefunds, RefusalsStopBeforeAnythingIsRecordedForThatKind)
{
    const DataPacket cards = Cards(
        {Transaction(QStringLiteral("PCA"), QStringLiteral("103000000001"), QStringLiteral("S1"), 5000)});
    const QList<ReturnRefund> bank{{paytype::BankCard, 50, {}, {}, 0}};
    const QList<ReturnRefund> member{{paytype::MemberCard, 5, QStringLiteral("8800000001"), {}, 0}};
    // Only 5000 fen is left on S1, so 50.01 is refused before the terminal is asked, and the
    // message names 50.00, the most there is. The no terminal case leaves the queue empty, so
    // transact fails.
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
        // Each message carries the text from the terminal or the front-end, or the amount that
        // could be refunded.
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.message))) << o.message.toStdString();
        // An answer lost may have refunded: it counts until asked again.
        EXPECT_EQ(refunds.anyDone(), c.status == ReturnCardRefunds::Status::Unknown);
        // No case leaves a record, not even the lost answer.
        EXPECT_EQ(refunds.records().Count(), 0);
    }
}

// The terminal's approval is registered with the host before anything
// else; a registration that fails is tried again, never the refund.
TEST(ReturnCardRefunds, ATerminalRefundIsRegisteredAtOnceAndNeverSentTwice)
{
    Scripted gateway;
    ReturnCardRefunds refunds(
        gateway, Context(Cards({Transaction(QStringLiteral("PCA"), QStringLiteral("103000000001"),
                                            QStringLiteral("S1"), 30000)})));
    const QList<ReturnRefund> bank{{paytype::BankCard, 120, {}, {}, 0}};
    gateway.terminalAnswers = {{true, Response("000000", "103100000007"), {}}};
    // The host registration fails once, then succeeds.
    gateway.registerAnswers = {Failure{QStringLiteral("主机连接中断")}, Result<>()};
    // The terminal has refunded but the registration failed, so the outcome is Unknown with the
    // host's message, and the bank card counts as started.
    ReturnCardRefunds::Outcome o = refunds.run(bank);
    EXPECT_EQ(o.status, ReturnCardRefunds::Status::Unknown);
    EXPECT_TRUE(o.message.contains(QStringLiteral("主机连接中断"))) << o.message.toStdString();
    EXPECT_TRUE(refunds.started(paytype::BankCard, QString()));
    // Run again: the same refund is registered once more and the terminal is not asked.
    o = refunds.run(bank);
    EXPECT_EQ(o.status, ReturnCardRefunds::Status::Done) << o.message.toStdString();
    EXPECT_EQ(gateway.terminal.size(), 1);
    ASSERT_EQ(gateway.registered.size(), 2);
    // Both registrations carry the same request: sale, return, cashier, 12000 fen, and one card
    // row with -12000, the terminal's reference and S1.
    for (const contract::RegisterCardRefund::Request& r : gateway.registered) {
        EXPECT_EQ(r.original, QStringLiteral("0000000003"));
        EXPECT_EQ(r.number, QStringLiteral("0000000009"));
        EXPECT_EQ(r.cashier, QStringLiteral("0001"));
        EXPECT_EQ(r.refundFen, 12000);
        ASSERT_EQ(r.card.rowCount(), 1);
        EXPECT_EQ(r.card.value(0, QStringLiteral("f_Jyje")).toString(), QStringLiteral("-12000"));
        EXPECT_EQ(r.card.value(0, QStringLiteral("f_Poslsh")).toString(), QStringLiteral("103100000007"));
        EXPECT_EQ(r.card.value(0, QStringLiteral("f_YposLsh")).toString(), QStringLiteral("S1"));
    }
    // The record is kept once even though registration took two calls.
    ASSERT_EQ(refunds.records().Count(), 1);
}

// A return started again after the till stopped between the terminal's
// refund and the recording: the same cashier's refund of the same amount is
// taken in without the terminal; any other is a refund already made to the
// card, refused here and never moved to cash.
TEST(ReturnCardRefunds, ARefundMadeBeforeIsTakenInOnlyWhenItIsTheSameRefund)
{
    // S1 has 18000 fen left after the pending 12000. At 120.00, the pending 12000 is the whole
    // 12000 refund, so nothing is sent. At 150.00, the pending part covers 12000 of 15000, so the
    // 3000 still owed is sent. Cashier 0002 is refused with a message naming 0001, and 100.00 is
    // refused with a message naming 120.00, the pending refund's amount.
    const struct {
        const char* name;
        QString cashier;
        double amount;
        qint64 pendingRefundFen; // the whole refund the pending part belonged to
        ReturnCardRefunds::Status status;
        QList<qint64> sent; // fen the terminal is asked to refund
        const char* message;
    } cases[] = {
        {"same cashier, same amount",
         QStringLiteral("0001"),
         120,
         12000,
         ReturnCardRefunds::Status::Done,
         {},
         ""},
        {"same cashier, the rest of a refund in parts",
         QStringLiteral("0001"),
         150,
         15000,
         ReturnCardRefunds::Status::Done,
         {3000},
         ""},
        {"another cashier",
         QStringLiteral("0002"),
         120,
         12000,
         ReturnCardRefunds::Status::Refused,
         {},
         "0001"},
        {"another amount",
         QStringLiteral("0001"),
         100,
         12000,
         ReturnCardRefunds::Status::Refused,
         {},
         "120.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted gateway;
        gateway.terminalAnswers = {{true, Response("000000", "103100000011"), {}}};
        // The host answers the sale's transaction net of the pending refund.
        CardRefundContext context = Context(WithPending(
            {Transaction(QStringLiteral("PCA"), QStringLiteral("103000000001"), QStringLiteral("S1"), 18000),
             Pending(QStringLiteral("0001"), 12000, c.pendingRefundFen)}));
        // Only this return's cashier changes between cases; the pending row always names 0001.
        context.cashier = c.cashier;
        ReturnCardRefunds refunds(gateway, context);
        // Money went back to the card before this return: never to cash.
        EXPECT_TRUE(BankRefundPending(context.originalCards));
        EXPECT_TRUE(refunds.started(paytype::BankCard, QString()));
        const ReturnCardRefunds::Outcome o = refunds.run({{paytype::BankCard, c.amount, {}, {}, 0}});
        EXPECT_EQ(o.status, c.status) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.message))) << o.message.toStdString();
        QList<qint64> sent;
        for (const QByteArray& r : gateway.terminal)
            sent.append(r.mid(2, 12).toLongLong());
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(gateway.registered.size(), c.sent.size()); // only refunds made here
        // Either way the card has had money back: it never goes to cash.
        EXPECT_TRUE(refunds.started(paytype::BankCard, QString()));
        if (c.status != ReturnCardRefunds::Status::Done) {
            EXPECT_EQ(refunds.records().Count(), 0);
            continue;
        }
        // One record for the pending refund taken in, plus one for each part sent.
        ASSERT_EQ(refunds.records().Count(), 1 + c.sent.size());
        const TXykDetail& taken = refunds.records()[0];
        EXPECT_EQ(taken.f_Djh, QStringLiteral("0000000009")); // the return that records it
        EXPECT_EQ(taken.f_Jyje, QStringLiteral("-12000"));
        // The pending row's terminal reference and its time 101500 are kept, not the clock's
        // 10:30:05.
        EXPECT_EQ(taken.f_Poslsh, QStringLiteral("103100000007"));
        EXPECT_EQ(taken.f_YposLsh, QStringLiteral("S1"));
        EXPECT_EQ(taken.f_Jysk, QStringLiteral("101500"));
    }
}

// The same refund asked again - after a lost answer, or by the same
// cashier after the till stopped before the return was recorded - has the
// same id, so the card server answers it as done; any other refund has
// its own.
TEST(MemberRefundId, TheSameRefundOnlyHasTheSameId)
{
    // Same sale, card, earlier refund, amount and cashier; the card number with spaces around it
    // gives the same id.
    const QString first = MemberRefundId(QStringLiteral("0000000003"), QStringLiteral("8800000001"), 2000,
                                         4550, QStringLiteral("0001"));
    EXPECT_EQ(first, MemberRefundId(QStringLiteral("0000000003"), QStringLiteral(" 8800000001 "), 2000, 4550,
                                    QStringLiteral("0001")));
    // Each of these changes one argument: the sale, the card, the fen refunded before, the fen
    // now, or the cashier.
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

/*
 * Tests the store side of member card refunds. The first test runs the same
 * journal-against-returns reconciliation as the separate refund reconciliation test. The second
 * test runs the till's refund client against a real card server on the loopback. It charges a demo
 * card, then refunds part of the charge twice with the same request and once for more than is
 * left. The card balance at the end shows that the repeated request moved no money.
 */
#include "cardserverkit.h"
#include "devices/cardfrontend.h"
#include "store/cardreconciliation.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>

using namespace qiantai;
using namespace qiantai::host;

// The card server journals a member card refund under the return's number
// with a negative amount; the store books the return's refund the same way.
TEST(CardRefundReconciliation, RefundRowsOfTheJournalPairWithTheReturnsRefunds)
{
    const QVariantList answer = {
        QVariantMap{{"id", 1},
                    {"card_type", "0"},
                    {"card_no", "M1"},
                    {"document_no", "D"},
                    {"cashier_code", "0001"},
                    {"amount_fen", 8000},
                    {"state", "done"}},
        QVariantMap{{"id", 2},
                    {"card_type", "0"},
                    {"card_no", "M1"},
                    {"document_no", "R"},
                    {"cashier_code", "0002"},
                    {"amount_fen", -3000},
                    {"state", "refund"}},
    };
    QList<JournalEntry> journal;
    QString error;
    ASSERT_TRUE(JournalFromAnswer(answer, &journal, &error)) << error.toStdString();
    ASSERT_EQ(journal.size(), 2);
    // -3000 fen reads as -30, and the refund row's state leaves reversed false.
    EXPECT_DOUBLE_EQ(journal[1].amount, -30);
    EXPECT_FALSE(journal[1].reversed);

    using Kind = CardDifference::Kind;
    const int member = paytype::MemberCard;
    const QString card = QStringLiteral("M1");
    const struct {
        const char* name;
        QList<StoredCardPayment> stored;
        QList<Kind> differences;
    } cases[] = {
        {"the refund booked as refunded",
         {{"D", "0001", member, card, 80}, {"R", "0002", member, card, -30, "D"}},
         {}},
        {"the refund booked with another amount",
         {{"D", "0001", member, card, 80}, {"R", "0002", member, card, -20, "D"}},
         {Kind::AmountDiffers}},
        {"the refund made but the return not booked", {{"D", "0001", member, card, 80}}, {Kind::JournalOnly}},
    };
    for (const auto& c : cases) {
        QList<Kind> kinds;
        for (const CardDifference& d : ReconcileCardPayments(c.stored, journal))
            kinds.append(d.kind);
        // Because of the sort, the expected lists must be in ascending Kind order.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, c.differences) << c.name;
    }
}

// The till's client of the card server's refunds: done, a repeat answered
// as done, and a refusal with the server's text.
TEST(CardRefundClient, RefundChargeThroughTheCardServer)
{
    qiantai::test::DemoCardStore cards;
    ASSERT_TRUE(cards.ok) << cards.error.toStdString();
    cardd::Charge charge;
    charge.documentNo = QStringLiteral("S1");
    charge.cardNo = QStringLiteral("8800000001");
    charge.memberAccount = QStringLiteral("M00000001");
    charge.amountFen = 10000;
    charge.paymentId = QStringLiteral("p1");
    charge.till = QStringLiteral("127.0.0.1");
    // A refund can only go against an existing charge; this charge takes 10000 fen from the card
    // under document S1.
    ASSERT_EQ(cards.store->chargeMember(charge).outcome, cardd::Outcome::Done);
    cardd::CardService service(*cards.store);
    qiantai::test::RunningCardServer server(cardd::CardMethods(service));
    ASSERT_TRUE(server.ok) << server.error;
    CardFrontEndSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    // The client reaches the server through the port the running server reports.
    settings.port = server.port();
    CardFrontEndClient client(settings);

    // The request names the charged document S1, the card, the amount in yuan (60.0 against the
    // charge's 10000 fen), and the return R1 with its cashier. Its first element is what the later
    // request changes to make a new refund.
    const QVariantList refund{QStringLiteral("R1-6-8800000001"),
                              QStringLiteral("S1"),
                              QStringLiteral("8800000001"),
                              60.0,
                              QStringLiteral("R1"),
                              QStringLiteral("0001")};
    // The identical request sent twice must answer Ok both times; the balance check at the end
    // shows that 60.00 went back only once.
    for (int round = 0; round < 2; ++round) {
        const CardFrontEndResult r = client.refundCharge(refund);
        EXPECT_EQ(r.status, CardFrontEndStatus::Ok) << round << r.error.toStdString();
    }
    QVariantList over = refund;
    over[0] = QStringLiteral("R2-6-8800000001");
    // 100.00 charged minus 60.00 refunded leaves 40.00, so 40.01 is one fen too many, and the
    // refusal must quote the 40.00 still refundable.
    over[3] = 40.01;
    const CardFrontEndResult r = client.refundCharge(over);
    EXPECT_EQ(r.status, CardFrontEndStatus::Refused);
    EXPECT_TRUE(r.refusal.toString().contains(QStringLiteral("40.00"))) << r.refusal.toString().toStdString();
    // Read as a starting 50000 fen, minus the 10000 charge, plus 6000 refunded once, giving 46000.
    EXPECT_EQ(cards.store->readMember(QStringLiteral("8800000001")).value().balanceFen, 50000 - 10000 + 6000);
}

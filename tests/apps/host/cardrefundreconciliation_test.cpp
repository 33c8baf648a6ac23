/*
 * Checks that member card refunds pair up in reconciliation. A card server answer with one charge
 * row and one refund row is turned into journal entries. Those entries are compared with three
 * versions of the store's booked card payments. Each case lists the difference kinds it expects.
 */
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
    // amount_fen is in fen, so the row's -3000 reads as -30. A row whose state is refund still
    // counts as not reversed, so it is not taken as a charge given back.
    EXPECT_DOUBLE_EQ(journal[1].amount, -30);
    EXPECT_FALSE(journal[1].reversed);

    using Kind = CardDifference::Kind;
    const int member = paytype::MemberCard;
    const QString card = QStringLiteral("M1");
    // Stored payments read as document, cashier, pay type, card, amount and, for a refund, the
    // sale it refunds; here R's refund points back at D.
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
        // The sort makes the order of ReconcileCardPayments' output irrelevant, but it also means
        // each expected list must be written in ascending Kind order.
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, c.differences) << c.name;
    }
}

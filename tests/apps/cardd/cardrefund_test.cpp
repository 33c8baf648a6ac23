/*
 * Tests the card store's refunds on the demo cards, on SQLite and on PostgreSQL when the tests'
 * private server is available. The parameterised fixture charges 120.00 of the card's 500.00 to
 * sale S1 from till-01 in SetUp. Each test then refunds from till-02 and checks the outcome, the
 * replay flag, the balance and the day's journal. One test runs four threads against one store to
 * show that concurrent refunds stay within the charges. A separate unparameterised test goes
 * through CardService's JSON parameter array for RefundCharge.
 */
#include "cardclock.h"
#include "cardserverkit.h"
#include "cardservice.h"
#include "cardstore.h"
#include "pgserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qiantai::cardd;
using nlohmann::json;

namespace {

// The demo member card used throughout; the balances below imply it starts at 50000 fen and holds
// 38000 after SetUp's charge.
const QString Card = QStringLiteral("8800000001");

// The demo cards on SQLite, or on a new database of the tests' private
// PostgreSQL server (skipped without one).
class Refunds : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        StoreLocation on;
        // Only the PostgreSQL parameter fills in a location; the SQLite case keeps a
        // default-constructed StoreLocation.
        if (std::string(GetParam()) == "postgresql") {
            qiantai::host::test::PgServer* server = qiantai::host::test::PgServer::instance();
            if (!server)
                GTEST_SKIP() << "no PostgreSQL server";
            const qiantai::Result<StoreLocation> parsed = ParseStoreLocation(server->createDatabase());
            ASSERT_TRUE(parsed) << parsed.error().toStdString();
            on = parsed.value();
        }
        // cards_ owns the store; store_ below is a borrowed pointer that is valid only while
        // cards_ lives.
        cards_ = std::make_unique<qiantai::test::DemoCardStore>(true, on);
        ASSERT_TRUE(cards_->ok) << cards_->error.toStdString();
        store_ = cards_->store.get();
        // 120.00 of the 500.00 on the card paid sale S1 at till-01.
        ASSERT_EQ(store_->chargeMember(charge(QStringLiteral("S1"), 12000, QStringLiteral("p1"))).outcome,
                  Outcome::Done);
    }

    // Every charge made here is from till-01 by cashier 0001 against account M00000001, so the
    // tests vary only the document, the amount in fen and the payment id.
    static Charge charge(const QString& document, qint64 fen, const QString& paymentId)
    {
        Charge c;
        c.documentNo = document;
        c.unitCode = QStringLiteral("0101");
        c.cardNo = Card;
        c.memberAccount = QStringLiteral("M00000001");
        c.amountFen = fen;
        c.cashierCode = QStringLiteral("0001");
        c.paymentId = paymentId;
        c.till = QStringLiteral("till-01");
        return c;
    }

    // A refund asked by till-02: any till of the store may refund.
    static Refund refund(const QString& id, qint64 fen, const QString& sale = QStringLiteral("S1"),
                         const QString& card = Card)
    {
        Refund r;
        r.refundId = id;
        r.saleDocumentNo = sale;
        // The return number is "R" plus up to ten characters of the id, e.g. "T1-8" gives "RT1-8";
        // the journal check at the end relies on that leading 'R'.
        r.returnDocumentNo = QStringLiteral("R") + id.left(10);
        r.cardNo = card;
        r.amountFen = fen;
        r.cashierCode = QStringLiteral("0002");
        r.till = QStringLiteral("till-02");
        return r;
    }

    // A failed read is reported through EXPECT and then returns -1, so the balance comparison that
    // follows fails as well.
    qint64 balance()
    {
        const qiantai::Result<MemberCard> c = store_->readMember(Card);
        EXPECT_TRUE(c) << c.error().toStdString();
        return c ? c.value().balanceFen : -1;
    }

    std::unique_ptr<qiantai::test::DemoCardStore> cards_;
    CardStore* store_ = nullptr;
};

} // namespace

// The name generator makes the parameter the test-name suffix, so runs show up as …/sqlite and
// …/postgresql.
INSTANTIATE_TEST_SUITE_P(Stores, Refunds, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

// The steps run in order on one store, so each one sees the state the previous steps left. From
// 38000 fen, a refund of 5000 gives 43000. The same id again is answered Done with replayed set,
// and nothing moves. The same id with another amount is refused. Since 7000 of the 12000 charge is
// left, 7001 is refused and 7000 is accepted, bringing the card back to 50000. After that, even 1
// fen is refused.
TEST_P(Refunds, PartialRefundsUpToTheChargeAndRepeatsAnsweredAsDone)
{
    const struct {
        const char* name;
        Refund refund;
        Outcome outcome;
        qint64 balanceAfter;
        bool replayed;
    } steps[] = {
        {"part of it", refund(QStringLiteral("T1-8"), 5000), Outcome::Done, 43000, false},
        {"the same id again", refund(QStringLiteral("T1-8"), 5000), Outcome::Done, 43000, true},
        {"the same id with another amount", refund(QStringLiteral("T1-8"), 4000), Outcome::Refused, 43000,
         false},
        {"more than is left", refund(QStringLiteral("T2-8"), 7001), Outcome::Refused, 43000, false},
        {"a sale the card did not pay", refund(QStringLiteral("T3-8"), 100, QStringLiteral("S9")),
         Outcome::Refused, 43000, false},
        {"another card than the sale's",
         refund(QStringLiteral("T4-8"), 100, QStringLiteral("S1"), QStringLiteral("8800000002")),
         Outcome::Refused, 43000, false},
        {"zero", refund(QStringLiteral("T5-8"), 0), Outcome::Refused, 43000, false},
        {"all that is left", refund(QStringLiteral("T6-8"), 7000), Outcome::Done, 50000, false},
        {"anything more", refund(QStringLiteral("T7-8"), 1), Outcome::Refused, 50000, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // refundCharge reports a refusal as an outcome with a message rather than by throwing, so
        // every step is checked the same way.
        const ChargeAnswer a = store_->refundCharge(s.refund);
        EXPECT_EQ(a.outcome, s.outcome) << a.message.toStdString();
        EXPECT_EQ(a.replayed, s.replayed);
        EXPECT_EQ(balance(), s.balanceAfter);
    }
    // A charge refunded in part or whole is not reversed on top.
    EXPECT_EQ(store_->reverseCharge(QStringLiteral("p1"), QStringLiteral("till-01")).outcome,
              Outcome::Refused);
    // The refused reversal must not move the balance restored by the refunds.
    EXPECT_EQ(balance(), 50000);
    // A reversed charge has nothing to refund.
    ASSERT_EQ(store_->chargeMember(charge(QStringLiteral("S2"), 1000, QStringLiteral("p2"))).outcome,
              Outcome::Done);
    // The 1000-fen charge p2 is reversed straight away, so the card is back at 50000 and sale S2
    // has nothing left to refund.
    ASSERT_EQ(store_->reverseCharge(QStringLiteral("p2"), QStringLiteral("till-01")).outcome, Outcome::Done);
    EXPECT_EQ(store_->refundCharge(refund(QStringLiteral("T8-8"), 100, QStringLiteral("S2"))).outcome,
              Outcome::Refused);

    // The journal lists the refunds, under the return's number, as money back.
    const qiantai::Result<QList<JournalRecord>> day =
        store_->journalForDay(CardClockNow().date().toString(QStringLiteral("yyyyMMdd")));
    ASSERT_TRUE(day) << day.error().toStdString();
    QList<qint64> refunded;
    // Only rows in state "refund" are collected. Refused and replayed requests must add no rows,
    // so exactly the two accepted refunds appear.
    for (const JournalRecord& r : day.value())
        if (r.state == QLatin1String("refund")) {
            EXPECT_TRUE(r.documentNo.startsWith(QLatin1Char('R')));
            refunded.append(r.amountFen);
        }
    // The amounts are negative as money going back to the card, and QList equality also checks
    // their order.
    EXPECT_EQ(refunded, (QList<qint64>{-5000, -7000}));
}

// With two charges on S1, 12000 + 8000, the balance is 50000 − 20000 = 30000. Refunding 15000
// spans both charges and leaves 5000 refundable. Each thread asks for 3000, and once one succeeds
// only 2000 remain, so exactly one can win. The balance ends at 30000 + 15000 + 3000 = 48000.
TEST_P(Refunds, TwoChargesOfOneSaleAndConcurrentRefundsNeverExceedThem)
{
    // A second charge of the same card on the same sale: 120.00 + 80.00.
    ASSERT_EQ(store_->chargeMember(charge(QStringLiteral("S1"), 8000, QStringLiteral("p3"))).outcome,
              Outcome::Done);
    ASSERT_EQ(balance(), 30000);
    // One refund takes from both charges.
    ASSERT_EQ(store_->refundCharge(refund(QStringLiteral("T0-8"), 15000)).outcome, Outcome::Done);
    // 50.00 left; four tills each try to refund 30.00 at once: one wins.
    std::atomic<int> done{0}, refused{0}, failed{0};
    // The threads share store_; the counters are atomic because all four increment them at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread uses its own refund id, C0-8 to C3-8, so no answer can be a replay. Any
            // outcome other than Done or Refused lands in failed.
            const ChargeAnswer a = store_->refundCharge(refund(QStringLiteral("C%1-8").arg(t), 3000));
            (a.outcome == Outcome::Done ? done : a.outcome == Outcome::Refused ? refused : failed)++;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(balance(), 30000 + 15000 + 3000);
}

// Goes through the JSON service: a query gives a token, and the payment carries that token and a
// payment id in its context. The payment of 60.00 takes 6000 fen. The refund of 25.50 from till-02
// gives back 2550 fen, leaving 3450 refundable. The later 34.51 is one fen over that and is
// refused, so the balance ends at 50000 − 6000 + 2550.
TEST(RefundService, RefundChargeParamsAndAnswers)
{
    qiantai::test::DemoCardStore cards;
    ASSERT_TRUE(cards.ok) << cards.error.toStdString();
    CardService service(*cards.store);
    CallContext till;
    till.till = "till-01";
    const json token =
        service.queryCard(json::array({"0", "8800000001", "123456", "1", "", "0101"}), till)["token"];
    CallContext pay = till;
    pay.context = {{"paymentId", "p1"}, {"token", token}};
    ASSERT_EQ(service.payByCard(
                  json::array({"0", "S1", "0101", "8800000001", "M00000001", "60.00", "", "01", "n", ""}),
                  pay)["ok"],
              true);
    CallContext other;
    other.till = "till-02";
    // [refund id, sale, card no, amount, return number, cashier code]
    const json params = json::array({"R000000001-8", "S1", "8800000001", "25.50", "R000000001", "0002"});
    json r = service.refundCharge(params, other);
    EXPECT_EQ(r["ok"], true) << r.dump();
    // A first answer may leave out "replayed" or set it false; either passes.
    EXPECT_FALSE(r.contains("replayed") && r["replayed"] == true);
    r = service.refundCharge(params, other);
    EXPECT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["replayed"], true);
    // The amount may be sent as a JSON number as well as text.
    r = service.refundCharge(json::array({"R000000002-8", "S1", "8800000001", 34.51, "R000000002", "0002"}),
                             other);
    EXPECT_EQ(r["ok"], false) << r.dump();
    EXPECT_EQ(cards.store->readMember(QStringLiteral("8800000001")).value().balanceFen, 50000 - 6000 + 2550);
    // The malformed arrays here are an empty refund id, a non-numeric amount and a short array.
    // They must throw InvalidParams rather than come back as ok false.
    for (const json& bad : {json::array({"", "S1", "8800000001", 1, "R1", "0002"}),
                            json::array({"R1-8", "S1", "8800000001", "x", "R1", "0002"}),
                            json::array({"R1-8", "S1", "8800000001"})})
        EXPECT_THROW(service.refundCharge(bad, other), InvalidParams) << bad.dump();
}

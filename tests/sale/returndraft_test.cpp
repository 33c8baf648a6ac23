// A return prepared at the till: quantities the cashier may take back, the
// refund and how it goes back kind by kind.
#include "sale/returndraft.h"

#include "base/linerefund.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qiantai;

namespace {

// Per original line: quantity sold, quantity still returnable, amount paid, and amount not yet
// refunded. wholeOnly is 1 for products that come back only in whole units.
struct OriginalLine {
    double sold, returnable, paid, paidLeft;
    int wholeOnly = 0;
};

// One payment of the original sale: its type number, the amount paid, the part still refundable,
// and the card number for card payments.
struct Paid {
    int type;
    double paid, refundable;
    QString card = {};
};

// Builds the answer the till would receive for an original sale. Values go in the column order of
// each packet: the header carries the document number, and each line row its index, code, name,
// unit, a 17 % tax rate and the OriginalLine fields.
contract::LoadReturnOriginal::Answer Original(const QList<OriginalLine>& lines, const QList<Paid>& paid)
{
    contract::LoadReturnOriginal::Answer a;
    a.header = contract::PacketWithColumns(contract::ReturnHeaderColumns);
    a.header.appendRow({QStringLiteral("0000000007"), QStringLiteral("0101")});
    a.lines = contract::PacketWithColumns(contract::ReturnLineColumns);
    for (int i = 0; i < lines.size(); ++i) {
        const OriginalLine& l = lines[i];
        a.lines.appendRow({i, QStringLiteral("10000%1").arg(i + 1), QStringLiteral("商品"),
                           QStringLiteral("台"), 17.0, l.sold, l.returnable, l.paid, l.paidLeft,
                           l.wholeOnly});
    }
    a.payments = contract::PacketWithColumns(contract::ReturnPaymentColumns);
    for (const Paid& p : paid)
        a.payments.appendRow({p.type, p.card, p.card, 0, p.paid, p.refundable});
    return a;
}

TEST(LineRefund, PartsAddUpToWhatWasPaid)
{
    const struct {
        const char* name;
        double paid, sold, paidLeft, quantityLeft, quantity, refund;
    } cases[] = {
        {"one of three", 100, 3, 100, 3, 1, 33.33},
        {"the second of three", 100, 3, 66.67, 2, 1, 33.33},
        {"the last of three takes the rest", 100, 3, 33.34, 1, 1, 33.34},
        {"all at once", 100, 3, 100, 3, 3, 100},
        {"half a metre of two", 9.99, 2, 9.99, 2, 0.5, 2.5},
        {"never more than is left", 10, 3, 0.01, 1, 0.999999, 0.01},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LineRefund(c.paid, c.sold, c.paidLeft, c.quantityLeft, c.quantity), c.refund)
            << c.name;
}

TEST(ReturnDraft, StartsWithAllThatIsLeftAndSkipsLinesFullyReturned)
{
    const auto d =
        ReturnDraft::FromOriginal(Original({{2, 1, 5998, 2999, 1}, {1, 0, 199, 0}}, {{0, 6197, 3198}}));
    ASSERT_TRUE(d.ok()) << d.error().toStdString();
    ASSERT_EQ(d.value().lines().size(), 1);
    EXPECT_DOUBLE_EQ(d.value().lines()[0].quantity, 1);
    EXPECT_DOUBLE_EQ(d.value().total(), 2999);
    EXPECT_EQ(d.value().original(), QStringLiteral("0000000007"));

    // When no line has anything left, FromOriginal fails rather than returning an empty draft.
    const auto nothing = ReturnDraft::FromOriginal(Original({{1, 0, 199, 0}}, {}));
    EXPECT_FALSE(nothing.ok());
}

TEST(ReturnDraft, QuantitiesStayWithinWhatIsReturnable)
{
    const struct {
        const char* name;
        int wholeOnly;
        double quantity;
        bool accepted;
    } cases[] = {
        {"fewer", 0, 1, true},
        {"all", 0, 3, true},
        {"more", 0, 3.5, false},
        {"none", 0, 0, false},
        {"negative", 0, -1, false},
        {"not a number", 0, std::nan(""), false},
        {"a part", 0, 1.5, true},
        {"a part of a whole-only product", 1, 1.5, false},
        {"whole of whole-only", 1, 2, true},
    };
    // Each case gets a fresh draft with 3 returnable, so the quantity starts at 3.
    for (const auto& c : cases) {
        auto d = ReturnDraft::FromOriginal(Original({{3, 3, 300, 300, c.wholeOnly}}, {{0, 300, 300}}));
        ASSERT_TRUE(d.ok());
        const Result<> r = d.value().setQuantity(0, c.quantity);
        EXPECT_EQ(r.ok(), c.accepted) << c.name << " " << r.error().toStdString();
        // A rejected quantity leaves the line at its starting quantity of 3.
        EXPECT_DOUBLE_EQ(d.value().lines()[0].quantity, c.accepted ? c.quantity : 3) << c.name;
    }
}

TEST(ReturnDraft, RefundsGoBackTheWayTheSaleWasPaid)
{
    const QString member = QStringLiteral("M0001");
    const struct {
        const char* name;
        double take;
        QList<Paid> paid;
        bool couponsAsCash;
        QList<std::pair<int, double>> refunds;
    } cases[] = {
        {"bank card first",
         2999,
         {{5, 3000, 3000}, {6, 1000, 1000, member}, {0, 1998, 1998}},
         false,
         {{5, 2999}}},
        {"then member card, then cash",
         5998,
         {{5, 3000, 3000}, {6, 1000, 1000, member}, {0, 1998, 1998}},
         false,
         {{5, 3000}, {6, 1000}, {0, 1998}}},
        {"what earlier returns took is not given again",
         2999,
         {{5, 3000, 1}, {6, 1000, 1000, member}, {0, 1998, 1998}},
         false,
         {{5, 1}, {6, 1000}, {0, 1998}}},
        {"the customer account before cash",
         500,
         {{0, 600, 600}, {7, 400, 400}},
         false,
         {{7, 400}, {0, 100}}},
        {"coupons come back in kind", 300, {{0, 200, 200}, {2, 100, 100}}, false, {{2, 100}, {0, 200}}},
        {"coupons paid out in cash when the store says so",
         300,
         {{0, 200, 200}, {2, 100, 100}},
         true,
         {{0, 300}}},
        {"certificates in kind after cash", 250, {{8, 100, 100}, {0, 200, 200}}, false, {{8, 50}, {0, 200}}},
    };
    for (const auto& c : cases) {
        auto d = ReturnDraft::FromOriginal(Original({{2, 2, 5998, 5998}}, c.paid));
        ASSERT_TRUE(d.ok());
        // Take back the part whose refund is `take`.
        ReturnDraft& draft = d.value();
        const double unit = 2999;
        // A quantity is set only for a partial return: take / 2999 is the part of the two units
        // whose refund is take, e.g. 2999 gives 1.
        if (c.take < 5998) {
            ASSERT_TRUE(draft.setQuantity(0, c.take / unit).ok()) << c.name;
        }
        QList<std::pair<int, double>> got;
        double sum = 0;
        // The expected lists fix the order. Bank card 5 comes first, then member card 6, then
        // account 7 and coupons 2 before cash 0. Cash is used before certificates 8, which are
        // listed ahead of it.
        for (const ReturnRefund& r : draft.refunds(c.couponsAsCash)) {
            got.append({r.type, r.amount});
            sum += r.amount;
            // A member card refund must carry the card it was paid with.
            if (r.type == paytype::MemberCard) {
                EXPECT_EQ(r.card, member) << c.name;
            }
        }
        EXPECT_EQ(got, c.refunds) << c.name;
        // However the refund is split by kind, the parts add up to the draft's total.
        EXPECT_NEAR(sum, draft.total(), 0.001) << c.name;
    }
}

// A card refund that cannot go back to its card is paid in cash: that
// kind's amount moves, the others keep theirs; cash itself cannot move.
TEST(ReturnDraft, AKindMovedToCashIsPaidInCashAndTheOthersKeepTheirs)
{
    const QString member = QStringLiteral("M0001");
    const QList<Paid> paid{{5, 3000, 3000}, {6, 1000, 1000, member}, {0, 1998, 1998}};
    const struct {
        const char* name;
        double take;
        QList<std::pair<int, QString>> moved;
        QList<std::pair<int, double>> refunds;
    } cases[] = {
        {"the bank card's part", 5998, {{5, QString()}}, {{6, 1000}, {0, 4998}}},
        {"a part of the bank card's only", 2999, {{5, QString()}}, {{0, 2999}}},
        {"the member card's part", 5998, {{6, member}}, {{5, 3000}, {0, 2998}}},
        {"both cards", 5998, {{5, QString()}, {6, member}}, {{0, 5998}}},
    };
    for (const auto& c : cases) {
        auto d = ReturnDraft::FromOriginal(Original({{2, 2, 5998, 5998}}, paid));
        ASSERT_TRUE(d.ok());
        ReturnDraft& draft = d.value();
        if (c.take < 5998) {
            ASSERT_TRUE(draft.setQuantity(0, c.take / 2999).ok()) << c.name;
        }
        for (const auto& [type, card] : c.moved) {
            EXPECT_TRUE(draft.moveToCash(type, card).ok()) << c.name;
            EXPECT_TRUE(draft.movedToCash(type, card)) << c.name;
        }
        QList<std::pair<int, double>> got;
        for (const ReturnRefund& r : draft.refunds(false))
            got.append({r.type, r.amount});
        EXPECT_EQ(got, c.refunds) << c.name;
    }
    auto d = ReturnDraft::FromOriginal(Original({{2, 2, 5998, 5998}}, paid));
    ASSERT_TRUE(d.ok());
    // Cash cannot move, a member card other than the one paid cannot move, and type 7 was never
    // paid on this sale. Each is refused.
    for (const auto& [type, card] :
         QList<std::pair<int, QString>>{{0, QString()}, {6, QStringLiteral("M0002")}, {7, QString()}})
        EXPECT_FALSE(d.value().moveToCash(type, card).ok()) << type << " " << card.toStdString();
    // Refused moves change nothing: the refund still has its three kinds.
    EXPECT_EQ(d.value().refunds(false).size(), 3);
}

TEST(ReturnDraft, AMoveToCashIsGrantedByAnotherEmployee)
{
    // The granting employee must be another one than the cashier.
    EXPECT_TRUE(CheckMoveToCashGrant(QStringLiteral("0001"), QStringLiteral("0002")).ok());
    // Codes are compared after trimming, so " 0001 " is the cashier, and an empty code grants
    // nothing.
    EXPECT_FALSE(CheckMoveToCashGrant(QStringLiteral("0001"), QStringLiteral(" 0001 ")).ok());
    EXPECT_FALSE(CheckMoveToCashGrant(QStringLiteral("0001"), QString()).ok());
}

} // namespace

/*
 * Tests when the till's cash drawer opens. For a sale, CashTaken sums the cash entries, and when
 * the document is suspended it leaves out the last entry, which is the suspended rest.
 * DocumentOpensDrawer follows whether that sum is positive. For a return, the drawer opens only if
 * a cash refund of at least a cent is in the list. The reason texts are checked one by one.
 */
#include "sale/payments.h"
#include "sale/returndraft.h"
#include "sale/salesession.h"
#include "sale/tilldrawer.h"

#include <gtest/gtest.h>

using namespace qiantai;

// When suspended, the last entry is not counted: cash 30 then 70 gives 30, and a lone 100 gives 0.
// An account payment is not cash, so account 30 plus suspended 70 gives 0.
TEST(TillDrawer, CashTakenLeavesOutTheSuspensionEntry)
{
    struct Entry {
        quint8 kind;
        double amount;
    };
    const struct {
        const char* name;
        std::vector<Entry> entries;
        int suspended;
        double cash;
    } cases[] = {
        {"cash", {{paykind::Cash, 60}, {paykind::Cash, 50}}, 0, 110},
        {"bank card alone", {{paykind::BankCard, 100}}, 0, 0},
        {"card and cash", {{paykind::Simple, 80}, {paykind::Cash, 20.5}}, 0, 20.5},
        {"suspended whole", {{paykind::Cash, 100}}, 1, 0},
        {"part paid, rest suspended", {{paykind::Cash, 30}, {paykind::Cash, 70}}, 1, 30},
        {"account, rest suspended", {{paykind::CustomerAccount, 30}, {paykind::Cash, 70}}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaleSession s;
        for (const Entry& e : c.entries)
            AddPaymentEntry(s, QStringLiteral("0001"), e.kind, {}, {}, 0, {}, e.amount, 0);
        s.SuspendFlag = c.suspended;
        EXPECT_DOUBLE_EQ(CashTaken(s), c.cash);
        EXPECT_EQ(DocumentOpensDrawer(s), c.cash > 0);
    }
}

// A return opens the drawer only when it pays cash out.
TEST(TillDrawer, RefundOpensTheDrawerOnlyForCash)
{
    const auto refund = [](int type, double amount) {
        ReturnRefund r;
        r.type = type;
        r.amount = amount;
        return r;
    };
    EXPECT_FALSE(RefundOpensDrawer({}));
    EXPECT_FALSE(RefundOpensDrawer({refund(paytype::BankCard, 100), refund(paytype::Coupon, 20)}));
    // A cash refund of 0.001 does not open the drawer, while 0.01 does, so amounts under a cent
    // count as no cash.
    EXPECT_FALSE(RefundOpensDrawer({refund(paytype::Cash, 0.001)}));
    EXPECT_TRUE(RefundOpensDrawer({refund(paytype::BankCard, 100), refund(paytype::Cash, 0.01)}));
}

TEST(TillDrawer, ReasonTexts)
{
    EXPECT_EQ(DrawerReasonText(DrawerReason::Sale), QStringLiteral("销售"));
    EXPECT_EQ(DrawerReasonText(DrawerReason::Refund), QStringLiteral("退货"));
    EXPECT_EQ(DrawerReasonText(DrawerReason::NoSale), QStringLiteral("无销售"));
    EXPECT_EQ(DrawerReasonText(DrawerReason::CashMovement), QStringLiteral("存取款"));
}

/*
 * Tests the order in which RunCheckoutEntry drives its screens, through ScriptedEntry, which logs
 * each call and gives the answers set beforehand. A document with no lines is refused before any
 * screen. A total changed by rounding first shows the last line again. Xsfs 1 and 3 ask for a
 * deposit, and a cancelled deposit stops the flow. Customer info is asked next and kept only when
 * accepted. Settlement always follows, with AmountDue set to the deposit when one was taken and
 * otherwise to the total.
 */
#include "screens/checkout/checkoutflow.h"

#include "checkoutfixture.h"

#include <gtest/gtest.h>

namespace qiantai {
namespace {

class ScriptedEntry : public CheckoutEntryScreens {
public:
    bool depositOk = true;
    double deposit = 0;
    bool khxxOk = true;
    QString khxx;
    bool settled = true;
    QStringList log;
    // -1 means settlement was never reached.
    double dueAtSettlement = -1;
    SaleSession* s = nullptr;

    void ShowLastLine() override { log << QStringLiteral("last line"); }
    bool TakeDeposit(double total, bool readOnly, double& amount) override
    {
        log << QStringLiteral("deposit %1 %2").arg(total, 0, 'f', 2).arg(readOnly ? "ro" : "rw");
        amount = deposit;
        return depositOk;
    }
    bool EditCustomerInfo(QString& text) override
    {
        log << QStringLiteral("khxx ") + text;
        text = khxx;
        return khxxOk;
    }
    bool RunSettlement() override
    {
        log << QStringLiteral("settlement");
        // Records the amount due at the moment settlement starts, which is what the flow computed
        // before it.
        dueAtSettlement = s->AmountDue;
        return settled;
    }
};

class CheckoutFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::PrepareCheckoutSession(s);
        // 4273.50 net plus 726.50 tax makes a total of 5000.00.
        test::AddLine(s, QStringLiteral("A"), 4273.50, 726.50, 17); // 5000.00
        s.Khxx = QStringLiteral("old");
        screens.s = &s;
    }
    SaleSession s;
    ScriptedEntry screens;
};

TEST_F(CheckoutFlowTest, StorePickupDueIsTheTotalWithoutDeposit)
{
    screens.khxx = QStringLiteral("new");
    EXPECT_TRUE(RunCheckoutEntry(s, screens));
    EXPECT_EQ(screens.log, (QStringList{"khxx old", "settlement"}));
    EXPECT_DOUBLE_EQ(screens.dueAtSettlement, 5000);
    EXPECT_EQ(s.Khxx, QStringLiteral("new"));
}

TEST_F(CheckoutFlowTest, DeliveryDueIsTheDeposit)
{
    s.Xsfs = 1;
    s.Fqedj = QStringLiteral("0");
    screens.deposit = 1000;
    screens.khxxOk = false;
    screens.khxx = QStringLiteral("discarded");
    screens.settled = false;
    // A refused customer-info edit still goes on to settlement but keeps the old Khxx; the failed
    // settlement makes the whole flow return false.
    EXPECT_FALSE(RunCheckoutEntry(s, screens));
    EXPECT_EQ(screens.log, (QStringList{"deposit 5000.00 ro", "khxx old", "settlement"}));
    EXPECT_DOUBLE_EQ(screens.dueAtSettlement, 1000);
    EXPECT_DOUBLE_EQ(s.DepositAmount, 1000);
    EXPECT_EQ(s.Khxx, QStringLiteral("old"));
}

TEST_F(CheckoutFlowTest, CancelledDepositEndsEntering)
{
    s.Xsfs = 3;
    s.AmountDue = 7;
    screens.depositOk = false;
    EXPECT_FALSE(RunCheckoutEntry(s, screens));
    EXPECT_EQ(screens.log, QStringList{"deposit 5000.00 rw"});
    // A cancelled deposit leaves AmountDue as it was, 7.
    EXPECT_EQ(s.AmountDue, 7);
}

TEST_F(CheckoutFlowTest, RoundingShowsTheLastLineAgain)
{
    s.Rounding = RoundingMode::CutTotal;
    // A net of 4273.55 makes the total 5000.05; CutTotal cuts it to 5000.00, and the flow shows
    // the last line first.
    SaleDocument::LineEdit(s).Lines()[0].NetAmount = 4273.55; // 5000.05
    EXPECT_TRUE(RunCheckoutEntry(s, screens));
    EXPECT_EQ(screens.log.first(), QStringLiteral("last line"));
    EXPECT_DOUBLE_EQ(screens.dueAtSettlement, 5000);
}

TEST_F(CheckoutFlowTest, NoLinesNoCheckout)
{
    SaleDocument::LineEdit(s).Lines().Clear();
    EXPECT_FALSE(RunCheckoutEntry(s, screens));
    EXPECT_TRUE(screens.log.isEmpty());
}

} // namespace
} // namespace qiantai

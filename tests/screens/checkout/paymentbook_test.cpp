/*
 * Tests PaymentBook, which reads and changes the payment state of a SaleSession. It decides
 * whether Esc, suspension or document collection are refused and with what text, what Suspend
 * books, what ResetCheckout clears, and whether the sale may be recorded. The helper pay() adds an
 * entry with no card details for a method of the prepared session.
 */
#include "screens/checkout/paymentbook.h"

#include "checkoutfixture.h"
#include "sale/payments.h"

#include <gtest/gtest.h>

namespace qiantai {
namespace {

class PaymentBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::PrepareCheckoutSession(s, QStringLiteral("1"));
        s.AmountDue = 100;
    }
    void pay(const char* code, double amount)
    {
        const TPayment& m = s.PaymentMethods[test::MethodIndex(s, QString::fromLatin1(code))];
        // Uses the method's own code and kind, with source 0.
        AddPaymentEntry(s, m.Code, m.Kind, {}, {}, 0, {}, amount, 0);
    }

    SaleSession s;
    // Declared after s, so it is built on an already constructed session.
    PaymentBook book{s};
};

TEST_F(PaymentBookTest, EscIsRefusedForTheFirstCardEntry)
{
    // Cash and 0002 do not bind the checkout. Once 0004 and then 0005 are added, the refusal names
    // the first of them, the credit card.
    pay("0001", 10);
    pay("0002", 10);
    EXPECT_TRUE(book.EscRefusal().isEmpty());
    pay("0004", 10); // bank card (kind 5)
    pay("0005", 10);
    EXPECT_EQ(book.EscRefusal(), QStringLiteral("已存在信用卡支付,本次结算必须完成!"));

    s.PaymentEntries.Clear();
    pay("0006", 10);
    pay("0005", 10);
    EXPECT_EQ(book.EscRefusal(), QStringLiteral("已存在福利证支付,本次结算必须完成!"));
    s.PaymentEntries.Clear();
    pay("0007", 10); // customer account does not bind the checkout
    pay("0005", 10);
    EXPECT_EQ(book.EscRefusal(), QStringLiteral("已存在会员卡支付,本次结算必须完成!"));
}

TEST_F(PaymentBookTest, SuspendBooksTheRestAsCash)
{
    pay("0001", 30);
    ASSERT_TRUE(book.SuspendRefusal().isEmpty());
    // Suspend books the rest, 100 - 30 = 70, as a second cash entry and sets SuspendFlag; the sale
    // is then covered and may be recorded.
    book.Suspend();
    ASSERT_EQ(s.PaymentEntries.Count(), 2);
    EXPECT_EQ(s.PaymentEntries[1].Code, QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(s.PaymentEntries[1].Amount, 70);
    EXPECT_EQ(s.SuspendFlag, 1);
    EXPECT_TRUE(book.MayRecord());
}

TEST_F(PaymentBookTest, SuspensionEntryStaysTheLastCashRowWhenF7IsPressedAgain)
{
    pay("0001", 30);
    // A second Suspend adds no third entry: two entries remain, the second still 70, and 100 is
    // paid.
    book.Suspend();
    book.Suspend();
    ASSERT_EQ(s.PaymentEntries.Count(), 2);
    EXPECT_DOUBLE_EQ(s.PaymentEntries[1].Amount, 70);
    EXPECT_DOUBLE_EQ(s.AmountPaid, 100);
}

TEST_F(PaymentBookTest, SuspendAfterTooMuchCashZeroesTheChange)
{
    pay("0001", 120);
    book.Suspend();
    // 120 is paid against 100 due, so the suspension entry is -20 and paid equals due, leaving no
    // change.
    EXPECT_DOUBLE_EQ(s.PaymentEntries[1].Amount, -20);
    EXPECT_DOUBLE_EQ(s.AmountPaid - s.AmountDue, 0);
}

TEST_F(PaymentBookTest, SuspendRefusals)
{
    // Any non-cash entry refuses suspension, and so does a collected pre-sale.
    pay("0002", 10);
    EXPECT_EQ(book.SuspendRefusal(), QStringLiteral("已存在其他支付方式,不能挂单支付!"));
    s.PaymentEntries.Clear();
    s.CollectedPreSales << QStringLiteral("201001000001");
    EXPECT_EQ(book.SuspendRefusal(), QStringLiteral("已调入其他单据,不能挂单支付!"));
}

TEST_F(PaymentBookTest, NoDocumentIsCollectedOnceSuspended)
{
    EXPECT_TRUE(book.CollectRefusal().isEmpty());
    pay("0001", 30);
    book.Suspend();
    EXPECT_EQ(book.CollectRefusal(), QStringLiteral("已挂单支付,不能调入其他单据!"));
}

TEST_F(PaymentBookTest, OfflineNothingIsSuspendedForOrCollectedInAUnifiedCollection)
{
    const QString refusal = QStringLiteral("离线销售时不能统收单据，请等门店数据库恢复连接后再统收");
    // Offline, both actions are refused with the same text; back online the refusal is gone.
    s.Offline.offline = true;
    EXPECT_EQ(book.SuspendRefusal(), refusal);
    EXPECT_EQ(book.CollectRefusal(), refusal);
    s.Offline.offline = false;
    EXPECT_TRUE(book.SuspendRefusal().isEmpty());
    EXPECT_TRUE(book.CollectRefusal().isEmpty());
}

TEST_F(PaymentBookTest, ResetClearsTheCheckoutOnly)
{
    pay("0001", 10);
    s.CardTransactions.Add();
    s.CollectedSales << QStringLiteral("0000000001");
    s.UnifiedTotal = 5;
    // Reset clears entries, card transactions, collected sales and the paid amount, but keeps the
    // AmountDue of the document itself.
    book.ResetCheckout();
    EXPECT_TRUE(s.PaymentEntries.IsEmpty());
    EXPECT_TRUE(s.CardTransactions.IsEmpty());
    EXPECT_TRUE(s.CollectedSales.isEmpty());
    EXPECT_EQ(s.AmountPaid, 0);
    // The collected total goes with its list: it must not reduce the amount
    // of this document handed to a delivery recording.
    EXPECT_EQ(s.UnifiedTotal, 0);
    EXPECT_EQ(s.AmountDue, 100);
}

TEST_F(PaymentBookTest, NothingDueMayRecordAtOnce)
{
    // With nothing due, an empty payment list already covers the sale.
    s.AmountDue = 0;
    EXPECT_TRUE(book.MayRecord());
    EXPECT_TRUE(book.Covered());
}

} // namespace
} // namespace qiantai

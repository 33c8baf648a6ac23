/*
 * Tests two resets of a till session: the one for a new document and the one for a whole new
 * session. fillSession puts a session mid-checkout, with store context, the payment and tool
 * tables, one sale line, a payment entry, a card transaction, member data and a last receipt. Each
 * test then checks which of these fields its reset clears and which it keeps. The second test also
 * watches the reference count of a host object, to show that the session keeps the same host
 * without adding or dropping a reference.
 */
#include "sale/payments.h"
#include "sale/paymenttable.h"
#include "sale/salesession.h"

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// invoke is given a fixed answer only so the class can be created; the tests look at nothing but
// its reference count.
class CountedHost : public RefCountedCoorDisp {
public:
    QVariant invoke(int, QVariantList&) override { return true; }
};

// A session in the middle of a checkout, with store context loaded.
void fillSession(SaleSession& s)
{
    s.Syymc = "张三";
    s.Dwlx = "02";
    s.Dybm = "0101";
    s.Pszxbm = "09";
    s.Dqny = "200406";
    s.Rounding = RoundingMode::RoundTotal;
    s.Jfje = 5;
    s.Xyklx = "1";
    s.Xsxpdyfs = "1";
    // The two builders fill the fixed tables; the document reset must leave their 7 and 5 entries
    // in place.
    BuildPaymentMethods(s);
    BuildSystemTools(s);
    s.Xsfs = 2;
    s.Djh = "2004060001";
    s.Yyybm = "01";
    s.Yyymc = "李四";
    s.Gzbm = "010101";
    s.Gzmc = "彩电";
    s.Ckbm = "1";
    s.Ckmc = "总仓";
    s.Khxx = "王先生";
    s.DepositAmount = 50;
    s.AmountDue = 300;
    TSaleRecord line;
    line.ProductCode = "1001";
    line.Quantity = 2;
    line.NetAmount = 300;
    s.AppendLine(line);
    AddPaymentEntry(s, "0001", paykind::Cash, "", "", paysource::AmountEntry, "", 100, 0);
    s.CardTransactions.Add().f_Djh = "2004060001";
    s.UnifiedTotal = 80;
    s.SuspendFlag = 1;
    s.CollectedSales << "0000000001";
    s.CollectedPreSales << "2004060002";
    s.CurrentMemberCard.CardNo = "8800";
    s.CurrentMemberCard.Points = 12;
    s.RebateAmount = 3;
    s.PointsEarned = 60;
    s.LastReceipt = {ReceiptCopy::Kind::Text, "2004050009", QStringLiteral("电器一店销货单\r\n")};
}

} // namespace

TEST(SaleSession, BeginningADocumentClearsTheDocumentButKeepsTheStore)
{
    SaleSession s;
    fillSession(s);
    ResetDocumentState(s);

    // Each field is reached by pointer so that a failure prints the text that was left behind.
    for (const QString* f : {&s.Djh, &s.Gzbm, &s.Gzmc, &s.Ckbm, &s.Ckmc, &s.Yyybm, &s.Yyymc, &s.Khxx})
        EXPECT_TRUE(f->isEmpty()) << f->toStdString();
    for (double v :
         {s.DocTotalQty(), s.DocTotalAmount(), s.DepositAmount, s.AmountDue, s.AmountPaid, s.UnifiedTotal})
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(s.SuspendFlag, 0);
    EXPECT_TRUE(s.CurrentMemberCard.CardNo.isEmpty());
    EXPECT_EQ(s.CurrentMemberCard.Points, 0.0);
    EXPECT_EQ(s.SaleLines().Count(), 0);
    EXPECT_EQ(s.PaymentEntries.Count(), 0);
    EXPECT_EQ(s.CardTransactions.Count(), 0);
    EXPECT_TRUE(s.CollectedSales.isEmpty());
    EXPECT_TRUE(s.CollectedPreSales.isEmpty());

    // Store context, the fixed tables and what the begin step does not name stay.
    EXPECT_EQ(s.Dqny, "200406");
    EXPECT_EQ(s.Pszxbm, "09");
    EXPECT_EQ(s.PaymentMethods.Count(), 7);
    EXPECT_EQ(s.SystemTools.Count(), 5);
    EXPECT_EQ(s.Xsfs, 2);
    // The last document's receipt stays for a reprint.
    EXPECT_EQ(s.LastReceipt.documentNo, "2004050009");
    EXPECT_EQ(s.RebateAmount, 3.0);
}

TEST(SaleSession, NewSessionStartsFreshButKeepsTheHostBoundary)
{
    // The test holds the first reference; once the session holds the host the count is 2, and
    // after the session is destroyed at the end of the block it falls back to 1 before the test
    // releases it.
    auto* host = new CountedHost;
    {
        SaleSession s;
        s.HostObject.reset(host);
        s.Syybm = "0007";
        fillSession(s);
        ResetSessionState(s);

        EXPECT_EQ(s.HostObject.get(), host);
        EXPECT_EQ(host->refCount(), 2); // ours and the session's, nothing leaked
        // Syybm, set before fillSession, survives the session reset together with the host.
        EXPECT_EQ(s.Syybm, "0007");

        EXPECT_TRUE(s.Dwlx.isEmpty());
        EXPECT_TRUE(s.Pszxbm.isEmpty());
        EXPECT_TRUE(s.Xsxpdyfs.isEmpty());
        EXPECT_EQ(s.Rounding, RoundingMode::None);
        // The session reset puts back defaults, not zeroes: Jfje becomes 1, Fqedj "1" and Xyklx
        // "0".
        EXPECT_EQ(s.Jfje, 1.0);
        EXPECT_EQ(s.Fqedj, "1");
        EXPECT_EQ(s.Xyklx, "0");
        EXPECT_EQ(s.PaymentMethods.Count(), 0);
        EXPECT_EQ(s.SystemTools.Count(), 0);
        EXPECT_EQ(s.SaleLines().Count(), 0);
        EXPECT_EQ(s.PaymentEntries.Count(), 0);
        EXPECT_TRUE(s.Djh.isEmpty());
        EXPECT_EQ(s.Xsfs, 0);
        EXPECT_EQ(s.AmountPaid, 0.0);
        EXPECT_EQ(s.LastReceipt.kind, ReceiptCopy::Kind::None); // no receipt of another session
    }
    EXPECT_EQ(host->refCount(), 1);
    host->release();
}

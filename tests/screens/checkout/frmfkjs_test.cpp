/*
 * Tests the settlement screen TfrmFkjs through ScriptedFkjs, which replaces the method picker,
 * amount entry, message boxes, receipt printing, pauses and document number prompt with scripted
 * answers and logs. SettlementTest prepares a session owing 100.00 and a FakeHost that answers the
 * recording call and the queries. open() shows the screen and lets the payment loop, which starts
 * on opening, run through its scripted picks. Tests then press Return, Esc and F7 to F9, and check
 * the panel labels, the session's payment entries and the host calls.
 */
#include "screens/checkout/frmfkjs.h"

#include "checkoutfixture.h"
#include "fakehost.h"
#include "qiantai/dispids.h"
#include "sale/payments.h"
#include "sessionfixture.h"

#include <gmock/gmock.h>

#include <QFrame>
#include <QLabel>
#include <QTest>

namespace qiantai {
namespace {

using test::FakeHost;

// The settlement screen with scripted payment screens and messages.
class ScriptedFkjs : public TfrmFkjs {
public:
    explicit ScriptedFkjs(SaleSession& session) : TfrmFkjs(nullptr, session) {}

    QList<int> picks;
    QList<double> amounts;
    QString typedNumbers;
    QStringList messages;
    int pickerShown = 0;
    int printed = 0;
    QList<int> pauses;

    int PickMethod() override
    {
        ++pickerShown;
        // An empty script answers -1, which ends the payment loop as a cancel. pickerShown counts
        // every opening, including that last one.
        return picks.isEmpty() ? -1 : picks.takeFirst();
    }
    bool TakeAmount(const TPayment&, double, double& amount) override
    {
        // Running out of scripted amounts acts as a cancel of the amount screen.
        if (amounts.isEmpty())
            return false;
        amount = amounts.takeFirst();
        return true;
    }
    void ShowMessage(const QVariant& message, const QString& caption) override
    {
        // Logged as "caption:message", so messages with an empty caption start with ":".
        messages << caption + QStringLiteral(":") + message.toString();
    }
    bool PrintReceipt(const DataPacket&, QString&) override
    {
        // Counts receipts and always reports success.
        ++printed;
        return true;
    }
    // Records each requested pause instead of waiting.
    void Pause(int ms) override { pauses << ms; }

protected:
    bool AskDocumentNumbers(const QString& prompt, QString& text) override
    {
        messages << QStringLiteral("ask:") + prompt;
        // Returns whatever typedNumbers holds, as if the cashier had typed it and confirmed.
        text = typedNumbers;
        return true;
    }
};

class SettlementTest : public test::SessionTest {
protected:
    void SetUp() override
    {
        SaleSession& s = session;
        test::PrepareCheckoutSession(s, QStringLiteral("1"));
        s.Dqny = QStringLiteral("201001");
        s.Dwlx = QStringLiteral("11");
        s.Djh = QStringLiteral("0000000042");
        s.Syybm = QStringLiteral("0007");
        // One sale line of 85.47 net and 14.53 tax, and 100.00 due.
        test::AddLine(s, QStringLiteral("100001"), 85.47, 14.53, 17);
        s.AmountDue = 100;
        // Left over from an earlier settlement screen: cleared at first show.
        AddPaymentEntry(s, QStringLiteral("0005"), 4, {}, {}, 1, {}, 5, 0);
        s.HostObject.reset(fake);
        fake->release();
        fake->answer(dispid::GetOperatorInfo, 1, QStringLiteral("TAG"));
        fake->answer(dispid::SaveSale, 12, 0);
        // A lookup naming document '0000000012' returns 150.0 in f_Dsje, which
        // F8CollectsSaleDocumentsAndRefreshes adds to the 100.00 due to get 250.00. Other matching
        // queries get one row of 1 or no row.
        fake->on(dispid::OpenQuery, [](QVariantList& args) {
            const QString sql = args[0].toString();
            QList<QVariantList> rows;
            if (sql.contains(QStringLiteral("'0000000012'")))
                rows = {{150.0}};
            else if (sql.contains(QStringLiteral("_xsmxzb zb")))
                rows = {{1}};
            args[1] = packetToVariant(FakeHost::table({"f_Dsje"}, rows));
            return QVariant(true);
        });
    }

    void open(ScriptedFkjs& w)
    {
        w.show();
        QCoreApplication::processEvents(); // the payment loop starts on opening
    }
    int idx(const char* code) const { return test::MethodIndex(session, QString::fromLatin1(code)); }
    // Reads a panel label by its object name, such as "Yfje_Value" or "Name_0007".
    static QString text(const TfrmFkjs& w, const char* name)
    {
        return w.PanelLabel(QString::fromLatin1(name))->text();
    }

    FakeHost* fake = new FakeHost;
};

TEST_F(SettlementTest, FirstShowResetsAndBuildsRightAlignedLabels)
{
    ScriptedFkjs w(session);
    EXPECT_EQ(session.SuspendFlag, 0);
    // The reset waits for the first show, as PendingFirstShow reports.
    EXPECT_TRUE(w.PendingFirstShow());
    open(w);
    EXPECT_FALSE(w.PendingFirstShow());
    // The first show drops the stale 0005 entry from SetUp and zeroes AmountPaid. The loop then
    // opened the picker once and ended on its -1.
    EXPECT_TRUE(session.PaymentEntries.IsEmpty());
    EXPECT_EQ(session.AmountPaid, 0);
    EXPECT_EQ(w.pickerShown, 1);

    EXPECT_EQ(text(w, "Yfje_Name"), QStringLiteral("实际应收款:"));
    EXPECT_EQ(text(w, "Yfje_Value"), QStringLiteral("100.00"));
    EXPECT_EQ(text(w, "Fkje_Name"), QStringLiteral("客户已付款:"));
    EXPECT_EQ(text(w, "Zlje_Name"), QStringLiteral("找零金额:"));
    // Change is paid minus due, 0 - 100 = -100.00, and an unpaid method shows a single space.
    EXPECT_EQ(text(w, "Zlje_Value"), QStringLiteral("-100.00"));
    EXPECT_EQ(text(w, "Name_0007"), QStringLiteral("消费:"));
    EXPECT_EQ(text(w, "Value_0007"), QStringLiteral(" "));
    const int panel = w.MainPanel()->width();
    EXPECT_EQ(panel, 251);
    const QLabel* first = w.PanelLabel(QStringLiteral("Yfje_Name"));
    const int h = first->height();
    EXPECT_TRUE(first->font().bold());
    EXPECT_EQ(first->font().pointSize(), 14);
    EXPECT_FALSE(w.PanelLabel(QStringLiteral("Name_0001"))->font().bold());
    // The paid and change rows are stacked up from 252 with 5-pixel gaps: change at 252-h-5 and
    // paid at 252-2h-10.
    EXPECT_EQ(w.PanelLabel(QStringLiteral("Fkje_Name"))->y(), 252 - 2 * h - 10);
    EXPECT_EQ(w.PanelLabel(QStringLiteral("Zlje_Value"))->y(), 252 - h - 5);
    // The method row for 0003 sits at 20*2+40 = 80.
    EXPECT_EQ(w.PanelLabel(QStringLiteral("Name_0003"))->y(), 20 * 2 + 40);
    // Value labels end 8 pixels short of the 251-wide panel, at 243, while name labels start at x
    // 4.
    for (const char* name : {"Yfje_Value", "Zlje_Value", "Value_0001"}) {
        const QLabel* l = w.PanelLabel(QString::fromLatin1(name));
        EXPECT_EQ(l->x() + l->width(), panel - 8) << name;
    }
    EXPECT_EQ(w.PanelLabel(QStringLiteral("Name_0001"))->x(), 4);

    // A longer value keeps its right edge at 243, so the label grows to the left.
    w.UpdateValue(QStringLiteral("0003"), 1234.5);
    const QLabel* v = w.PanelLabel(QStringLiteral("Value_0003"));
    EXPECT_EQ(v->text(), QStringLiteral("1234.50"));
    EXPECT_EQ(v->x() + v->width(), panel - 8);
    // The module's money rounding: halves away from zero, no "-0.00".
    w.UpdateValue(QStringLiteral("0003"), 2.675);
    EXPECT_EQ(v->text(), QStringLiteral("2.68"));
    w.UpdateValue(QStringLiteral("Zlje"), -0.004);
    EXPECT_EQ(text(w, "Zlje_Value"), QStringLiteral("0.00"));
}

TEST_F(SettlementTest, CashPaymentsThenEnterRecordsAndCloses)
{
    ScriptedFkjs w(session);
    // Cash payments of 60 and 50 give 110.00 paid and 10.00 change. The second payment already
    // covers the 100.00 due, so the loop stops there.
    w.picks = {idx("0001"), idx("0001")};
    w.amounts = {60, 50};
    open(w);
    EXPECT_EQ(text(w, "Value_0001"), QStringLiteral("110.00"));
    EXPECT_EQ(text(w, "Zlje_Value"), QStringLiteral("10.00"));
    EXPECT_EQ(text(w, "Fkje_Value"), QStringLiteral("110.00"));

    // Return records once on the host, prints one receipt and pauses once for 1000 ms before
    // accepting; Busy is cleared again afterwards.
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(fake->count(dispid::SaveSale), 1);
    EXPECT_EQ(w.printed, 1);
    EXPECT_EQ(w.pauses, QList<int>{1000});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Busy());
}

TEST_F(SettlementTest, EnterWhileOwingReopensThePicker)
{
    ScriptedFkjs w(session);
    w.picks = {idx("0001")};
    // 99.99 leaves the sale short, so the loop reopens the picker (the 2nd opening, answered -1).
    // Return then opens it a 3rd time instead of recording.
    w.amounts = {99.99};
    open(w);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(w.pickerShown, 3);
    EXPECT_EQ(fake->count(dispid::SaveSale), 0);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SettlementTest, FailedRecordingKeepsTheScreenForRetry)
{
    // The host refuses the recording with this text, which the screen shows under its error
    // caption.
    fake->refuse(dispid::SaveSale, QStringLiteral("主机拒绝"));
    ScriptedFkjs w(session);
    w.picks = {idx("0001")};
    w.amounts = {100};
    open(w);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(w.messages, QStringList{"出错提示:主机拒绝"});
    // The screen returns to the payment panel, not busy, with the one payment entry kept, so
    // Return can try again.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.MainPanel()->isVisible());
    EXPECT_FALSE(w.MessagePanel()->isVisible());
    EXPECT_FALSE(w.Busy());
    EXPECT_EQ(session.PaymentEntries.Count(), 1);
}

TEST_F(SettlementTest, EscClosesUnlessACardPaymentExists)
{
    ScriptedFkjs w(session);
    open(w);
    // A card entry added after opening makes Esc refuse with a message and keep the screen open;
    // once the entries are cleared, Esc rejects.
    AddPaymentEntry(session, QStringLiteral("0004"), 5, {}, {}, 4, {}, 10, 0);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.messages, QStringList{":已存在信用卡支付,本次结算必须完成!"});
    EXPECT_TRUE(w.isVisible());

    session.PaymentEntries.Clear();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(SettlementTest, SuspensionBooksTheRest)
{
    ScriptedFkjs w(session);
    // After a 30.00 cash payment the loop ends on -1. F7 then books the other 70.00 as cash, so
    // the 0001 total is 100.00, change is 0.00 and SuspendFlag is 1.
    w.picks = {idx("0001"), -1};
    w.amounts = {30};
    open(w);
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_EQ(text(w, "Value_0001"), QStringLiteral("100.00"));
    EXPECT_EQ(text(w, "Zlje_Value"), QStringLiteral("0.00"));
    EXPECT_EQ(session.SuspendFlag, 1);

    // F8 and F9 are refused before they ask for numbers: the host refuses a
    // suspended document that collects others.
    w.typedNumbers = QStringLiteral("12");
    QTest::keyClick(&w, Qt::Key_F8);
    QTest::keyClick(&w, Qt::Key_F9);
    // No "ask:" line is logged, which shows both keys were refused before the prompt. Nothing is
    // collected and the due amount stays 100.00.
    EXPECT_EQ(w.messages, QStringList({QStringLiteral(":已挂单支付,不能调入其他单据!"),
                                       QStringLiteral(":已挂单支付,不能调入其他单据!")}));
    EXPECT_TRUE(session.CollectedSales.isEmpty());
    EXPECT_EQ(text(w, "Yfje_Value"), QStringLiteral("100.00"));

    // A second method added after suspension makes another F7 refuse.
    AddPaymentEntry(session, QStringLiteral("0002"), 1, {}, {}, 0, {}, 1, 0);
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_EQ(w.messages.last(), QStringLiteral(":已存在其他支付方式,不能挂单支付!"));
}

TEST_F(SettlementTest, F8CollectsSaleDocumentsAndRefreshes)
{
    ScriptedFkjs w(session);
    open(w);
    // Of "12,99" only 12 is collected, as the ten-digit "0000000012". Its 150.00 raises the due
    // amount to 250.00.
    w.typedNumbers = QStringLiteral("12,99");
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_EQ(w.messages, QStringList{"ask:请输入统收销售单号:"});
    EXPECT_EQ(session.CollectedSales, QStringList{"0000000012"});
    EXPECT_EQ(text(w, "Yfje_Value"), QStringLiteral("250.00"));

    // A non-numeric entry is asked for under F9's own prompt and answered with one further
    // message.
    w.typedNumbers = QStringLiteral("x");
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(w.messages[1], QStringLiteral("ask:请输入统收预销售单号:"));
    EXPECT_EQ(w.messages.size(), 3); // the conversion error
    // Collected documents stop suspension.
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_EQ(w.messages.last(), QStringLiteral(":已调入其他单据,不能挂单支付!"));
}

TEST_F(SettlementTest, KeysAreIgnoredWhileBusy)
{
    ScriptedFkjs w(session);
    open(w);
    // While busy, Esc, Return and F7 are all dropped. The screen stays open, and the picker count
    // stays at the 1 of opening, although Return while owing would reopen it. F7 adds no
    // suspension entry.
    w.SetBusy(true);
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pickerShown, 1);
    EXPECT_TRUE(session.PaymentEntries.IsEmpty());
}

TEST_F(SettlementTest, NothingDueRecordsAtOnce)
{
    // With nothing due, Return records and accepts without any payment.
    session.AmountDue = 0;
    ScriptedFkjs w(session);
    open(w);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(fake->count(dispid::SaveSale), 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

} // namespace
} // namespace qiantai

/*
 * Tests the checkout's small dialogs by driving them with simulated keys, paste and input-method
 * events: the payment method picker TfrmSelectZffs, the amount entry TfrmFkje, the deposit entry
 * TfrmDjzf and the customer account screen TFrmKhxf. Each test builds its dialog on the session
 * that DialogTest prepares, shows it, and checks text, focus, visibility and the value the dialog
 * leaves behind. Where a dialog opens its own message box, an InfoBoxAnswer is created just before
 * the key that triggers it, so the box is answered and its text captured. Host queries go to a
 * FakeHost that the session owns.
 */
#include "checkoutfixture.h"
#include "fakehost.h"
#include "modalscript.h"
#include "qiantai/dispids.h"
#include "sale/payments.h"
#include "screens/checkout/frmdjzf.h"
#include "screens/checkout/frmfkje.h"
#include "screens/checkout/frmkhxf.h"
#include "screens/checkout/frmselectzffs.h"
#include "screens/lookups/frminfo.h"
#include "sessionfixture.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace qiantai {
namespace {

using test::FakeHost;

// Answers the information box that opens next with Enter and remembers its
// message.
class InfoBoxAnswer {
public:
    // The callback stores the text only when the answered modal is a TfrmInfo, so any other modal
    // leaves message_ empty.
    InfoBoxAnswer()
        : script_(QStringLiteral("<Enter>"), [this](QWidget* modal) {
              if (auto* box = qobject_cast<TfrmInfo*>(modal))
                  message_ = box->message();
          })
    {
    }
    // Checks that the scripted answer was actually used, so a dialog that never opened its box
    // fails here and not only in the later text comparison.
    QString Message()
    {
        EXPECT_TRUE(script_.done());
        return message_;
    }

private:
    // Declared before script_, so it already exists when the callback that writes it can run, and
    // it outlives script_ on destruction.
    QString message_;
    test::ModalScript script_;
};

class DialogTest : public test::SessionTest {
protected:
    void SetUp() override
    {
        test::PrepareCheckoutSession(session, QStringLiteral("1"));
        session.Dqny = QStringLiteral("201001");
        session.HostObject.reset(fake);
        // After the release, fake is still usable as a raw pointer for scripting answers while the
        // session owns it.
        fake->release(); // the session holds it now
        session.AmountDue = 100;
    }

    // Created before SetUp runs, so SetUp can hand it to the session.
    FakeHost* fake = new FakeHost;
};

TEST_F(DialogTest, PickerRowsDigitsAndWrap)
{
    TfrmSelectZffs picker(nullptr);
    picker.BuildRows(session.PaymentMethods);
    picker.show();
    // There is one row per method of the prepared session, numbered from 1 in the row text.
    ASSERT_EQ(picker.RowCount(), 7);
    EXPECT_EQ(picker.RowText(0), QStringLiteral("  [1] 现金"));
    EXPECT_EQ(picker.RowText(6), QStringLiteral("  [7] 消费"));
    EXPECT_EQ(picker.SelectionText(), QStringLiteral("选择[1]项"));

    // Up from the first row wraps to the last row (6), and Down from the last row wraps back to 0.
    QTest::keyClick(&picker, Qt::Key_Up);
    EXPECT_EQ(picker.CurrentRow(), 6);
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.CurrentRow(), 0);
    // A digit with no matching row (8 of 7 rows, and 0 on either keyboard) leaves the selection
    // where it is. A digit n, keypad or not, moves to row n-1 and updates the selection text.
    QTest::keyClick(&picker, Qt::Key_8);
    EXPECT_EQ(picker.CurrentRow(), 0);
    QTest::keyClick(&picker, Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(picker.CurrentRow(), 2);
    EXPECT_EQ(picker.SelectionText(), QStringLiteral("选择[3]项"));
    QTest::keyClick(&picker, Qt::Key_0);
    QTest::keyClick(&picker, Qt::Key_0, Qt::KeypadModifier);
    EXPECT_EQ(picker.CurrentRow(), 2);
    QTest::keyClick(&picker, Qt::Key_7);
    EXPECT_TRUE(picker.isVisible()); // digits only move
    // Only Return accepts. Result() reports 7, the bracketed number of the chosen row, one more
    // than CurrentRow 6.
    QTest::keyClick(&picker, Qt::Key_Return);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.Result(), 7);
}

TEST_F(DialogTest, PickerEscCancels)
{
    TfrmSelectZffs picker(nullptr);
    picker.BuildRows(session.PaymentMethods);
    picker.show();
    // Keypad 1 selects row 0, so the Esc below follows a real selection and still yields Rejected.
    QTest::keyClick(&picker, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(picker.CurrentRow(), 0);
    QTest::keyClick(&picker, Qt::Key_Escape);
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(DialogTest, AmountEntryTypesOnlyAmounts)
{
    TfrmFkje entry(nullptr, session);
    entry.Payment = session.PaymentMethods[0];
    entry.Remaining = 100;
    entry.show();
    // For cash, the caption names the method and no card balance is shown.
    EXPECT_EQ(entry.Caption(), QStringLiteral("输入现金付款金额"));
    EXPECT_FALSE(entry.BalanceShown());
    // Letters, the minus sign and the space are dropped, while digits and one decimal point pass:
    // "1a-5 0.x5" leaves "150.5".
    QTest::keyClicks(entry.AmountField(), QStringLiteral("1a-5 0.x5"));
    EXPECT_EQ(entry.AmountField()->text(), QStringLiteral("150.5"));
    // Backspace removes the last 5, so "150." is read as 150 on Enter.
    QTest::keyClick(entry.AmountField(), Qt::Key_Backspace);
    QTest::keyClick(entry.AmountField(), Qt::Key_Enter);
    EXPECT_EQ(entry.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(entry.EnteredAmount, 150);
}

// Text that no key would type reaches the amount fields by paste and by the
// input method as well; neither takes it.
TEST_F(DialogTest, AmountFieldsRefuseTextOfOtherInputPaths)
{
    TfrmFkje entry(nullptr, session);
    entry.Payment = session.PaymentMethods[0];
    entry.Remaining = 100;
    entry.show();
    TfrmDjzf deposit(5000, nullptr);
    deposit.show();
    // Both kinds of amount field are checked in turn, and clear() makes each one start empty.
    for (QLineEdit* field : {entry.AmountField(), deposit.AmountField()}) {
        field->clear();
        QApplication::clipboard()->setText(QStringLiteral("-1e3"));
        field->paste();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("-1e3"));
        QApplication::sendEvent(field, &commit);
        EXPECT_EQ(field->text(), QString());
        // A plain amount pasted afterwards does arrive. This shows that the empty text above comes
        // from refusal, not from a paste that never worked.
        QApplication::clipboard()->setText(QStringLiteral("12.5"));
        field->paste();
        EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    }
}

TEST_F(DialogTest, AmountEntryEmptyFieldTakesTheRemaining)
{
    TfrmFkje entry(nullptr, session);
    entry.Payment = session.PaymentMethods[0];
    entry.Remaining = 100;
    entry.show();
    // Return on an empty field takes the whole Remaining, here 100, as the amount.
    QTest::keyClick(entry.AmountField(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(entry.EnteredAmount, 100);
}

TEST_F(DialogTest, AmountEntryRefusalClearsTheField)
{
    TfrmFkje entry(nullptr, session);
    entry.Payment = session.PaymentMethods[test::MethodIndex(session, QStringLiteral("0005"))];
    entry.Remaining = 100;
    // Method 0005 shows the balance passed in, formatted with two decimals.
    entry.CardBalanceShown = 120.5;
    entry.show();
    EXPECT_TRUE(entry.BalanceShown());
    EXPECT_EQ(entry.BalanceText(), QStringLiteral("会员卡余额:120.50"));
    // 100.01 is below the shown balance of 120.50 but above Remaining 100, and it is the Remaining
    // limit that refuses it.
    QTest::keyClicks(entry.AmountField(), QStringLiteral("100.01"));
    InfoBoxAnswer answer;
    QTest::keyClick(entry.AmountField(), Qt::Key_Return);
    EXPECT_EQ(answer.Message(), QStringLiteral("会员卡支付不能大于剩余支付金额，请从新录入"));
    // After the box the dialog stays open with the field emptied for a new entry; Esc then
    // rejects.
    EXPECT_TRUE(entry.isVisible());
    EXPECT_TRUE(entry.AmountField()->text().isEmpty());
    QTest::keyClick(entry.AmountField(), Qt::Key_Escape);
    EXPECT_EQ(entry.result(), QDialog::Rejected);
}

TEST_F(DialogTest, DepositEntry)
{
    TfrmDjzf deposit(5000, nullptr);
    deposit.show();
    // The total passed to the constructor is shown, and it is prefilled as the amount with two
    // decimals.
    EXPECT_EQ(deposit.TotalText(), QStringLiteral("5000.00"));
    EXPECT_EQ(deposit.AmountField()->text(), QStringLiteral("5000.00"));
    // The platform's close is refused while nothing was decided.
    deposit.close();
    EXPECT_TRUE(deposit.isVisible());

    deposit.AmountField()->clear();
    QTest::keyClicks(deposit.AmountField(), QStringLiteral("6000"));
    InfoBoxAnswer answer;
    QTest::keyClick(deposit.AmountField(), Qt::Key_Return);
    EXPECT_EQ(answer.Message(), QStringLiteral("定金不应大于实际销售金额！"));
    EXPECT_TRUE(deposit.isVisible());
    // The refused amount is left selected, so the next key replaces it: typing "0" gives "0", not
    // "60000".
    EXPECT_EQ(deposit.AmountField()->selectedText(), QStringLiteral("6000"));

    QTest::keyClicks(deposit.AmountField(), QStringLiteral("0"));
    QTest::keyClick(deposit.AmountField(), Qt::Key_Return);
    // Zero is accepted as a deposit. Enter leaves Outcome 1 here, and Esc leaves 2 in the next
    // test.
    EXPECT_EQ(deposit.Outcome(), 1);
    EXPECT_DOUBLE_EQ(deposit.DepositAmount, 0);
}

TEST_F(DialogTest, DepositReadOnlyAndEsc)
{
    TfrmDjzf deposit(5000, nullptr);
    deposit.SetAmountReadOnly(true);
    deposit.show();
    QTest::keyClicks(deposit.AmountField(), QStringLiteral("1"));
    // When read-only, typed keys leave the prefilled 5000.00 unchanged, and Esc still ends the
    // dialog with Outcome 2.
    EXPECT_EQ(deposit.AmountField()->text(), QStringLiteral("5000.00"));
    QTest::keyClick(deposit.AmountField(), Qt::Key_Escape);
    EXPECT_EQ(deposit.Outcome(), 2);
}

TEST_F(DialogTest, AmountsShownWithTheModulesRounding)
{
    // As doubles, 2.675 and 1.005 sit just below their halves, so plain two-decimal formatting
    // would show 2.67 and 1.00. The module's rounding shows 2.68 and 1.01.
    TfrmDjzf deposit(2.675, nullptr);
    EXPECT_EQ(deposit.TotalText(), QStringLiteral("2.68"));
    EXPECT_EQ(deposit.AmountField()->text(), QStringLiteral("2.68"));
    TfrmFkje entry(nullptr, session);
    entry.Payment = session.PaymentMethods[test::MethodIndex(session, QStringLiteral("0005"))];
    entry.CardBalanceShown = 1.005;
    entry.show();
    EXPECT_EQ(entry.BalanceText(), QStringLiteral("会员卡余额:1.01"));
}

TEST_F(DialogTest, CustomerAccountLooksUpSilentlyAndTakesTheAmount)
{
    // The fake host returns a customer row only for SQL that names 'K01'; every other lookup gets
    // an empty table.
    fake->on(dispid::OpenQuery, [](QVariantList& args) {
        const bool known = args[0].toString().contains(QStringLiteral("'K01'"));
        args[1] = packetToVariant(FakeHost::table(
            {"f_Khbm", "f_Khmc"}, known ? QList<QVariantList>{{"K01", "华联"}} : QList<QVariantList>{}));
        return QVariant(true);
    });
    TFrmKhxf account(nullptr, session);
    account.Payment = session.PaymentMethods[test::MethodIndex(session, QStringLiteral("0007"))];
    account.Remaining = 100;
    double remainingSeen = 0;
    // Stands in for the nested amount dialog: it records the Remaining it was given and answers 60
    // as if confirmed.
    account.RunAmountEntry = [&](TfrmFkje& entry) {
        remainingSeen = entry.Remaining;
        entry.EnteredAmount = 60;
        return true;
    };
    account.show();

    QTest::keyClicks(account.CodeField(), QStringLiteral("K99"));
    // An unknown code empties the field and the dialog stays open; the test answers no message box
    // here.
    QTest::keyClick(account.CodeField(), Qt::Key_Return);
    EXPECT_TRUE(account.CodeField()->text().isEmpty());
    EXPECT_TRUE(account.isVisible());

    QTest::keyClicks(account.CodeField(), QStringLiteral("K01"));
    QTest::keyClick(account.CodeField(), Qt::Key_Return);
    EXPECT_EQ(account.NameField()->text(), QStringLiteral("华联"));
    // Up in the name field forgets the customer.
    account.NameField()->setFocus();
    QTest::keyClick(account.NameField(), Qt::Key_Up);
    EXPECT_TRUE(account.CustomerCode.isEmpty());
    EXPECT_TRUE(account.NameField()->text().isEmpty());

    QTest::keyClicks(account.CodeField(), QStringLiteral("K01"));
    QTest::keyClick(account.CodeField(), Qt::Key_Return);
    // A found code moves focus to the name field, where Return runs the amount entry and accepts.
    ASSERT_EQ(account.focusWidget(), account.NameField());
    QTest::keyClick(account.NameField(), Qt::Key_Return);
    EXPECT_EQ(account.result(), QDialog::Accepted);
    EXPECT_EQ(account.CustomerCode, QStringLiteral("K01"));
    EXPECT_DOUBLE_EQ(account.EnteredAmount, 60);
    // The nested entry saw the account's Remaining of 100, and its 60 became the account's amount.
    EXPECT_DOUBLE_EQ(remainingSeen, 100);
    // There is one query per Return in the code field: K99, K01 and K01 again.
    EXPECT_EQ(fake->count(dispid::OpenQuery), 3);
}

} // namespace
} // namespace qiantai

// Returns of card-paid sales through qiantai-host, qiantai-cardd and the
// card-terminal simulator on loopback: each kind goes back the way it paid,
// up to what it paid, and a card's refund goes to cash only with a
// supervisor's grant.
#include "e2estore.h"
#include "salekeys.h"

#include "base/gbk.h"
#include "loopbackreceiver.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using qiantai::FromGbk;
using qiantai::test::E2EStore;
using qiantai::test::HostRun;
using qiantai::test::LoopbackReceiver;
using qiantai::test::ScreenDump;

namespace {

// Two 电热水壶 at 219.00: 438.00.
const char* const TwoKettles =
    "100004<Enter><waitfor edtBm 100004>2<Enter><Enter><Enter><waitfor lblje 438.00>\n"
    "<F1><waitfor frmKhxx><Enter><waitfor frmSelectZffs>\n";

// Builds the swipe text typed at the card prompt; only the card number varies.
QString Swipe(const QString& cardNo)
{
    return QStringLiteral(";%1=25121010000?").arg(cardNo);
}

// Picker entry 4: `amount` of the 438.00 due by bank card.
QString BankCard(const QString& amount)
{
    // After End, six Backspaces clear the six characters of the prefilled "438.00" before the
    // amount is typed. The script then swipes, confirms the PIN prompt and waits for the success
    // message and the picker.
    return QStringLiteral(
               "4<Enter><waitfor edtJe 438.00><End><Backspace><Backspace><Backspace><Backspace>"
               "<Backspace><Backspace>%1<Enter><waitfor frameHeading 信用卡支付 请刷卡...>%2<Enter>"
               "<waitfor frameHeading 信用卡支付 请输密码...><Enter><waitfor message 交易成功>"
               "<Enter><waitfor frmSelectZffs>\n")
        .arg(amount, Swipe(QStringLiteral("6222020000000001")));
}

// A return authorized by supervisor 0002; `then` follows on the return screen.
QString SupervisedReturn(const QString& original, const QString& then)
{
    // Waits for the return screen before running `then`.
    return qiantai::test::StartReturn(original, true, QStringLiteral("<waitfor frmReturn>") + then);
}

// The mixed sale: 438.00 = 300.00 bank card + 100.00 member card + 38.00
// cash.
QString MixedSale()
{
    // Pays 300 by bank card and 100 from member card 8800000001, then 38 in cash: 300 + 100 + 38 =
    // 438. Waiting for change 0.00 confirms that nothing is left due.
    return qiantai::test::BeginSale() + QString::fromUtf8(TwoKettles) + BankCard(QStringLiteral("300")) +
           QStringLiteral("5<Enter><waitfor frmHykzf>8800000001<Enter>123456<Enter><waitfor frmFkje>\n"
                          "100<Enter><waitfor Value_0005 100.00><waitfor frmSelectZffs>\n"
                          "1<Enter><waitfor frmFkje>38<Enter><waitfor Zlje_Value 0.00>\n"
                          "<Enter><waitfor frmSelect>\n");
}

class CardReturnsEndToEnd : public ::testing::Test {
protected:
    // Starts a store and its card server and points the receipt printer at printer_. The terminal
    // simulator is set to write a log and a journal, which later checks read. A failed ASSERT here
    // stops the test before its body runs.
    void SetUp() override
    {
        store_ = std::make_unique<E2EStore>();
        ASSERT_TRUE(store_->Ok()) << store_->Error().toStdString();
        ASSERT_TRUE(store_->StartCardServer()) << store_->Error().toStdString();
        store_->SetIni(QStringLiteral("Checkout"), QStringLiteral("RecordPause"), QStringLiteral("0"));
        store_->Exec(
            QStringLiteral("UPDATE tbSysmsg SET f_Csz = '1' WHERE lower(f_Csmc) IN ('xyklx', 'xsxpdyfs')"));
        store_->SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                       QStringLiteral("tcp://127.0.0.1:%1").arg(printer_.port()));
        ASSERT_TRUE(store_->ConfigureTerminal(QStringLiteral("{\"logFile\": \"%1\", \"journalFile\": \"%2\"}")
                                                  .arg(store_->Path(QStringLiteral("cardterm.log")),
                                                       store_->Path(QStringLiteral("cardterm.journal")))))
            << store_->Error().toStdString();
    }

    // The returned value names the month tables, as in tb<month>_Xszffs and tb<month>_Xykmx.
    QString Month()
    {
        return store_->Query(QStringLiteral("SELECT f_Value FROM tbHostInfo WHERE f_Key = 'dqny'"))
            .value(0)
            .value(0);
    }
    // The returns of the month, in order.
    QStringList Returns()
    {
        QStringList numbers;
        for (const QStringList& r :
             store_->Query(QStringLiteral("SELECT f_Djh FROM tbHostReturn ORDER BY f_Djh")))
            numbers << r[0];
        return numbers;
    }
    QList<QStringList> Payments(const QString& djh)
    {
        // printf gives each amount two decimals, so the comparisons below are on strings such as
        // "-219.00".
        return store_->Query(QStringLiteral("SELECT f_Zffs, printf('%.2f', f_Zfje), f_Hykh FROM tb%1_Xszffs "
                                            "WHERE f_Djh = '%2' ORDER BY f_Xh")
                                 .arg(Month(), djh));
    }
    QList<QStringList> Cards(const QString& djh)
    {
        // Column 2 is the sale's serial; for a refund row, column 3 holds the serial of the sale
        // it refunds.
        return store_->Query(
            QStringLiteral("SELECT f_Jydm, f_Jyje, f_Poslsh, f_YposLsh FROM tb%1_Xykmx WHERE "
                           "f_Djh = '%2' ORDER BY f_Xh")
                .arg(Month(), djh));
    }
    // The key script writes the current screen to this file in the store directory.
    QString Dump(const QString& name) { return QStringLiteral("<dump %1>").arg(store_->Path(name)); }
    QString FrontEnd()
    {
        // Reads the front end's host:port, which the report uses for its card URL and one test
        // redirects to a closed port.
        return store_->Query(QStringLiteral("SELECT f_Csz FROM tbSysmsg WHERE lower(f_Csmc) = 'yckqzj'"))
            .value(0)
            .value(0);
    }
    // The day's report with the card server's journal: no difference.
    void ExpectCardsReconciled()
    {
        // Runs today's report in CSV against the store file and the card front end. It must
        // succeed and show the reconciliation section with none of the four difference labels.
        const HostRun report = store_->RunCommand(
            {QStringLiteral("report"), QStringLiteral("--day"),
             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), QStringLiteral("--db"),
             store_->StoreFile(), QStringLiteral("--format"), QStringLiteral("csv"),
             QStringLiteral("--cards"), QStringLiteral("http://") + FrontEnd()});
        ASSERT_EQ(report.status, 0) << report.output.toStdString();
        EXPECT_TRUE(report.output.contains(QStringLiteral("对账差异"))) << report.output.toStdString();
        for (const char* difference : {"仅门店有", "仅卡前置机有", "金额不符", "已冲正但门店已记账"})
            EXPECT_FALSE(report.output.contains(QString::fromUtf8(difference)))
                << report.output.toStdString();
    }
    ScreenDump Read(const QString& name) { return ScreenDump::Read(store_->Path(name)); }
    // Gives one line per terminal transaction. A missing log gives an empty list, and blank lines
    // are dropped.
    QStringList TerminalLines()
    {
        QFile f(store_->Path(QStringLiteral("cardterm.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // An empty Status answers as ready. printer_ is declared before store_, so store_ is destroyed
    // first.
    LoopbackReceiver printer_{LoopbackReceiver::Status{}};
    std::unique_ptr<E2EStore> store_;
};

TEST_F(CardReturnsEndToEnd, AMixedSaleIsReturnedInPartsEachKindUpToWhatItPaid)
{
    // 438.00 = 300.00 bank card + 100.00 member card + 38.00 cash. The
    // first return takes one kettle back (219.00, all to the bank card), the
    // second the other: the bank card's 81.00 left, the member card's
    // 100.00, the cash 38.00.
    const QString sale = QStringLiteral("0000000001");
    // The first return takes one kettle back with quantity 1 and dumps the refund view; the second
    // return takes the rest.
    const QString keys =
        MixedSale() + qiantai::test::BeginSale() +
        SupervisedReturn(
            sale, qiantai::test::ReturnQuantity(QStringLiteral("1")) +
                      QStringLiteral("<waitfor returnTotal 退款合计：219.00><F1><waitfor returnRefunds>") +
                      Dump(QStringLiteral("first.txt")) + QStringLiteral("<Enter><wait 500>")) +
        SupervisedReturn(sale, QStringLiteral("<F1><waitfor returnRefunds>") +
                                   Dump(QStringLiteral("second.txt")) + QStringLiteral("<Enter><wait 500>")) +
        qiantai::test::LeaveFromPicker();
    const HostRun run = store_->RunHost(QStringLiteral("0001"), QStringLiteral("0001"), keys);
    ASSERT_EQ(run.status, 0) << run.output.toStdString();

    EXPECT_EQ(Read(QStringLiteral("first.txt")).Label(QStringLiteral("returnRefunds")),
              QStringLiteral("退信用卡：219.00"));
    EXPECT_EQ(Read(QStringLiteral("second.txt")).Label(QStringLiteral("returnRefunds")),
              QStringLiteral("退信用卡：81.00  退会员卡：100.00  退现金：38.00"));
    // F5 (to cash) is offered where a refund goes back to a card.
    EXPECT_TRUE(
        Read(QStringLiteral("first.txt")).Label(QStringLiteral("frameHint")).contains(QLatin1String("F5")));

    const QStringList returns = Returns();
    ASSERT_EQ(returns.size(), 2) << run.output.toStdString();
    // 219.00 fits within the bank card's 300.00, so the first return is all "5". The second return
    // gets the remaining 300 − 219 = 81 on the card, then the member card's 100 and the cash 38.
    EXPECT_EQ(Payments(returns[0]), (QList<QStringList>{{"5", "-219.00", ""}, {"-1", "0.00", ""}}));
    EXPECT_EQ(
        Payments(returns[1]),
        (QList<QStringList>{
            {"5", "-81.00", ""}, {"6", "-100.00", "8800000001"}, {"0", "-38.00", ""}, {"-1", "0.00", ""}}));
    // The terminal's refunds, each of the sale's transaction.
    const QList<QStringList> sold = Cards(sale);
    ASSERT_EQ(sold.size(), 1);
    // Card amounts are in fen: 300.00 is 30000.
    EXPECT_EQ(sold[0].mid(0, 2), (QStringList{"PCA", "30000"}));
    const QString serial = sold[0][2];
    const QList<QStringList> first = Cards(returns[0]), second = Cards(returns[1]);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0][1], QStringLiteral("-21900"));
    EXPECT_EQ(second[0][1], QStringLiteral("-8100"));
    // Both refunds refer back to the sale's serial.
    EXPECT_EQ(first[0][3], serial);
    EXPECT_EQ(second[0][3], serial);
    const QStringList terminal = TerminalLines();
    // The log has three lines: the sale, then one refund for each return, 21900 and 8100 fen.
    ASSERT_EQ(terminal.size(), 3) << terminal.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(terminal[1].startsWith(QStringLiteral("refund of "))) << terminal[1].toStdString();
    EXPECT_TRUE(terminal[1].contains(QStringLiteral("amount(fen) 21900"))) << terminal[1].toStdString();
    EXPECT_TRUE(terminal[2].contains(QStringLiteral("amount(fen) 8100 "))) << terminal[2].toStdString();
    for (const QString& line : terminal.mid(1))
        EXPECT_TRUE(line.endsWith(QStringLiteral("-> 000000"))) << line.toStdString();

    // The member card has its 100.00 back, journalled under the return.
    EXPECT_EQ(store_->QueryCards(
                  QStringLiteral("SELECT balance_fen FROM member_card WHERE card_no = '8800000001'")),
              (QList<QStringList>{{"50000"}}));
    // Only the second return touched the member card, so it alone has a refund journal row, with
    // 100.00 as -10000 fen.
    EXPECT_EQ(
        store_->QueryCards(QStringLiteral("SELECT document_no, amount_fen, state FROM card_journal WHERE "
                                          "state = 'refund'")),
        (QList<QStringList>{{returns[1], "-10000", "refund"}}));

    // The slip of the second return shows each kind.
    const QString printed = FromGbk(printer_.bytes());
    // The receipt is cut from the last occurrence of the return heading, so the earlier receipts
    // are left out. Note that the printed labels use an ASCII colon, unlike the screen.
    const QString slip = printed.mid(printed.lastIndexOf(QStringLiteral("销货退单")));
    for (const char* kind : {"退信用卡:", "退会员卡:", "退现金:"})
        EXPECT_TRUE(slip.contains(QString::fromUtf8(kind))) << kind << "\n" << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("81.00")));

    // Closing the day: the card server's journal and the store agree.
    ExpectCardsReconciled();
}

TEST_F(CardReturnsEndToEnd, ABankCardRefundMadeBeforeTheTillStoppedIsNotMadeAgain)
{
    // The mixed sale returned whole: the terminal refunds the bank card's
    // 300.00, then the card server cannot be reached and the till stops
    // there, before the return is recorded (its script ends with the
    // question open). Started again, the same cashier's return takes that
    // refund in: the terminal refunds once, the return records it.
    const QString sale = QStringLiteral("0000000001");
    // The first run only records the sale.
    HostRun run = store_->RunHost(QStringLiteral("0001"), QStringLiteral("0001"),
                                  MixedSale() + qiantai::test::LeaveFromPicker());
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    const QString setFrontEnd =
        QStringLiteral("UPDATE tbSysmsg SET f_Csz = '%1' WHERE lower(f_Csmc) = 'yckqzj'");
    const QString frontEnd = FrontEnd();
    // Pointing the front end at a closed port makes the member card refund fail after the bank
    // card refund has already been made.
    store_->Exec(setFrontEnd.arg(QStringLiteral("127.0.0.1:%1").arg(qiantai::test::ClosedLoopbackPort())));
    const QString refunds = QStringLiteral("退信用卡：300.00  退会员卡：100.00  退现金：38.00");
    run = store_->RunHost(QStringLiteral("0001"), QStringLiteral("0001"),
                          qiantai::test::BeginSale() +
                              SupervisedReturn(sale, QStringLiteral("<F1><waitfor returnRefunds %1><Enter>"
                                                                    "<waitfor message>")
                                                             .arg(refunds) +
                                                         Dump(QStringLiteral("stopped.txt"))));
    // The till exits with status 3 and no return recorded, while the terminal log already holds
    // the bank card refund as its second line.
    EXPECT_EQ(run.status, 3) << run.output.toStdString();
    const QString stopped = Read(QStringLiteral("stopped.txt")).Label(QStringLiteral("message"));
    EXPECT_TRUE(stopped.contains(QStringLiteral("会员卡退款失败"))) << stopped.toStdString();
    EXPECT_TRUE(Returns().isEmpty());
    ASSERT_EQ(TerminalLines().size(), 2);

    // The front end is restored before the cashier tries the same return again.
    store_->Exec(setFrontEnd.arg(frontEnd));
    run = store_->RunHost(
        QStringLiteral("0001"), QStringLiteral("0001"),
        qiantai::test::BeginSale() +
            SupervisedReturn(sale,
                             QStringLiteral("<F1><waitfor returnRefunds %1><Enter><wait 500>").arg(refunds)) +
            qiantai::test::LeaveFromPicker());
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    const QStringList returns = Returns();
    ASSERT_EQ(returns.size(), 1) << run.output.toStdString();
    EXPECT_EQ(
        Payments(returns[0]),
        (QList<QStringList>{
            {"5", "-300.00", ""}, {"6", "-100.00", "8800000001"}, {"0", "-38.00", ""}, {"-1", "0.00", ""}}));
    const QString serial = Cards(sale).value(0).value(2);
    const QList<QStringList> back = Cards(returns[0]);
    ASSERT_EQ(back.size(), 1);
    // The recorded refund is the 300.00 made before the stop, tied to the sale's serial.
    EXPECT_EQ(back[0][1], QStringLiteral("-30000"));
    EXPECT_EQ(back[0][3], serial);
    // The refund made before the stop is now linked to the recorded return.
    EXPECT_EQ(store_->Query(QStringLiteral("SELECT f_Thdjh FROM tbHostCardRefund")),
              (QList<QStringList>{{returns[0]}}));
    // The terminal: the sale and one refund.
    const QStringList terminal = TerminalLines();
    // Still two lines: the second run took the earlier refund in without refunding again.
    ASSERT_EQ(terminal.size(), 2) << terminal.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(terminal[1].contains(QStringLiteral("amount(fen) 30000"))) << terminal[1].toStdString();
    QFile journal(store_->Path(QStringLiteral("cardterm.journal")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    QStringList refunded;
    // Journal lines starting "R " are refunds, and their third field is the amount.
    for (const QString& line : QString::fromUtf8(journal.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("R ")))
            refunded.append(line.section(QLatin1Char(' '), 2));
    EXPECT_EQ(refunded, QStringList{QStringLiteral("30000")});
    ExpectCardsReconciled();
}

TEST_F(CardReturnsEndToEnd, ABankCardRefundGoesToCashOnlyWithASupervisorsGrant)
{
    // 438.00 by bank card. F5 in the refund view moves it to cash: the
    // cashier cannot grant it, supervisor 0002 does.
    const QString sale = QStringLiteral("0000000001");
    // The whole 438.00 goes on the bank card, so the refund view first offers only the card. F5 is
    // tried with 0001, which is refused; Esc leaves that, and the grant by 0002 moves the refund
    // to cash.
    const QString keys =
        qiantai::test::BeginSale() + QString::fromUtf8(TwoKettles) +
        QStringLiteral(
            "4<Enter><waitfor edtJe 438.00><Enter><waitfor frameHeading 信用卡支付 请刷卡...>%1<Enter>"
            "<waitfor frameHeading 信用卡支付 请输密码...><Enter><waitfor message 交易成功>"
            "<Enter><waitfor Zlje_Value 0.00>\n<Enter><waitfor frmSelect>\n")
            .arg(Swipe(QStringLiteral("6222020000000001"))) +
        qiantai::test::BeginSale() +
        SupervisedReturn(
            sale, QStringLiteral("<F1><waitfor returnRefunds 退信用卡：438.00>"
                                 "<F5><waitfor frmInfo><Enter><waitfor frmGrant>0001<Enter>0001<Enter>"
                                 "<waitfor frmInfo>") +
                      Dump(QStringLiteral("self.txt")) +
                      QStringLiteral("<Enter><wait 200><Esc><wait 200>"
                                     "<F5><waitfor frmInfo><Enter><waitfor frmGrant>0002<Enter>0002<Enter>"
                                     "<waitfor returnRefunds 退现金：438.00>") +
                      Dump(QStringLiteral("moved.txt")) + QStringLiteral("<Enter><wait 500>")) +
        qiantai::test::LeaveFromPicker();
    const HostRun run = store_->RunHost(QStringLiteral("0001"), QStringLiteral("0001"), keys);
    ASSERT_EQ(run.status, 0) << run.output.toStdString();

    const QString self = Read(QStringLiteral("self.txt")).Label(QStringLiteral("message"));
    EXPECT_TRUE(self.contains(QStringLiteral("没有改退现金的权限"))) << self.toStdString();
    EXPECT_EQ(Read(QStringLiteral("moved.txt")).Label(QStringLiteral("returnRefunds")),
              QStringLiteral("退现金：438.00"));
    const QStringList returns = Returns();
    ASSERT_EQ(returns.size(), 1) << run.output.toStdString();
    // The refund goes all to cash, as "0", with no card rows and no further terminal transaction.
    EXPECT_EQ(Payments(returns[0]), (QList<QStringList>{{"0", "-438.00", ""}, {"-1", "0.00", ""}}));
    EXPECT_TRUE(Cards(returns[0]).isEmpty());
    // The terminal saw the sale only; the grant is noted against the return.
    EXPECT_EQ(TerminalLines().size(), 1);
    // One grant row is recorded against the return, holding 0001 rather than the granting 0002.
    EXPECT_EQ(store_->Query(QStringLiteral("SELECT f_Djh, f_Syybm FROM tbHostGrant WHERE f_Qxbm = '9922'")),
              (QList<QStringList>{{returns[0], "0001"}}));
}

} // namespace

// Returns against recorded sales: what can be returned, the return stored
// in the sale tables, the refunds by kind, retries and two tills at once.
#include "returnsfixture.h"

#include <QSemaphore>

#include <atomic>
#include <thread>

namespace qiantai::host::test {
namespace {

namespace op = qiantai::contract;

TEST_P(ReturnsTest, ACashSaleIsReturnedInPartsAndNeverBeyondWhatWasSold)
{
    // Two units of 100001 for 5998, paid with 6000 in cash.
    const QString sale = sell({{QStringLiteral("100001"), 2, 5998.0}}, {{0, 6000}}, 5998);
    const double afterSale = stock(QStringLiteral("100001"));

    op::LoadReturnOriginal::Answer a;
    ASSERT_TRUE(load(sale, &a));
    ASSERT_EQ(a.lines.rowCount(), 1);
    // Both units and the whole 5998 are still returnable.
    EXPECT_DOUBLE_EQ(a.lines.value(0, QStringLiteral("f_Ktsl")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(a.lines.value(0, QStringLiteral("f_Ktje")).toDouble(), 5998);
    EXPECT_EQ(a.lines.value(0, QStringLiteral("f_Xskz")).toInt(), 1);
    ASSERT_EQ(a.payments.rowCount(), 1);
    EXPECT_DOUBLE_EQ(a.payments.value(0, QStringLiteral("f_Zfje")).toDouble(), 5998); // change is not paid
    EXPECT_EQ(a.header.value(0, QStringLiteral("f_Bmbm")).toString(), QStringLiteral("0101"));

    // One back: the stock, the return document and what is left.
    const QString first = returnNumber();
    QVariantList one = returnArgs(first, sale, {{0, 1}}, {{0, 2999}});
    QString refusal;
    ASSERT_TRUE(giveBack(one, &refusal)) << refusal.toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), afterSale + 1);
    // The return is stored as a sale document with the return method and negative amounts.
    const DataPacket head =
        query(QStringLiteral("Select f_Xsfs, f_Xsje, f_Djje, f_Xjje, f_Bmbm, f_Syybm From "
                             "tb202406_Xsmxzb Where f_Djh = '%1'")
                  .arg(first));
    ASSERT_EQ(head.rowCount(), 1);
    EXPECT_EQ(head.value(0, 0).toInt(), op::ReturnSaleMethod);
    // Columns 1 to 3, the three amount columns, all carry the refund negated.
    for (int c : {1, 2, 3})
        EXPECT_DOUBLE_EQ(head.value(0, c).toDouble(), -2999) << c;
    EXPECT_EQ(head.value(0, 4).toString(), QStringLiteral("0101"));
    const DataPacket line =
        query(QStringLiteral(
                  "Select f_Spbm, f_Xssl, f_Ssje, f_Xsje + f_Xxsj From tb202406_xsmxcb Where f_Djh = '%1'")
                  .arg(first));
    ASSERT_EQ(line.rowCount(), 1);
    EXPECT_DOUBLE_EQ(line.value(0, 1).toDouble(), -1);
    EXPECT_DOUBLE_EQ(line.value(0, 2).toDouble(), -2999);
    // Net plus tax is checked within 0.001 of the negative line amount, not exactly.
    EXPECT_NEAR(line.value(0, 3).toDouble(), -2999, 0.001);
    EXPECT_DOUBLE_EQ(
        storeValue(QStringLiteral("SELECT f_Zfje FROM tb202406_Xszffs WHERE f_Djh = ? AND f_Zffs = 0"),
                   {first})
            .toDouble(),
        -2999);
    EXPECT_EQ(left(sale, 0), std::make_pair(1.0, 2999.0));

    // Two asked, one left: refused whole, nothing changes.
    const QString second = returnNumber();
    QVariantList two = returnArgs(second, sale, {{0, 2}}, {{0, 5998}});
    // Asking for 2 when 1 remains is refused as a whole, naming the 1 left, with stock and tables
    // unchanged.
    EXPECT_FALSE(giveBack(two, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("可退数量只有1"))) << refusal.toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), afterSale + 1);
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), second), 0);
    // The one left, with the same number.
    QVariantList last = returnArgs(second, sale, {{0, 1}}, {{0, 2999}});
    ASSERT_TRUE(giveBack(last, &refusal)) << refusal.toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), afterSale + 2);

    // Nothing left: the original is refused, and so is a third return.
    EXPECT_FALSE(load(sale, nullptr, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("已经全部退货"))) << refusal.toStdString();
    QVariantList third = returnArgs(returnNumber(), sale, {{0, 1}}, {{0, 2999}});
    EXPECT_FALSE(giveBack(third, &refusal));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), afterSale + 2);
}

TEST_P(ReturnsTest, ARetryIsAnsweredAsStoredAndOtherContentIsRefused)
{
    // Three units of 100003 for 597, so one unit is worth 199.
    const QString sale = sell({{QStringLiteral("100003"), 3, 597.0, 17}}, {{0, 597}}, 597);
    const double afterSale = stock(QStringLiteral("100003"));
    const QString number = returnNumber();
    QVariantList args = returnArgs(number, sale, {{0, 1}}, {{0, 199}});
    QString refusal;
    ASSERT_TRUE(giveBack(args, &refusal)) << refusal.toStdString();
    // Same number and same content: answered as stored, with no second stock change.
    QVariantList again = returnArgs(number, sale, {{0, 1}}, {{0, 199}});
    EXPECT_TRUE(giveBack(again, &refusal)) << refusal.toStdString();
    // Same number with two units: refused as different content.
    QVariantList other = returnArgs(number, sale, {{0, 2}}, {{0, 398}});
    EXPECT_FALSE(giveBack(other, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("内容不同"))) << refusal.toStdString();
    // Only the first return moved stock, and the quantity left is 3 − 1 = 2.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100003")), afterSale + 1);
    EXPECT_EQ(left(sale, 0).first, 2.0);
    // A sale's number cannot be used for a return.
    QVariantList taken = returnArgs(sale, sale, {{0, 1}}, {{0, 199}});
    EXPECT_FALSE(giveBack(taken, &refusal));
    EXPECT_EQ(left(sale, 0).first, 2.0);
}

TEST_P(ReturnsTest, RefundsAddUpToWhatWasPaidAndNoMore)
{
    // Three units for 100.00: the last return takes what rounding left.
    const QString three = sell({{QStringLiteral("100002"), 3, 100.0, 6}}, {{0, 100}}, 100);
    QString refusal;
    // A first refund of 33.34 is refused as not matching; the two earlier units take 33.33 each
    // and the last one 33.34, which sums to 100.00.
    QVariantList tooMuch = returnArgs(returnNumber(), three, {{0, 1}}, {{0, 33.34}});
    EXPECT_FALSE(giveBack(tooMuch, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("不符"))) << refusal.toStdString();
    for (double refund : {33.33, 33.33, 33.34}) {
        QVariantList args = returnArgs(returnNumber(), three, {{0, 1}}, {{0, refund}});
        EXPECT_TRUE(giveBack(args, &refusal)) << refund << " " << refusal.toStdString();
    }

    // 209.05 paid with 209.00 (rounded down at checkout): each line carries
    // its share of the 0.05, and the lines add up to what was paid.
    const QString rounded = sell(
        {{QStringLiteral("100002"), 1, 10.05, 6}, {QStringLiteral("100003"), 1, 199.0}}, {{0, 209}}, 209);
    // Returnable line amounts come from the load answer, where the second line's is below its
    // price of 199.
    op::LoadReturnOriginal::Answer a;
    ASSERT_TRUE(load(rounded, &a));
    ASSERT_EQ(a.lines.rowCount(), 2);
    const double first = a.lines.value(0, QStringLiteral("f_Ssje")).toDouble();
    const double second = a.lines.value(1, QStringLiteral("f_Ssje")).toDouble();
    EXPECT_LT(second, 199.0);
    EXPECT_NEAR(first + second, 209.0, 0.001);
    // Returning both lines refunds exactly the 209 paid.
    QVariantList all = returnArgs(returnNumber(), rounded, {{0, 1}, {1, 1}}, {{0, 209}});
    EXPECT_TRUE(giveBack(all, &refusal)) << refusal.toStdString();
}

TEST_P(ReturnsTest, EachPaymentKindIsRefundedUpToWhatItPaid)
{
    const QString serial = QStringLiteral("20240615000001");
    // 5998 = 3000 bank card + 1000 member card + 2000 cash (2.00 change).
    const QString sale =
        sell({{QStringLiteral("100001"), 2, 5998.0}},
             {{5, 3000}, {6, 1000, QStringLiteral("M0001"), QStringLiteral("A0001")}, {0, 2000}}, 5998,
             {BankCardRow(QString(), QStringLiteral("300000"), serial)});
    op::LoadReturnOriginal::Answer a;
    ASSERT_TRUE(load(sale, &a));
    QMap<int, double> paid;
    for (int r = 0; r < a.payments.rowCount(); ++r)
        paid[a.payments.value(r, QStringLiteral("f_Zffs")).toInt()] =
            a.payments.value(r, QStringLiteral("f_Zfje")).toDouble();
    // Cash counts as 1998, what it paid after the 2.00 change; bank card 3000 and member card 1000
    // as paid.
    EXPECT_EQ(paid, (QMap<int, double>{{0, 1998}, {5, 3000}, {6, 1000}}));
    ASSERT_EQ(a.cards.rowCount(), 1);

    // The terminal's refund: its amount in fen, negative.
    QStringList refundRow =
        BankCardRow(QString(), QStringLiteral("-299900"), QStringLiteral("20240616000002"));
    // Field 12 of a card row carries the sale's transaction serial and field 5 the amount in fen,
    // so −299900 is a refund of 2999.00.
    refundRow[12] = serial;
    QStringList positiveRow = refundRow;
    positiveRow[5] = QStringLiteral("299900");
    QStringList strangerRow = refundRow;
    // Points at a serial the sale never had.
    strangerRow[12] = QStringLiteral("20240101999999");
    // 1500 on the member card, more than its 1000.
    const Pay member{6, 1500, QStringLiteral("M0001"), QStringLiteral("A0001")};
    // Each case breaks one rule: the member card over its 1000, a terminal row for another sale's
    // transaction, kind 7 that the sale never used, 2000 refunded for a 2999 return, a card refund
    // without a terminal row, a card refund of 1999 against a row of 2999.00, or a row with a
    // positive amount.
    const struct {
        const char* what;
        QList<Pay> refunds;
        QList<QStringList> cards;
        const char* refusal;
    } refused[] = {
        {"member card beyond what it paid", {{5, 1499}, member}, {refundRow}, "只付了1000.00"},
        {"a bank card transaction of another sale", {{5, 2999}}, {strangerRow}, "原交易流水号"},
        {"a kind the sale was not paid with", {{7, 2999, QStringLiteral("000001")}}, {}, "只付了0.00"},
        {"refunds short of the return", {{5, 2000}}, {refundRow}, "不符"},
        {"a bank card refund without its terminal transaction", {{5, 2999}}, {}, "银行卡退款"},
        {"a terminal refund of another amount", {{5, 1999}, {0, 1000}}, {refundRow}, "银行卡退款"},
        {"a terminal refund with a positive amount", {{5, 2999}}, {positiveRow}, "银行卡退款"},
    };
    for (const auto& c : refused) {
        // Each refused case returns one unit worth 2999 under a fresh number, and the message must
        // name its reason.
        QVariantList args = returnArgs(returnNumber(), sale, {{0, 1}}, c.refunds, c.cards);
        QString refusal;
        EXPECT_FALSE(giveBack(args, &refusal)) << c.what;
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal)))
            << c.what << ": " << refusal.toStdString();
    }

    // 2999 back to the bank card, then the rest: 1 bank card, 1000 member
    // card, 1998 cash.
    const QString first = returnNumber();
    QVariantList one = returnArgs(first, sale, {{0, 1}}, {{5, 2999}}, {refundRow});
    QString refusal;
    ASSERT_TRUE(giveBack(one, &refusal)) << refusal.toStdString();
    // The return's card row keeps the sale's serial as the transaction it refunds.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT f_YposLsh FROM tb202406_Xykmx WHERE f_Djh = ?"), {first})
                  .toString(),
              serial);
    // The sale's terminal transaction shows what is left of it to refund.
    ASSERT_TRUE(load(sale, &a));
    ASSERT_EQ(a.cards.rowCount(), 1);
    // 300000 fen paid by card less the 299900 refunded leaves 100 fen, that is 1.00, still
    // refundable.
    EXPECT_EQ(a.cards.value(0, QStringLiteral("f_Jyje")).toString(), QStringLiteral("100"));
    QStringList lastRow = refundRow;
    lastRow[5] = QStringLiteral("-100");
    // The second unit, 2999, is refunded as 1 by card, 1000 by member card and 1998 in cash, using
    // up what each kind paid.
    QVariantList rest = returnArgs(
        returnNumber(), sale, {{0, 1}},
        {{5, 1}, {6, 1000, QStringLiteral("M0001"), QStringLiteral("A0001")}, {0, 1998}}, {lastRow});
    ASSERT_TRUE(giveBack(rest, &refusal)) << refusal.toStdString();
    const DataPacket refunds = query(
        QStringLiteral("Select f_Zffs, f_Zfje, f_Thje From tbHostRefund Where f_Ydjh = '%1' Order By f_Zffs")
            .arg(sale));
    ASSERT_EQ(refunds.rowCount(), 3);
    // For each of the three kinds, the two amounts in its refund row agree once both returns are
    // in.
    for (int r = 0; r < refunds.rowCount(); ++r)
        EXPECT_DOUBLE_EQ(refunds.value(r, 1).toDouble(), refunds.value(r, 2).toDouble())
            << "kind " << refunds.value(r, 0).toInt();
}

TEST_P(ReturnsTest, CashMayTakeWhatAnotherKindCannotGiveBack)
{
    // Moved to cash by the till (with authorization): cash is not capped.
    const QString sale = sell({{QStringLiteral("100001"), 1, 2999.0}}, {{5, 2999}}, 2999,
                              {BankCardRow(QString(), QStringLiteral("299900"), QStringLiteral("S1"))});
    // A cash refund of the whole 2999 is accepted although the sale was paid only by card and no
    // terminal row is given.
    QVariantList args = returnArgs(returnNumber(), sale, {{0, 1}}, {{0, 2999}});
    QString refusal;
    EXPECT_TRUE(giveBack(args, &refusal)) << refusal.toStdString();
}

TEST_P(ReturnsTest, TheCustomerAccountIsCreditedBack)
{
    const QString customer = QStringLiteral("000001");
    const QString sale = sell({{QStringLiteral("100001"), 1, 2999.0}}, {{7, 2999, customer, customer}}, 2999);
    const QString balance = QStringLiteral("SELECT f_Sxje FROM tb202406_mdkhwlyhj WHERE f_Khbm = '000001'");
    // The account sale leaves 2999 used for customer 000001, and returning it brings the used
    // amount back to 0.
    EXPECT_DOUBLE_EQ(storeValue(balance).toDouble(), 2999);
    QVariantList args = returnArgs(returnNumber(), sale, {{0, 1}}, {{7, 2999, customer, customer}});
    QString refusal;
    ASSERT_TRUE(giveBack(args, &refusal)) << refusal.toStdString();
    EXPECT_DOUBLE_EQ(storeValue(balance).toDouble(), 0);
}

TEST_P(ReturnsTest, WhatCannotBeReturnedIsRefusedWithItsOwnReason)
{
    const QString sale = sell({{QStringLiteral("100003"), 1, 199.0}}, {{0, 199}}, 199);
    const QString returned = returnNumber();
    QVariantList r = returnArgs(returned, sale, {{0, 1}}, {{0, 199}});
    ASSERT_TRUE(giveBack(r));
    const QString fresh = sell({{QStringLiteral("100003"), 1, 199.0}}, {{0, 199}}, 199);
    // Saved with the bundle's suspension flag set, so it stays pending.
    const QString suspended = allocate();
    QVariantList s = saleArgs(suspended, SaleLinesPacket({{QStringLiteral("100003"), 1, 199.0}}),
                              PaymentBundle(PaymentPacket({{0, 199}}, 199.0), CardPacket(), 1));
    ASSERT_TRUE(save(s)) << s.last().toString().toStdString();
    // A number allocated but never saved.
    const QString unrecorded = allocate();

    const struct {
        QString number;
        int daysLater;
        const char* period; // thqxts; null: not set
        const char* refusal;
    } cases[] = {
        {QStringLiteral("0000999999"), 0, nullptr, "不是本店的销售单"},
        {unrecorded, 0, nullptr, "不是本店的销售单"},
        {QStringLiteral("  "), 0, nullptr, "请输入原销售单号"},
        {returned, 0, nullptr, "是退货单"},
        {sale, 0, nullptr, "已经全部退货"},
        {suspended, 0, nullptr, "挂账待统收"},
        {fresh, 8, nullptr, "已超过7天的退货期限"},
        {fresh, 8, "7", "已超过7天的退货期限"},
        {fresh, 31, "30", "已超过30天的退货期限"},
        {fresh, 7, nullptr, nullptr},
        {fresh, 30, "30", nullptr},
    };
    for (const auto& c : cases) {
        // The return period setting is cleared each round so a value from an earlier case does not
        // carry over.
        ASSERT_TRUE(execute(QStringLiteral("Delete From tbSysmsg Where f_Csmc = 'thqxts'")));
        if (c.period) {
            ASSERT_TRUE(execute(QStringLiteral("Insert Into tbSysmsg (f_Csmc, f_Csz) Values ('thqxts', '%1')")
                                    .arg(QLatin1String(c.period))));
        }
        // The clock moves daysLater days on at 10:30; with no setting the limit is 7 days, and
        // exactly the limit is still allowed (7 days without a setting, 30 with 30).
        clock_->set(QDateTime(QDate(2024, 6, 15).addDays(c.daysLater), QTime(10, 30, 0)));
        QString refusal;
        const bool loaded = load(c.number, nullptr, &refusal);
        const std::string what = c.number.toStdString() + " +" + std::to_string(c.daysLater) + "d";
        // Cases without a refusal must load.
        if (!c.refusal) {
            EXPECT_TRUE(loaded) << what << ": " << refusal.toStdString();
            continue;
        }
        EXPECT_FALSE(loaded) << what;
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << what << ": " << refusal.toStdString();
    }
}

TEST_P(ReturnsTest, ReturnNumbersComeFromTheSeriesTheStoreChose)
{
    const QString sale = sell({{QStringLiteral("100003"), 2, 398.0}}, {{0, 398}}, 398);
    const QString shared = returnNumber();
    // In the shared series a return number looks like a sale number: ten characters and later than
    // the sale just made.
    EXPECT_EQ(shared.size(), 10);
    EXPECT_GT(shared, sale); // the sales series
    // Setting tbdhscfs to 1 switches to the store's own return series, which starts at T000000001
    // and counts up.
    ASSERT_TRUE(execute(QStringLiteral("Update tbSysmsg Set f_Csz = '1' Where f_Csmc = 'tbdhscfs'")));
    const QString own = returnNumber();
    EXPECT_EQ(own, QStringLiteral("T000000001"));
    EXPECT_EQ(returnNumber(), QStringLiteral("T000000002"));
    QVariantList args = returnArgs(own, sale, {{0, 1}}, {{0, 199}});
    QString refusal;
    EXPECT_TRUE(giveBack(args, &refusal)) << refusal.toStdString();
    // A return is not returned.
    EXPECT_FALSE(load(own, nullptr, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("是退货单"))) << refusal.toStdString();
}

// A return made while a sale is open at the till: the supervisor's grant of
// the return right is the return's, a discount grant stays the sale's.
TEST_P(ReturnsTest, GrantsAreNotedAgainstTheDocumentTheyAuthorize)
{
    // A sale and a return number are both open before the checks, so each grant has a document to
    // be noted against.
    const QString sale = allocate();
    const QString giveBack = returnNumber();
    for (const char* right : {"9920", "9907"}) {
        QVariantList args{QStringLiteral("0002"), QString::fromLatin1(right)};
        // Supervisor 0002 grants each right in turn.
        ASSERT_TRUE(call(dispid::CheckPermission, args).toBool()) << right;
    }
    const DataPacket grants = query(QStringLiteral(
        "Select f_Qxbm, f_Djh, f_Syybm From tbHostGrant Where f_Sqr = '0002' Order By f_Qxbm"));
    // Ordered by right code: 9907 is noted against the sale, 9920 against the return together with
    // cashier 0001.
    ASSERT_EQ(grants.rowCount(), 2);
    EXPECT_EQ(grants.value(0, 0).toString(), QStringLiteral("9907"));
    EXPECT_EQ(grants.value(0, 1).toString(), sale);
    EXPECT_EQ(grants.value(1, 0).toString(), QStringLiteral("9920"));
    EXPECT_EQ(grants.value(1, 1).toString(), giveBack);
    EXPECT_EQ(grants.value(1, 2).toString(), QStringLiteral("0001"));
}

// A card refund moved to cash is a supervisor's grant of its own right,
// noted against the return like the return's own.
TEST_P(ReturnsTest, AMoveToCashGrantIsNotedAgainstTheReturn)
{
    // A sale is opened first, and the grant still goes to the return number.
    allocate();
    const QString giveBack = returnNumber();
    QVariantList args{QStringLiteral("0002"), QString::fromLatin1(op::RefundToCashRight)};
    ASSERT_TRUE(call(dispid::CheckPermission, args).toBool());
    const DataPacket grants =
        query(QStringLiteral("Select f_Djh From tbHostGrant Where f_Sqr = '0002' And f_Qxbm = '%1'")
                  .arg(QLatin1String(op::RefundToCashRight)));
    ASSERT_EQ(grants.rowCount(), 1);
    EXPECT_EQ(grants.value(0, 0).toString(), giveBack);
}

TEST_P(ReturnsTest, TwoTillsReturningTheSameLineAtOnceStoreOneReturn)
{
    // The race is repeated over several rounds, each with a fresh one-unit sale, since a single
    // run may not overlap the two saves.
    constexpr int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        const QString sale = sell({{QStringLiteral("100003"), 1, 199.0}}, {{0, 199}}, 199);
        const double before = stock(QStringLiteral("100003"));
        // Two different return numbers, so neither save can pass as a retry of the other.
        const QString numbers[] = {returnNumber(), returnNumber()};
        QSemaphore ready, go;
        std::atomic<int> stored{0};
        // Each thread writes only its own refusal list; stored is atomic because both threads may
        // add to it.
        QStringList refusals[2];
        std::vector<std::thread> tills;
        for (int t = 0; t < 2; ++t)
            tills.emplace_back([&, t] {
                QString error;
                StoreHost* host = StoreHost::create(storeUrl_, centreUrl_, clock_, &error);
                // Signals ready before the null check, so a failed host creation still lets the
                // main thread go on instead of waiting forever.
                ready.release();
                // Both threads wait here, so host creation stays outside the race and the two
                // saves start together.
                go.acquire();
                if (!host) {
                    refusals[t].append(error);
                    return;
                }
                QVariantList args = returnArgs(numbers[t], sale, {{0, 1}}, {{0, 199}});
                if (host->invoke(dispid::SaveReturn, args).toBool())
                    ++stored;
                else
                    refusals[t].append(args[op::SaveReturn::Message].toString());
                host->release();
            });
        // Waits until both hosts exist, then lets both go at once.
        ready.acquire(2);
        go.release(2);
        for (std::thread& t : tills)
            t.join();
        // Exactly one save is stored, the stock rises by one unit and nothing is left to return.
        EXPECT_EQ(stored.load(), 1) << "round " << round << ": "
                                    << refusals[0].join(QLatin1Char(' ')).toStdString() << " / "
                                    << refusals[1].join(QLatin1Char(' ')).toStdString();
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("100003")), before + 1);
        EXPECT_EQ(left(sale, 0).first, 0.0);
    }
}

// A terminal refund registered before its return is recorded (the till
// stopped in between) counts against what is left of the transaction, is
// answered to the next return of the sale with who made it, and becomes
// part of one recorded return only.
TEST_P(ReturnsTest, ARegisteredTerminalRefundCountsAtOnceAndJoinsOneReturn)
{
    const QString serial = QStringLiteral("20240615000001");
    // Both units paid by bank card, 599800 fen under the given serial.
    const QString sale = sell({{QStringLiteral("100001"), 2, 5998.0}}, {{5, 5998}}, 5998,
                              {BankCardRow(QString(), QStringLiteral("599800"), serial)});
    QStringList refundRow =
        BankCardRow(QString(), QStringLiteral("-299900"), QStringLiteral("20240616000002"));
    refundRow[12] = serial;
    const QString stopped = returnNumber();
    QString refusal;
    // Registers a 2999.00 refund of the sale's transaction under a return number that is never
    // recorded.
    ASSERT_TRUE(registerRefund(sale, stopped, refundRow, 299900, &refusal)) << refusal.toStdString();
    // A retry of the same registration is answered as registered.
    ASSERT_TRUE(registerRefund(sale, stopped, refundRow, 299900, &refusal)) << refusal.toStdString();

    QStringList stranger = refundRow;
    stranger[11] = QStringLiteral("20240616000003");
    stranger[12] = QStringLiteral("20240101999999");
    QStringList positive = refundRow;
    positive[11] = QStringLiteral("20240616000004");
    positive[5] = QStringLiteral("100");
    // Each refusal is checked for a word of its reason; for an unknown sale the message names the
    // number.
    const struct {
        const char* what;
        QString original;
        QStringList row;
        const char* refusal;
    } refused[] = {
        {"a transaction of another sale", sale, stranger, "原交易流水号"},
        {"a positive amount", sale, positive, "负数"},
        {"not a sale of the store", QStringLiteral("0000099999"), refundRow, "0000099999"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(registerRefund(c.original, stopped, c.row, 299900, &refusal)) << c.what;
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal)))
            << c.what << ": " << refusal.toStdString();
    }

    // Before its return is recorded: the sale's transaction has what is
    // left after it, and the refund is answered with its cashier.
    op::LoadReturnOriginal::Answer a;
    ASSERT_TRUE(load(sale, &a));
    // Two card rows: the sale's transaction with 599800 − 299900 = 299900 fen left and no cashier,
    // and the registered refund with both serials, its negative amount, cashier 0001 and 299900 in
    // f_Thje.
    ASSERT_EQ(a.cards.rowCount(), 2);
    EXPECT_EQ(a.cards.value(0, QStringLiteral("f_Jyje")).toString(), QStringLiteral("299900"));
    EXPECT_EQ(a.cards.value(0, QStringLiteral("f_Syybm")).toString(), QString());
    EXPECT_EQ(a.cards.value(1, QStringLiteral("f_Poslsh")).toString(), QStringLiteral("20240616000002"));
    EXPECT_EQ(a.cards.value(1, QStringLiteral("f_YposLsh")).toString(), serial);
    EXPECT_EQ(a.cards.value(1, QStringLiteral("f_Jyje")).toString(), QStringLiteral("-299900"));
    EXPECT_EQ(a.cards.value(1, QStringLiteral("f_Syybm")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(a.cards.value(1, QStringLiteral("f_Thje")).toString(), QStringLiteral("299900"));

    // The return made again under a new number takes it in; no other can.
    const QString recorded = returnNumber();
    // A return under a new number with the same terminal row takes the registered refund in, and
    // the refund's row is noted against that return.
    QVariantList args = returnArgs(recorded, sale, {{0, 1}}, {{5, 2999}}, {refundRow});
    ASSERT_TRUE(giveBack(args, &refusal)) << refusal.toStdString();
    EXPECT_EQ(storeValue(QStringLiteral("SELECT f_Thdjh FROM tbHostCardRefund WHERE f_Poslsh = ?"),
                         {QStringLiteral("20240616000002")})
                  .toString(),
              recorded);
    ASSERT_TRUE(load(sale, &a));
    // Only the sale's transaction row is left, still at 299900 fen, so the refund is not counted
    // twice.
    ASSERT_EQ(a.cards.rowCount(), 1);
    EXPECT_EQ(a.cards.value(0, QStringLiteral("f_Jyje")).toString(), QStringLiteral("299900"));
    // Another return or another registration with the same row is refused, naming the return that
    // holds it.
    QVariantList again = returnArgs(returnNumber(), sale, {{0, 1}}, {{5, 2999}}, {refundRow});
    EXPECT_FALSE(giveBack(again, &refusal));
    EXPECT_TRUE(refusal.contains(recorded)) << refusal.toStdString();
    EXPECT_FALSE(registerRefund(sale, stopped, refundRow, 299900, &refusal));
    EXPECT_TRUE(refusal.contains(recorded)) << refusal.toStdString();
    // Only one of the two units was returned, so 1 remains.
    EXPECT_EQ(left(sale, 0).first, 1.0);
}

// Each test runs on both SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, ReturnsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

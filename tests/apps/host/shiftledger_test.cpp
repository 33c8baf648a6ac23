// The cashier's shift through the host's operations: float, sales, pay-in
// and pay-out, drawer openings, the X report and the counted close with its
// numbered Z report.
#include "returnsfixture.h"

#include "store/dayreport.h"
#include "store/dayreporttext.h"
#include "store/shiftledger.h"

#include "qiantai/hostcontract.h"

namespace qiantai::host::test {
namespace {

namespace op = qiantai::contract;

// Builds on ReturnsTest for sell, returnArgs, returnNumber and giveBack. Every step happens on the
// same day, at the times set by at().
class ShiftLedgerTest : public ReturnsTest {
protected:
    void at(int hour, int minute) { clock_->set(QDateTime(QDate(2024, 6, 15), QTime(hour, minute, 0))); }

    // Calls the operation; the refusal's text when it refused, else empty.
    QString refusal(int dispId, QVariantList& args)
    {
        // A call that succeeds gives an empty string, so tests can compare the result with
        // QString() or search it for a fragment.
        return call(dispId, args).toBool() ? QString() : args.last().toString();
    }
    // Returns the shift's number, which counts up across the day: 1 for the first shift opened and
    // 2 for the next.
    int openShift(double openingFloat)
    {
        QVariantList args =
            op::OpenShift::args({QStringLiteral("0001"), QStringLiteral("王丽"), openingFloat});
        EXPECT_EQ(refusal(op::OpenShift::id, args), QString());
        return op::OpenShift::answer(args).number;
    }
    void cashSale(const QString& product, double price, double cash)
    {
        // Five arguments for AllocateDocumentNumber; the allocated number comes back in index 3.
        QVariantList number{QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("0101"),
                            QVariant(), QVariant()};
        ASSERT_TRUE(call(dispid::AllocateDocumentNumber, number).toBool());
        // Paid entirely in cash, so the change is `cash` minus `price`: paying 3000 for 2999 gives
        // 1.00.
        QVariantList args = saleArgs(number[3].toString(), SaleLinesPacket({{product, 1, price}}),
                                     PaymentBundle(PaymentPacket({{0, cash}}, price), CardPacket()));
        ASSERT_TRUE(save(args)) << args.last().toString().toStdString();
        // Each cash sale logs one drawer opening, so two sales give a drawer-opening count of 2.
        QVariantList drawer = op::LogDrawerOpening::args(
            {QStringLiteral("0001"), QStringLiteral("销售"), number[3].toString(), QString()});
        ASSERT_EQ(refusal(op::LogDrawerOpening::id, drawer), QString());
    }
    // The sign of `amount` gives the direction: -200 is a pay-out counted under 取出 (taken out),
    // and 50 is a pay-in.
    QString cashMovement(double amount, const QString& reason = QStringLiteral("存银行"))
    {
        QVariantList args =
            op::ShiftCashMovement::args({QStringLiteral("0001"), amount, reason, QStringLiteral("0002")});
        return refusal(op::ShiftCashMovement::id, args);
    }
    QString xReport()
    {
        QVariantList args = op::ShiftReport::args({QStringLiteral("0001")});
        EXPECT_EQ(refusal(op::ShiftReport::id, args), QString());
        return op::ShiftReport::answer(args).text;
    }
    // A cardSlips value of -1, the default, leaves the card-slip line out of the Z report, as the
    // second close shows.
    op::CloseShift::Answer close(double counted, int cardSlips = -1)
    {
        QVariantList args = op::CloseShift::args({QStringLiteral("0001"), counted, cardSlips});
        EXPECT_EQ(refusal(op::CloseShift::id, args), QString());
        return op::CloseShift::answer(args);
    }
    // The value of the report's line that begins with `label`.
    static QString Figure(const QString& text, const QString& label)
    {
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(label))
                return line.mid(label.size()).trimmed();
        return QStringLiteral("(no %1)").arg(label);
    }
};

// Float 500.00, cash sales of 2999.00 (3000 given) and 199.00 (200 given),
// a pay-out of 200.00 and a close counted 1.00 short; the next shift is
// numbered on and its Z report is number 2.
TEST_P(ShiftLedgerTest, XAndZComeFromOneLedgerAndZIsNumberedAndKept)
{
    at(9, 0);
    // First shift of the day with a float of 500.
    EXPECT_EQ(openShift(500), 1);
    at(9, 10);
    cashSale(QStringLiteral("100001"), 2999, 3000);
    at(9, 20);
    cashSale(QStringLiteral("100003"), 199, 200);
    at(10, 0);
    EXPECT_EQ(cashMovement(-200), QString());
    at(10, 5);
    // Expected cash is 500 float + 3198 sales − 200 paid out = 3498. Cash given was 3200 and
    // change was 2, so the cash due from sales is 3198.
    const QString x = xReport();
    const struct {
        const char* label;
        const char* value;
    } figures[] = {
        {"单据数", "2"},         {"销售金额", "3198.00"}, {"现金", "3200.00"},  {"找零", "2.00"},
        {"应交现金", "3198.00"}, {"备用金", "500.00"},    {"存入 0笔", "0.00"}, {"取出 1笔", "200.00"},
        {"开钱箱次数", "2"},     {"应有现金", "3498.00"},
    };
    for (const auto& f : figures)
        EXPECT_EQ(Figure(x, QString::fromUtf8(f.label)), QString::fromUtf8(f.value)) << f.label << "\n"
                                                                                     << x.toStdString();
    QVariantList state = op::ShiftState::args({QStringLiteral("0001")});
    ASSERT_EQ(refusal(op::ShiftState::id, state), QString());
    // ShiftState gives the same expected cash as the X report.
    EXPECT_EQ(op::ShiftState::answer(state).expected, 3498.0);
    // The X report changes nothing: asked again it is the same.
    EXPECT_EQ(xReport(), x);
    // The X report writes no Z row.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbShiftZ")).toInt(), 0);

    // The shift's sales are the day report's figures for the same documents.
    DayReport day;
    QString error;
    // The day report for this cashier on 20240615 must match the X report on every figure returned
    // by CashierDayFigures.
    ASSERT_TRUE(ReadDayReport(host_->store(), {QStringLiteral("20240615"), QStringLiteral("0001")}, &day,
                              nullptr, &error))
        << error.toStdString();
    ASSERT_EQ(day.cashiers.size(), 1);
    for (const auto& [label, value] : CashierDayFigures(day.cashiers[0]))
        EXPECT_EQ(Figure(x, label), value) << label.toStdString();

    at(11, 0);
    // Counted 3497 against 3498 expected, so the difference is -1.00, and 3 card slips are
    // recorded.
    const op::CloseShift::Answer z1 = close(3497, 3);
    EXPECT_EQ(z1.number, 1);
    EXPECT_EQ(Figure(z1.text, QStringLiteral("应有现金")), QStringLiteral("3498.00"));
    EXPECT_EQ(Figure(z1.text, QStringLiteral("实点现金")), QStringLiteral("3497.00"));
    EXPECT_EQ(Figure(z1.text, QStringLiteral("差额")), QStringLiteral("-1.00"));
    EXPECT_EQ(Figure(z1.text, QStringLiteral("信用卡签购单")), QStringLiteral("3"));
    EXPECT_TRUE(z1.text.contains(QStringLiteral("交班报表(Z) 第1号")));
    // Closed: no X report, pay-out or second close until a shift is opened.
    QVariantList report = op::ShiftReport::args({QStringLiteral("0001")});
    // After the close, the report and cash movements are refused until a new shift is opened.
    EXPECT_TRUE(refusal(op::ShiftReport::id, report).contains(QStringLiteral("没有未交班的班次")));
    EXPECT_TRUE(cashMovement(-10).contains(QStringLiteral("没有未交班的班次")));

    at(12, 0);
    // Second shift: float 300 + sale 2999 paid exactly + pay-in 50 = 3349 expected, counted
    // exactly.
    EXPECT_EQ(openShift(300), 2);
    at(12, 10);
    cashSale(QStringLiteral("100001"), 2999, 2999);
    EXPECT_EQ(cashMovement(50, QStringLiteral("零钱")), QString());
    at(13, 0);
    const op::CloseShift::Answer z2 = close(3349);
    EXPECT_EQ(z2.number, 2);
    EXPECT_EQ(Figure(z2.text, QStringLiteral("单据数")), QStringLiteral("1"));
    EXPECT_EQ(Figure(z2.text, QStringLiteral("应有现金")), QStringLiteral("3349.00"));
    EXPECT_EQ(Figure(z2.text, QStringLiteral("差额")), QStringLiteral("0.00"));
    EXPECT_FALSE(z2.text.contains(QStringLiteral("信用卡签购单")));

    // Stored as printed and read back unchanged.
    ZReport stored;
    // Reads Z number 1 for this till. The stored text must match the printed one byte for byte.
    ASSERT_TRUE(ReadZReport(host_->store(), host_->context().till, 1, &stored, &error))
        << error.toStdString();
    EXPECT_EQ(stored.text.toUtf8(), z1.text.toUtf8());
    EXPECT_EQ(stored.counted, 3497.0);
    EXPECT_EQ(stored.expected, 3498.0);
    EXPECT_EQ(stored.difference, -1.0);
    EXPECT_EQ(stored.cardSlips, 3);
    QList<ZReport> all;
    // An empty filter lists both reports in number order, and the second one belongs to shift 2.
    ASSERT_TRUE(ListZReports(host_->store(), QString(), &all, &error)) << error.toStdString();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].number, 1);
    EXPECT_EQ(all[1].number, 2);
    EXPECT_EQ(all[1].shift, 2);
    // No Z number 3 exists, so the read fails.
    EXPECT_FALSE(ReadZReport(host_->store(), host_->context().till, 3, &stored, &error));
}

// A cash refund of the shift's cashier leaves the drawer once: the expected
// cash is the float, the sale's cash and the refund paid out of it.
TEST_P(ShiftLedgerTest, ACashRefundComesOffTheExpectedCashOnce)
{
    // Float 100. The 199 sale is paid with 200, giving 1.00 change, and is then refunded 199 in
    // cash.
    at(9, 0);
    EXPECT_EQ(openShift(100), 1);
    at(9, 10);
    const QString sale = sell({{QStringLiteral("100003"), 1, 199}}, {{0, 200}}, 199);
    at(9, 30);
    QVariantList back = returnArgs(returnNumber(), sale, {{0, 1}}, {{0, 199}});
    QString refused;
    ASSERT_TRUE(giveBack(back, &refused)) << refused.toStdString();
    at(10, 0);
    const QString x = xReport();
    EXPECT_EQ(Figure(x, QStringLiteral("现金退货")), QStringLiteral("199.00")) << x.toStdString();
    // 100 + 199 − 199 = 100: the refund is taken off once, and counting 99 gives -1.00.
    EXPECT_EQ(Figure(x, QStringLiteral("应有现金")), QStringLiteral("100.00")) << x.toStdString();
    const op::CloseShift::Answer z = close(99);
    EXPECT_EQ(Figure(z.text, QStringLiteral("差额")), QStringLiteral("-1.00")) << z.text.toStdString();
}

TEST_P(ShiftLedgerTest, WhatAShiftRefuses)
{
    at(9, 0);
    // Closing before any shift has been opened is refused.
    QVariantList noShift = op::CloseShift::args({QStringLiteral("0001"), 100.0, -1});
    EXPECT_TRUE(refusal(op::CloseShift::id, noShift).contains(QStringLiteral("没有未交班的班次")));
    QVariantList state = op::ShiftState::args({QStringLiteral("0001")});
    ASSERT_EQ(refusal(op::ShiftState::id, state), QString());
    // Number 0 means no shift is open.
    EXPECT_EQ(op::ShiftState::answer(state).number, 0);

    const struct {
        const char* name;
        QVariant openingFloat;
        const char* refused; // part of the refusal
    } floats[] = {{"negative", -1.0, "备用金"}, {"not a number", QStringLiteral("x"), "备用金"}};
    for (const auto& f : floats) {
        // Built by hand so the float slot can hold text as well as a negative number.
        QVariantList args{QStringLiteral("0001"), QStringLiteral("王丽"), f.openingFloat, QVariant(),
                          QVariant()};
        EXPECT_TRUE(refusal(op::OpenShift::id, args).contains(QString::fromUtf8(f.refused))) << f.name;
    }
    EXPECT_EQ(openShift(500), 1);
    QVariantList again = op::OpenShift::args({QStringLiteral("0001"), QStringLiteral("王丽"), 100.0});
    // A second open while one shift is still unclosed is refused.
    EXPECT_TRUE(refusal(op::OpenShift::id, again).contains(QStringLiteral("尚未交班")));
    ASSERT_EQ(refusal(op::ShiftState::id, state), QString());
    EXPECT_EQ(op::ShiftState::answer(state).number, 1);
    EXPECT_EQ(op::ShiftState::answer(state).openingFloat, 500.0);
    // With no sales or movements yet, the expected cash equals the float.
    EXPECT_EQ(op::ShiftState::answer(state).expected, 500.0);
    // A zero amount is refused, and so is a reason that is only blanks.
    EXPECT_TRUE(cashMovement(0).contains(QStringLiteral("不能为0")));
    EXPECT_TRUE(cashMovement(10, QStringLiteral("  ")).contains(QStringLiteral("原因")));
    QVariantList negative = op::CloseShift::args({QStringLiteral("0001"), -5.0, -1});
    EXPECT_TRUE(refusal(op::CloseShift::id, negative).contains(QStringLiteral("实点现金")));
    // None of the refusals stored a cash movement or a Z report.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbShiftCash")).toInt(), 0);
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbShiftZ")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ShiftLedgerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

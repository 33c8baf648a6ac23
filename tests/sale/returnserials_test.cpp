// Units of serial-tracked lines in a return prepared at the till: a tracked
// line names each unit it takes back among those still with the customer.
#include "sale/returndraft.h"
#include "sale/returnserials.h"
#include "sale/serialrules.h"

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// Line 0: three washers, R-1 returned before, R-2 and R-3 still out; line
// 1: a kettle, not tracked.
ReturnDraft Draft()
{
    contract::LoadReturnOriginal::Answer a;
    a.header = contract::PacketWithColumns(contract::ReturnHeaderColumns);
    a.header.appendRow({QStringLiteral("0000000007"), QStringLiteral("0102")});
    a.lines = contract::PacketWithColumns(contract::ReturnLineColumns);
    a.lines.appendRow({0, QStringLiteral("100009"), QStringLiteral("滚筒洗衣机"), QStringLiteral("台"), 17.0,
                       3.0, 2.0, 11997.0, 7998.0, 0});
    a.lines.appendRow({1, QStringLiteral("100003"), QStringLiteral("电水壶"), QStringLiteral("个"), 17.0, 1.0,
                       1.0, 199.0, 199.0, 0});
    a.payments = contract::PacketWithColumns(contract::ReturnPaymentColumns);
    a.payments.appendRow({0, QString(), QString(), 0, 12196.0, 8197.0});
    a.serials = contract::PacketWithColumns(contract::ReturnSerialColumns);
    a.serials.appendRow({0, QStringLiteral("R-2")});
    a.serials.appendRow({0, QStringLiteral("R-3")});
    Result<ReturnDraft> d = ReturnDraft::FromOriginal(a);
    EXPECT_TRUE(d) << d.error().toStdString();
    return d ? std::move(d).value() : ReturnDraft();
}

} // namespace

TEST(ReturnSerials, TheLoadGivesEachTrackedLineItsUnitsStillOut)
{
    const ReturnDraft d = Draft();
    ASSERT_EQ(d.lines().size(), 2);
    EXPECT_EQ(d.lines()[0].unitsOut, (QStringList{"R-2", "R-3"}));
    EXPECT_TRUE(ReturnLineTracked(d.lines()[0]));
    EXPECT_FALSE(ReturnLineTracked(d.lines()[1]));
    // Every unit left starts as taken back, and has no serials named yet.
    EXPECT_EQ(FirstReturnLineMissingSerials(d.lines()), 0);
    EXPECT_EQ(ReturnSerialsMissingMessage(d.lines(), 0),
              QStringLiteral("第1行商品100009按序列号管理，请按Enter输入退回的2台的序列号"));
}

TEST(ReturnSerials, ASerialIsOneOfTheLinesUnitsStillOut)
{
    const ReturnDraft d = Draft();
    const struct {
        const char* typed;
        const char* kept;  // empty: refused
        const char* error; // part of the refusal
    } cases[] = {
        {"r-2", "R-2", ""},
        {"  R-3 ", "R-3", ""},
        {"R-1", "", "R-1不是原单0000000007第1行售出且未退货的商品"},
        {"R-9", "", "R-9不是原单"},
        {"", "", "序列号不能为空"},
        {"R 2", "", "只能由字母"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Result<QString> r = CheckReturnSerial(d, 0, QString::fromUtf8(c.typed));
        if (*c.kept) {
            ASSERT_TRUE(r) << r.error().toStdString();
            EXPECT_EQ(r.value(), QString::fromUtf8(c.kept));
        } else {
            ASSERT_FALSE(r);
            EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.error))) << r.error().toStdString();
        }
    }
    EXPECT_FALSE(CheckReturnSerial(d, 1, QStringLiteral("R-2")));
}

TEST(ReturnSerials, ATrackedLineNamesOneUnitPerUnitTakenBack)
{
    ReturnDraft d = Draft();
    // Whole units only; a changed quantity asks for the units again.
    EXPECT_FALSE(d.setQuantity(0, 1.5));
    ASSERT_TRUE(d.setSerials(0, {QStringLiteral("R-3"), QStringLiteral("r-2")}));
    EXPECT_EQ(d.lines()[0].serials, (QStringList{"R-3", "R-2"}));
    EXPECT_EQ(FirstReturnLineMissingSerials(d.lines()), -1);
    ASSERT_TRUE(d.setQuantity(0, 2));
    EXPECT_EQ(d.lines()[0].serials.size(), 2); // unchanged
    ASSERT_TRUE(d.setQuantity(0, 1));
    EXPECT_TRUE(d.lines()[0].serials.isEmpty());
    EXPECT_EQ(FirstReturnLineMissingSerials(d.lines()), 0);

    const struct {
        const char* name;
        int row;
        QStringList serials;
        const char* error;
    } refused[] = {
        {"more than the quantity", 0, {"R-2", "R-3"}, "退货数量1，序列号2个"},
        {"none", 0, {}, "退货数量1，序列号0个"},
        {"not out", 0, {"R-1"}, "R-1不是原单"},
        {"an untracked line", 1, {"R-2"}, "不按序列号管理"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const Result<> r = d.setSerials(c.row, c.serials);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.error))) << r.error().toStdString();
    }
    ASSERT_TRUE(d.setQuantity(0, 2));
    const Result<> twice = d.setSerials(0, {QStringLiteral("R-2"), QStringLiteral("r-2")});
    ASSERT_FALSE(twice);
    EXPECT_TRUE(twice.error().contains(QStringLiteral("重复"))) << twice.error().toStdString();
    EXPECT_TRUE(d.lines()[0].serials.isEmpty());

    ASSERT_TRUE(d.setSerials(0, {QStringLiteral("R-2"), QStringLiteral("R-3")}));
    const DataPacket p = ReturnSerialsPacket(d.lines());
    ASSERT_EQ(p.rowCount(), 2);
    EXPECT_EQ(p.value(0, QStringLiteral("f_Dnxh")).toInt(), 0);
    EXPECT_EQ(p.value(0, QStringLiteral("f_Xlh")).toString(), QStringLiteral("R-2"));
    EXPECT_EQ(p.value(1, QStringLiteral("f_Xlh")).toString(), QStringLiteral("R-3"));
    // The record the serials dialog shows: the product and one box per unit.
    const TSaleRecord shown = ReturnSerialRecord(d.lines()[0]);
    EXPECT_EQ(shown.ProductCode, QStringLiteral("100009"));
    EXPECT_EQ(shown.Quantity, 2);
    EXPECT_EQ(shown.SerialTracked, 1);
    EXPECT_EQ(SerialUnits(shown), 2);
}

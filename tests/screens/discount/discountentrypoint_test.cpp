/*
 * Drives OpenDiscountEntry end to end by typing keys through WhileTyping, with a FakeHost
 * installed as the session's host object so that password and permission questions are answered by
 * the handlers set up here. Each test checks the order of CheckPermission calls, the amounts the
 * sale lines end with, and any message ShownMessages caught. The third argument of
 * OpenDiscountEntry acts as a 1-based cursor row: 2 changes lines()[1], and 4, past the three
 * lines, is used for the whole-sale case.
 */
#include "screens/discount/discountentrypoint.h"

#include "discountfixtures.h"
#include "fakehost.h"
#include "qiantai/dispids.h"
#include "sale/linesums.h"
#include "sale/salesession.h"
#include "scriptedexec.h"
#include "sessionfixture.h"
#include "shownmessages.h"

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::AddLine;
using qiantai::test::FakeHost;
using qiantai::test::ShownMessages;
using qiantai::test::WhileTyping;

namespace {

// Cashier "C01" holds no right; supervisor "0099" (password "pw") holds both.
class DiscountEntryPointTest : public qiantai::test::SessionTest {
protected:
    void SetUp() override
    {
        SaleSession& s = session;
        s.HostObject.reset(fake);
        s.Syybm = QStringLiteral("C01");
        // Only the pair 0099/pw verifies, and CheckPermission grants any right to 0099 alone, so
        // the cashier C01 is refused first and a supervisor has to be typed.
        fake->on(dispid::VerifyPassword, [](QVariantList& args) {
            return QVariant(args[0] == QStringLiteral("0099") && args[1] == QStringLiteral("pw"));
        });
        fake->on(dispid::CheckPermission,
                 [](QVariantList& args) { return QVariant(args[0] == QStringLiteral("0099")); });
        // AddLine takes code, price, quantity, purchase price and lowest price; a purchase price
        // of 0 keeps every amount here above the cost total.
        AddLine(SaleDocument::LineEdit(s).Lines(), "A", 100, 1, 0, 95);  // lowest 95.00
        AddLine(SaleDocument::LineEdit(s).Lines(), "B", 50, 1, 0, 0);    // no limit
        AddLine(SaleDocument::LineEdit(s).Lines(), "C", 200, 1, 0, 185); // lowest 185.00
    }
    void TearDown() override { fake->release(); }
    // "employee/right" of each CheckPermission call, in order.
    QStringList Checks() const
    {
        QStringList out;
        for (const auto& call : fake->callsTo(dispid::CheckPermission))
            out.append(call.args[0].toString() + "/" + call.args[1].toString());
        return out;
    }
    const TSaleRecords& lines() const { return session.SaleLines(); }

    FakeHost* fake = new FakeHost;
    ShownMessages shown;
};

} // namespace

TEST_F(DiscountEntryPointTest, WholeSaleRateAuthorizedOncePerLine)
{
    // Mode 1, rate 90: A (90 < 95) and C (180 < 185) each need a supervisor.
    EXPECT_TRUE(WhileTyping("<Down><Enter>90<Enter>0099<Enter>pw<Enter>0099<Enter>pw<Enter>",
                            [&] { return OpenDiscountEntry(session, nullptr, 4); }));
    // Each line under its lowest price asks C01 first and, on refusal, the supervisor; B has no
    // lowest price and asks nothing, so there are two rounds and two password checks.
    EXPECT_EQ(Checks(), QStringList({"C01/9907", "0099/9907", "C01/9907", "0099/9907"}));
    EXPECT_EQ(fake->count(dispid::VerifyPassword), 2);
    EXPECT_NEAR(LineAmount(lines()[0]), 90, 1e-9);
    EXPECT_NEAR(LineAmount(lines()[1]), 45, 1e-9);
    EXPECT_NEAR(LineAmount(lines()[2]), 180, 1e-9);
    EXPECT_DOUBLE_EQ(lines()[2].ManualDiscount, 20);
    EXPECT_TRUE(shown.texts.isEmpty());
}

TEST_F(DiscountEntryPointTest, ACancelledAuthorizationChangesNoLine)
{
    // A is authorized, C's authorization is cancelled: the message names C and
    // A keeps its amount; Esc then leaves the dialog.
    EXPECT_FALSE(WhileTyping("<Down><Enter>90<Enter>0099<Enter>pw<Enter><Esc><Enter><Esc>",
                             [&] { return OpenDiscountEntry(session, nullptr, 1); }));
    EXPECT_EQ(shown.texts, QStringList({QStringLiteral("商品C折扣以后的实际售价不能小于最低售价！")}));
    // No supervisor check follows the last C01 request because the password prompt for C was left
    // with Esc; A had passed yet keeps 100, so nothing is applied unless every line is cleared.
    EXPECT_EQ(Checks(), QStringList({"C01/9907", "0099/9907", "C01/9907"}));
    for (const TSaleRecord& line : lines())
        EXPECT_DOUBLE_EQ(line.ManualDiscount, 0) << line.ProductCode.toStdString();
    EXPECT_NEAR(LineAmount(lines()[0]), 100, 1e-9);
}

TEST_F(DiscountEntryPointTest, LineAmountOnTheCursorLine)
{
    EXPECT_TRUE(
        WhileTyping("<Down><Down><Enter>7.5<Enter>", [&] { return OpenDiscountEntry(session, nullptr, 2); }));
    EXPECT_DOUBLE_EQ(lines()[1].ManualDiscount, 7.5);
    EXPECT_NEAR(LineAmount(lines()[1]), 42.5, 1e-9);
    EXPECT_NEAR(LineAmount(lines()[0]), 100, 1e-9);
    // B has neither a lowest price nor a cost, so 50 - 7.5 = 42.5 is accepted without any
    // CheckPermission call.
    EXPECT_EQ(fake->count(dispid::CheckPermission), 0);
}

TEST_F(DiscountEntryPointTest, CancelledPickerOrDialogChangesNothing)
{
    EXPECT_FALSE(WhileTyping("<Esc>", [&] { return OpenDiscountEntry(session, nullptr, 1); }));
    // Esc on the picker, then Esc inside the amount dialog after typing 50: both return false
    // before any line is touched.
    EXPECT_FALSE(WhileTyping("<Enter>50<Esc>", [&] { return OpenDiscountEntry(session, nullptr, 1); }));
    for (const TSaleRecord& line : lines())
        EXPECT_DOUBLE_EQ(line.ManualDiscount, 0);
    EXPECT_EQ(fake->count(dispid::CheckPermission), 0);
}

/*
 * Covers the grant texts built per right code and TryGrant, which asks the host, through
 * HostService, to verify an employee's password and only then to check the requested right. A
 * FakeHost records each call, so the tests can see the order, the trimmed arguments and which call
 * was skipped. A refusal comes back through the QVariant out-parameter: the host's own text for a
 * failed password, a built message for a missing right, or the failure text when a host call
 * fails.
 */
#include "screens/discount/frmgrantrules.h"

#include "fakehost.h"
#include "hostcalls/hostservice.h"
#include "qiantai/dispids.h"

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::FakeHost;

TEST(GrantRulesTest, TextsPerRight)
{
    EXPECT_EQ(GrantHeading("9912"), QStringLiteral("低于进价授权"));
    EXPECT_EQ(GrantHeading("9907"), QStringLiteral("低于最低售价授权"));
    // The code as typed, blanks included.
    EXPECT_EQ(GrantMissingRightMessage("9907", "0012 "), QStringLiteral("职员 0012  没有低于最低售价的权限"));
    EXPECT_EQ(GrantMissingRightMessage("9912", "0012"), QStringLiteral("职员 0012 没有低于最后进价的权限"));
    EXPECT_EQ(GrantHeading("9920"), QStringLiteral("退货授权"));
    EXPECT_EQ(GrantMissingRightMessage("9920", "0012"), QStringLiteral("职员 0012 没有退货的权限"));
    EXPECT_EQ(GrantHeading("9921"), QStringLiteral("开钱箱授权"));
    EXPECT_EQ(GrantMissingRightMessage("9921", "0001"), QStringLiteral("职员 0001 没有开钱箱的权限"));
    EXPECT_EQ(GrantHeading("9922"), QStringLiteral("改退现金授权"));
    EXPECT_EQ(GrantMissingRightMessage("9922", "0001"), QStringLiteral("职员 0001 没有改退现金的权限"));
}

namespace {

// Employee "0012" with password "pw" holds the rights in `rights`.
class TryGrantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third argument is where the host writes its refusal text; TryGrant passes it empty,
        // as the recorded call shows.
        fake->on(dispid::VerifyPassword, [](QVariantList& args) {
            if (args[0] == QStringLiteral("0012") && args[1] == QStringLiteral("pw"))
                return QVariant(true);
            args[2] = QStringLiteral("密码错误");
            return QVariant(false);
        });
        fake->on(dispid::CheckPermission,
                 [this](QVariantList& args) { return QVariant(rights.contains(args[1].toString())); });
    }
    ~TryGrantTest() override { fake->release(); }

    FakeHost* fake = new FakeHost;
    // Declared after fake, so fake is already built when host is initialized from it.
    HostService host{fake};
    QStringList rights{"9912"};
    QVariant refusal;
};

} // namespace

TEST_F(TryGrantTest, VerifiesThenChecksWithTrimmedCodes)
{
    // Blanks around the employee code and the password are stripped before both host calls.
    EXPECT_TRUE(TryGrant(host, " 0012 ", " pw", "9912", refusal));
    ASSERT_EQ(fake->dispIds(), QList<int>({dispid::VerifyPassword, dispid::CheckPermission}));
    EXPECT_EQ(fake->calls()[0].args, QVariantList({"0012", "pw", QVariant()}));
    EXPECT_EQ(fake->calls()[1].args, QVariantList({"0012", "9912"}));
}

TEST_F(TryGrantTest, MissingRightNamesTheCodeAsTyped)
{
    // The right check gets the trimmed code, while the refusal text keeps the code as typed with
    // its trailing blank, hence two blanks in the message.
    EXPECT_FALSE(TryGrant(host, "0012 ", "pw", "9907", refusal));
    EXPECT_EQ(refusal, QVariant(QStringLiteral("职员 0012  没有低于最低售价的权限")));
    EXPECT_EQ(fake->callsTo(dispid::CheckPermission)[0].args, QVariantList({"0012", "9907"}));
}

TEST_F(TryGrantTest, WrongPasswordShowsTheHostText)
{
    EXPECT_FALSE(TryGrant(host, "0012", "bad", "9912", refusal));
    EXPECT_EQ(refusal, QVariant(QStringLiteral("密码错误")));
    // A failed verification ends TryGrant before CheckPermission is called.
    EXPECT_EQ(fake->count(dispid::CheckPermission), 0);

    // Several texts come back as they are, for one line each.
    const QVariantList texts{QStringLiteral("职员不存在"), QStringLiteral("请重试")};
    fake->refuse(dispid::VerifyPassword, texts);
    EXPECT_FALSE(TryGrant(host, "0012", "pw", "9912", refusal));
    EXPECT_EQ(refusal, QVariant(texts));
}

TEST_F(TryGrantTest, AFailingHostIsNotAMissingRight)
{
    fake->fail(dispid::CheckPermission, "connection lost");
    EXPECT_FALSE(TryGrant(host, "0012", "pw", "9912", refusal));
    // The failure text is passed on instead of the missing-right message.
    EXPECT_TRUE(refusal.toString().contains("connection lost")) << refusal.toString().toStdString();

    fake->fail(dispid::VerifyPassword, "down");
    EXPECT_FALSE(TryGrant(host, "0012", "pw", "9912", refusal));
    EXPECT_TRUE(refusal.toString().contains("down")) << refusal.toString().toStdString();
}

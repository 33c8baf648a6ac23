/*
 * Drives BeginSaleDocument with a StoreFixture host and a scripted screen, then checks three
 * things: the order of the dialogs, the host calls made, and what is left in the SaleSession.
 * ScriptedScreen answers the picker, the sales-information dialog and the message box from queues
 * the test fills beforehand. It logs each screen call as a short token, so a whole run can be
 * compared as one string list. BeginSaleTest gives the fixture to the session's HostObject and
 * fills Syybm, Syymc, Dwlx, Dybm and Pszxbm. By default it also sets Yyybm and Yyymc whenever the
 * information dialog confirms. Each test fills the queues before calling BeginSaleDocument, then
 * reads host->count, callsTo or dispIds.
 */
#include "qiantai/dispids.h"
#include "sale/salesession.h"
#include "screens/sales/beginsale.h"

#include "storefixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qiantai;
using qiantai::test::StoreFixture;

namespace {

// Plays the cashier: each dialog answers from a queue and every step is logged.
class ScriptedScreen : public SaleDocumentScreen {
public:
    // Picker answers are taken in order; -1 or an empty queue cancels.
    QList<int> methods;          // picker answers; -1 = cancel
    // Each call takes the next answer, so a test must queue one for every time the dialog opens.
    QList<QVariant> infoAnswers; // SalesInfoOutcome as int; a function may set session values first
    // Message box answers: 1 closes at the exit question and 2 asks again. An empty queue answers
    // 1.
    QList<int> answers;          // message box keys
    bool cardConfirmed = false;
    QStringList log;
    QList<int> pickerOpenedOn;
    // Runs just before a Confirmed answer is returned, so the session looks as the dialog would
    // have left it.
    std::function<void()> onInfoConfirmed;
    // Runs when the card dialog opens, before cardConfirmed is returned.
    std::function<void()> onCard;

    void ResetGrid() override { log << QStringLiteral("grid"); }
    void RefreshLabels() override { log << QStringLiteral("labels"); }
    bool ChooseSalesMethod(int& xsfs) override
    {
        // Records the method the picker opens with, which shows what it was given back after a
        // cancelled step.
        pickerOpenedOn << xsfs;
        log << QStringLiteral("picker");
        const int m = methods.isEmpty() ? -1 : methods.takeFirst();
        if (m < 0)
            return false;
        xsfs = m;
        return true;
    }
    SalesInfoOutcome EnterSalesInformation(bool withWarehouse) override
    {
        log << (withWarehouse ? QStringLiteral("info+warehouse") : QStringLiteral("info"));
        const auto o = static_cast<SalesInfoOutcome>(infoAnswers.takeFirst().toInt());
        if (o == SalesInfoOutcome::Confirmed && onInfoConfirmed)
            onInfoConfirmed();
        return o;
    }
    int ShowMessage(const QString& text, InfoKind kind) override
    {
        // Logs msg, the InfoKind as a number, and the text.
        log << QStringLiteral("msg%1:%2").arg(int(kind)).arg(text);
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }
    void CloseScreen() override { log << QStringLiteral("close"); }
    bool IdentifyMemberCard() override
    {
        log << QStringLiteral("card");
        if (onCard)
            onCard();
        return cardConfirmed;
    }
    void RefreshMemberLine() override { log << QStringLiteral("member"); }
    void ClearMemberLine() override { log << QStringLiteral("no card"); }
};

constexpr int Confirmed = int(SalesInfoOutcome::Confirmed);
constexpr int Previous = int(SalesInfoOutcome::PreviousStep);
constexpr int Exit = int(SalesInfoOutcome::Exit);

class BeginSaleTest : public ::testing::Test {
protected:
    BeginSaleTest() : host(new StoreFixture)
    {
        // host stays a raw pointer so tests can set the fixture's handlers and read its call log.
        s.HostObject.reset(host);
        host->release();
        s.Syybm = QStringLiteral("1001");
        s.Syymc = QStringLiteral("张三");
        s.Dwlx = QStringLiteral("02");
        s.Dybm = QStringLiteral("0101");
        s.Pszxbm = QStringLiteral("PS01");
        screen.onInfoConfirmed = [this] {
            s.Yyybm = QStringLiteral("2001");
            s.Yyymc = QStringLiteral("李四");
        };
    }
    SaleSession s;
    StoreFixture* host;
    ScriptedScreen screen;
};

} // namespace

// Leaves the session as a finished document would: a number, a group name, a member card and a
// line worth 9.
TEST_F(BeginSaleTest, StorePickupAsksTheStoreNumberWithTheDepartmentAsCounterGroup)
{
    s.Djh = QStringLiteral("old");
    s.Gzmc = QStringLiteral("old group");
    s.CurrentMemberCard.CardNo = QStringLiteral("88");
    TSaleRecord line;
    line.Quantity = 1;
    line.NetAmount = 9;
    s.AppendLine(line);
    screen.methods = {0};
    screen.infoAnswers = {Confirmed};
    ASSERT_TRUE(BeginSaleDocument(s, screen));
    // The grid and member line are cleared before the picker opens; the labels refresh after the
    // number is given.
    EXPECT_EQ(screen.log, (QStringList{"grid", "no card", "picker", "info", "labels"}));
    ASSERT_EQ(host->count(dispid::AllocateDocumentNumber), 1);
    EXPECT_EQ(host->count(dispid::AllocateDeliveryDocumentNumber), 0);
    const QVariantList args = host->callsTo(dispid::AllocateDocumentNumber).first().args;
    // Method 0 calls AllocateDocumentNumber with Syybm, Syymc and Dybm. The last two slots are
    // filled by the host: the number at index 3 and the failure text at index 4, as the
    // refused-number test shows.
    EXPECT_EQ(args, (QVariantList{"1001", QStringLiteral("张三"), "0101", QVariant(), QVariant()}));
    EXPECT_EQ(s.Djh, host->nextDocumentNumber);
    // The group code comes from Dybm and the old group name is cleared; the total, the card and
    // the lines all start empty.
    EXPECT_EQ(s.Gzbm, QStringLiteral("0101"));
    EXPECT_TRUE(s.Gzmc.isEmpty());
    EXPECT_DOUBLE_EQ(s.DocTotalAmount(), 0);
    EXPECT_TRUE(s.CurrentMemberCard.CardNo.isEmpty());
    EXPECT_TRUE(s.SaleLines().IsEmpty());
}

TEST_F(BeginSaleTest, DeliveryMethodsAskTheDeliveryNumberAndChainMallsKeepTheirCounterGroup)
{
    // With Dwlx 11 and each delivery method, the info dialog sets Gzbm to 010101. The delivery
    // number request takes it as its third argument, so the chosen group is kept.
    for (int method : {1, 2, 3}) {
        SCOPED_TRACE(method);
        host->clearLog();
        s.Dwlx = QStringLiteral("11");
        screen.log.clear();
        screen.methods = {method};
        screen.infoAnswers = {Confirmed};
        screen.onInfoConfirmed = [this] { s.Gzbm = QStringLiteral("010101"); };
        ASSERT_TRUE(BeginSaleDocument(s, screen));
        EXPECT_EQ(s.Xsfs, method);
        // Log entry 3 is the info dialog, after grid, no card and picker; only method 3 asks for
        // the warehouse.
        EXPECT_EQ(screen.log.value(3),
                  method == 3 ? QStringLiteral("info+warehouse") : QStringLiteral("info"));
        EXPECT_EQ(host->count(dispid::AllocateDocumentNumber), 0);
        ASSERT_EQ(host->count(dispid::AllocateDeliveryDocumentNumber), 1);
        EXPECT_EQ(host->callsTo(dispid::AllocateDeliveryDocumentNumber).first().args.value(2),
                  QVariant(QStringLiteral("010101")));
    }
}

TEST_F(BeginSaleTest, CancelledDialogsReturnToThePickerWithThePreviousChoice)
{
    // Info dialog: previous step, then exit, then confirmed.
    screen.methods = {2, 1, 1};
    screen.infoAnswers = {Previous, Exit, Confirmed};
    ASSERT_TRUE(BeginSaleDocument(s, screen));
    // Traced: the picker opens on 0 and 2 is chosen. PreviousStep reopens it on 2 and 1 is chosen.
    // Exit reopens it on 1 and 1 is chosen again. Confirmed then ends the loop, so only one number
    // is asked for.
    EXPECT_EQ(screen.pickerOpenedOn, (QList<int>{0, 2, 1}));
    EXPECT_EQ(host->count(dispid::AllocateDeliveryDocumentNumber), 1);
    EXPECT_EQ(s.Xsfs, 1);
}

TEST_F(BeginSaleTest, ExitQuestionClosesOnYesAndAsksAgainOnNo)
{
    screen.methods = {-1, -1};
    // The first answer, 2, leads back to the picker. The second, 1, closes the screen, and
    // BeginSaleDocument returns false.
    screen.answers = {2, 1};
    EXPECT_FALSE(BeginSaleDocument(s, screen));
    const QString q = QStringLiteral("msg2:确定要退出本模块吗？");
    EXPECT_EQ(screen.log, (QStringList{"grid", "no card", "picker", q, "picker", q, "close"}));
    EXPECT_EQ(host->count(dispid::AllocateDocumentNumber), 0);
}

TEST_F(BeginSaleTest, CentralDeliveryWithoutCentreIsRefused)
{
    // With no Pszxbm, method 3 gets a message of kind 1 and the picker opens again; method 0 then
    // goes on as usual.
    s.Pszxbm.clear();
    screen.methods = {3, 0};
    screen.infoAnswers = {Confirmed};
    ASSERT_TRUE(BeginSaleDocument(s, screen));
    EXPECT_EQ(screen.log, (QStringList{"grid", "no card", "picker",
                                       QStringLiteral("msg1:配送中心未正确配置，请与系统管理员联系！"),
                                       "picker", "info", "labels"}));
    EXPECT_EQ(s.Xsfs, 0);
}

TEST_F(BeginSaleTest, RefusedNumberIsReportedAndTheMethodChosenAgain)
{
    int calls = 0;
    // The first call fails with text in slot 4; the second succeeds with N2 in slot 3.
    host->on(dispid::AllocateDocumentNumber, [&](QVariantList& a) {
        if (++calls == 1) {
            a[4] = QStringLiteral("忙");
            return QVariant(false);
        }
        a[3] = QStringLiteral("N2");
        return QVariant(true);
    });
    screen.methods = {0, 0};
    screen.infoAnswers = {Confirmed, Confirmed};
    ASSERT_TRUE(BeginSaleDocument(s, screen));
    // The failure is shown and the labels are refreshed before the picker opens again; the second
    // attempt's number, N2, is the one kept.
    EXPECT_EQ(screen.log,
              (QStringList{"grid", "no card", "picker", "info", QStringLiteral("msg1:抢单据号失败"), "labels",
                           "picker", "info", "labels"}));
    EXPECT_EQ(s.Djh, QStringLiteral("N2"));
}

TEST_F(BeginSaleTest, NetworkModeAsksForTheMemberCard)
{
    // Hyklwms 1 with Yckqzj set, both confirmed and not, then Yckqzj empty, then Hyklwms 0. Only
    // the first two ask for the card.
    struct Case {
        QString hyklwms, yckqzj;
        bool confirmed;
        bool asked;
    };
    for (const Case& c : {Case{"1", "cardhost", true, true}, Case{"1", "cardhost", false, true},
                          Case{"1", "", true, false}, Case{"0", "cardhost", true, false}}) {
        SCOPED_TRACE((c.hyklwms + "/" + c.yckqzj).toStdString());
        s.Hyklwms = c.hyklwms;
        s.Yckqzj = c.yckqzj;
        screen.log.clear();
        screen.methods = {0};
        screen.infoAnswers = {Confirmed};
        screen.cardConfirmed = c.confirmed;
        // A card left behind by a dialog that did not confirm is cleared.
        screen.onCard = [this] { s.CurrentMemberCard.CardNo = QStringLiteral("8800000001"); };
        ASSERT_TRUE(BeginSaleDocument(s, screen));
        EXPECT_EQ(screen.log.contains("card"), c.asked);
        EXPECT_EQ(screen.log.contains("member"), c.asked);
        // When the card is asked, the member line refresh is the last step; otherwise the labels
        // are.
        EXPECT_EQ(screen.log.last(), c.asked ? QStringLiteral("member") : QStringLiteral("labels"));
        // The card number set by onCard stays only when the dialog confirmed.
        EXPECT_EQ(s.CurrentMemberCard.CardNo.isEmpty(), !(c.asked && c.confirmed));
    }
}

TEST_F(BeginSaleTest, TheHostsOfflineStateIsAskedOnceTheNumberIsGivenAndShown)
{
    // The handler puts 1 in slot 1 and 2 in slot 2, read as offline with two unsent sales.
    host->on(dispid::GetOfflineState, [](QVariantList& a) {
        a[1] = 1;
        a[2] = 2;
        return QVariant(true);
    });
    screen.methods = {0};
    screen.infoAnswers = {Confirmed};
    ASSERT_TRUE(BeginSaleDocument(s, screen));
    EXPECT_TRUE(s.Offline.offline);
    EXPECT_EQ(s.Offline.unsent, 2);
    const QList<int> ids = host->dispIds();
    const int asked = int(ids.indexOf(dispid::GetOfflineState));
    ASSERT_GE(asked, 0);
    // The offline state is asked for only after the document number.
    EXPECT_GT(asked, int(ids.indexOf(dispid::AllocateDocumentNumber)));
    EXPECT_EQ(screen.log.last(), QStringLiteral("labels"));

    // Back online: the header loses the mark with the next document.
    host->on(dispid::GetOfflineState, [](QVariantList&) { return QVariant(true); });
    screen.methods = {0};
    screen.infoAnswers = {Confirmed};
    ASSERT_TRUE(BeginSaleDocument(s, screen));
    // This handler fills nothing, and the session goes back to online with nothing unsent.
    EXPECT_FALSE(s.Offline.offline);
    EXPECT_EQ(s.Offline.unsent, 0);
}

TEST_F(BeginSaleTest, OfflineCentralDeliveryIsRefusedAndAnotherMethodMayBeChosen)
{
    // Offline with method 3 gives a statement message; method 0 then allocates an ordinary
    // document number.
    s.Offline.offline = true;
    screen.methods = {3, 0};
    screen.infoAnswers = {Confirmed};
    ASSERT_TRUE(BeginSaleDocument(s, screen));
    EXPECT_EQ(screen.log.mid(0, 4),
              (QStringList{"grid", "no card", "picker",
                           QStringLiteral("msg%1:离线销售时不能统一配送，请选择其他销售方式")
                               .arg(int(InfoKind::Statement))}));
    EXPECT_EQ(s.Xsfs, 0);
    EXPECT_EQ(host->count(dispid::AllocateDeliveryDocumentNumber), 0);
    EXPECT_EQ(host->count(dispid::AllocateDocumentNumber), 1);
}

TEST_F(BeginSaleTest, LeavingWithSalesWaitingForTheStoreSaysHowMany)
{
    // The exit question names the unsent sales only when there are more than zero; offline with
    // none unsent asks the plain question.
    const struct {
        HostOfflineState offline;
        QString question;
    } cases[] = {
        {{false, 0, false}, QStringLiteral("确定要退出本模块吗？")},
        {{true, 0, false}, QStringLiteral("确定要退出本模块吗？")},
        {{true, 3, false},
         QStringLiteral("还有3笔离线销售尚未上传到门店数据库（收银程序运行且能连接门店数据库时会自动上传）。"
                        "确定要退出本模块吗？")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        s.Offline = c.offline;
        screen.log.clear();
        screen.methods = {-1};
        screen.answers = {1};
        // Answer 1 closes, so each case ends at close and returns false.
        EXPECT_FALSE(BeginSaleDocument(s, screen));
        EXPECT_TRUE(screen.log.contains(QStringLiteral("msg%1:").arg(int(InfoKind::Question)) + c.question))
            << screen.log.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(screen.log.last(), QStringLiteral("close"));
    }
}

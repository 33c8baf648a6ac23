// The built card server keeps each till's charges its own: another till
// can neither learn of them nor give them back; the store gives back any
// charge with its own command on the server machine.
#include "cardprogramkit.h"

#include <QProcess>

using nlohmann::json;
using qiantai::test::TillA;
using qiantai::test::TillB;

namespace {

class CardTills : public qiantai::test::CardProgramTest {};

} // namespace

TEST_F(CardTills, OnlyTheTillThatChargedLearnsOfOrGivesBackItsCharge)
{
    start();
    std::string t = token(TillA, MemberQuery());
    ASSERT_EQ(call(TillA, "PayByCard", MemberPayment("D1", 25),
                   {{"paymentId", "a1"}, {"token", t}})["result"]["ok"],
              true);
    t = token(TillA, json::array({"1", "7700000001", "0101"}));
    const json certificate = json::array({"1", "D1", "0101", "7700000001", "", "0012", "cashier", ""});
    ASSERT_EQ(call(TillA, "PayByCard", certificate, {{"paymentId", "a2"}, {"token", t}})["result"]["ok"],
              true);
    ASSERT_EQ(balance(), 47500);

    // Till B knows the ids, and is told nothing of them and can undo nothing.
    for (const char* id : {"a1", "a2"}) {
        SCOPED_TRACE(id);
        json r = call(TillB, "ReverseCharge", json::array({id}));
        EXPECT_EQ(r["result"]["ok"], false) << r.dump();
        r = call(TillB, "PaymentStatus", json::array({id}));
        EXPECT_EQ(r["result"]["ok"], false) << r.dump();
        EXPECT_FALSE(r["result"].contains("state")) << r.dump();
    }
    // Nor does it charge under A's id.
    t = token(TillB, MemberQuery());
    EXPECT_EQ(call(TillB, "PayByCard", MemberPayment("D1", 25),
                   {{"paymentId", "a1"}, {"token", t}})["result"]["ok"],
              false);
    EXPECT_EQ(balance(), 47500);
    EXPECT_EQ(cards_.journal(QStringLiteral("state"), QStringLiteral("card_no = '7700000001'")),
              (QList<QStringList>{{"done"}}));
    // B's day is empty; A's is its own two charges, numbers masked.
    const json none = call(TillB, "JournalForDay", json::array({today()}));
    EXPECT_TRUE(none["result"]["entries"].empty()) << none.dump();
    const json day = call(TillA, "JournalForDay", json::array({today()}))["result"]["entries"];
    ASSERT_EQ(day.size(), 2u) << day.dump();
    EXPECT_EQ(day[0]["card_no"], "****0001");
    EXPECT_EQ(day[1]["card_no"], "****0001");

    // A itself can.
    EXPECT_EQ(call(TillA, "PaymentStatus", json::array({"a1"}))["result"]["state"], "done");
    EXPECT_EQ(call(TillA, "ReverseCharge", json::array({"a1"}))["result"]["ok"], true);
    EXPECT_EQ(balance(), 50000);
}

TEST_F(CardTills, AReportTillReadsEveryTillsDayInFull)
{
    start({QStringLiteral("--report-tills"), QStringLiteral("till-02")});
    const std::string t = token(TillA, MemberQuery());
    ASSERT_EQ(call(TillA, "PayByCard", MemberPayment("D1", 25),
                   {{"paymentId", "a1"}, {"token", t}})["result"]["ok"],
              true);
    const json day = call(TillB, "JournalForDay", json::array({today()}));
    ASSERT_EQ(day["result"]["entries"].size(), 1u) << day.dump();
    EXPECT_EQ(day["result"]["entries"][0]["card_no"], "8800000001");
    EXPECT_EQ(day["result"]["entries"][0]["till"], "till-01");
}

TEST_F(CardTills, TheStoreGivesBackAnyChargeWithItsOwnCommand)
{
    start();
    const std::string t = token(TillA, MemberQuery());
    const json paid = call(TillA, "PayByCard", MemberPayment("D1", 25), {{"paymentId", "a1"}, {"token", t}});
    ASSERT_EQ(paid["result"]["ok"], true) << paid.dump();
    const qint64 journal = paid["result"]["journal"];
    server_.reset();
    const struct {
        QString id;
        int status;
        const char* said;
        qint64 balance;
    } cases[] = {
        {QString::number(journal + 100), 1, "journal", 47500},
        {QStringLiteral("x"), 2, "--journal", 47500},
        {QString::number(journal), 0, "given back", 50000},
        {QString::number(journal), 0, "given back", 50000}, // once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qiantai::test::CardServerProgram(),
                {QStringLiteral("reverse"), QStringLiteral("--db"), cards_.location.database,
                 QStringLiteral("--journal"), c.id});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString output = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), c.status) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.said))) << output.toStdString();
        EXPECT_EQ(balance(), c.balance);
    }
}

/*
 * Drives CardService directly, without HTTP, over the demo card store. The tests cover the JSON
 * parameter arrays of QueryCard and PayByCard for member cards (type "0") and certificates (type
 * "1"), the per-till query limit, and JournalForDay for a reporting till and for ordinary tills. A
 * good query yields a token, and a later payment must carry it in its CallContext together with a
 * payment id; Beside builds that context. Malformed arrays throw InvalidParams, while well-formed
 * requests that are turned down return ok false with a refusal text.
 */
#include "cardserverkit.h"
#include "cardservice.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>

using namespace qiantai::cardd;
using nlohmann::json;

namespace {

// Every context built here comes from till-1; a null token stands for a call that carries none.
CallContext Beside(const std::string& paymentId, const json& token)
{
    CallContext c;
    c.context = {{"paymentId", paymentId}, {"token", token}};
    c.till = "till-1";
    return c;
}

} // namespace

TEST(CardService, RequestArraysOfEachCardType)
{
    qiantai::test::DemoCardStore cards;
    ASSERT_TRUE(cards.ok) << cards.error.toStdString();
    CardStore& store = *cards.store;
    CardService service(store);

    // Queries carry an empty payment id and no token.
    const CallContext till = Beside("", nullptr);
    json r = service.queryCard(json::array({"0", "8800000001", "123456", "1", "", "0101"}), till);
    EXPECT_EQ(r["ok"], true);
    const json token = r["token"];
    // The answer is positional: index 1 holds the balance in yuan (500.0 for 50000 fen), 3 the
    // card number and 5 the member account.
    EXPECT_EQ(r["answer"][1], 500.0);
    EXPECT_EQ(r["answer"][3], "8800000001");
    EXPECT_EQ(r["answer"][5], "M00000001");
    EXPECT_EQ(r["answer"][6], 1200.0);

    // Amount as a number or as its text; rounded to fen.
    r = service.payByCard(
        json::array({"0", "D1", "0101", "8800000001", "M00000001", 100.004, "", "01", "n", ""}),
        Beside("a", token));
    EXPECT_EQ(r["ok"], true) << r.dump();
    // A token is spent by its charge.
    r = service.payByCard(
        json::array({"0", "D2", "0101", "8800000001", "M00000001", "50.5", "", "01", "n", ""}),
        Beside("b", token));
    EXPECT_EQ(r["ok"], false) << r.dump();
    const json second =
        service.queryCard(json::array({"0", "8800000001", "123456", "1", "", "0101"}), till)["token"];
    // Bound to the till that asked.
    r = service.payByCard(
        json::array({"0", "D2", "0101", "8800000001", "M00000001", "50.5", "", "01", "n", ""}),
        CallContext{{{"paymentId", "b"}, {"token", second}}, "till-2"});
    EXPECT_EQ(r["ok"], false) << r.dump();
    r = service.payByCard(
        json::array({"0", "D2", "0101", "8800000001", "M00000001", "50.5", "", "01", "n", ""}),
        Beside("b", second));
    // The same token from the till that asked goes through, leaving 500.00 − 100.00 − 50.50 =
    // 349.50.
    EXPECT_EQ(r["ok"], true) << r.dump();
    r = service.queryCard(json::array({"0", "8800000001", "123456", "1", "", "0101"}), till);
    EXPECT_EQ(r["answer"][1], 349.5);

    // The token used here is the fresh one from the query just above, so the only fault left is
    // the empty document number.
    r = service.payByCard(json::array({"0", "", "0101", "8800000001", "M00000001", 1, "", "01", "n", ""}),
                          Beside("c", r["token"]));
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["refusal"], "缺少单据号");

    // A certificate query is three items: type "1", the certificate number and the unit code.
    const json certificate = service.queryCard(json::array({"1", "7700000002", "0101"}), till)["token"];
    r = service.payByCard(json::array({"1", "D3", "0101", "7700000002", "", "01", "n", ""}),
                          Beside("d", certificate));
    EXPECT_EQ(r["ok"], true) << r.dump();
    // After its payment the certificate is spent: a new query is refused and no token is given.
    r = service.queryCard(json::array({"1", "7700000002", "0101"}), till);
    EXPECT_EQ(r["ok"], false);
    EXPECT_FALSE(r.contains("token"));

    // The bad queries are an object instead of an array, an empty array, an unknown type "2", a
    // short member query, a card number given as a JSON number, and a certificate query without a
    // number.
    const json badQueries[] = {
        json::object(),
        json::array(),
        json::array({"2", "x", "y"}),
        json::array({"0", "8800000001"}),
        json::array({"0", 8800000001LL, "123456", "1", "", "0101"}),
        json::array({"1"}),
    };
    // These calls pass no context, so the parameters are what gets rejected.
    for (const json& params : badQueries)
        EXPECT_THROW(service.queryCard(params), InvalidParams) << params.dump();
    // The bad payments are an amount that is not a number, an array as the amount, a member
    // payment cut short, and a certificate payment cut short.
    const json badPayments[] = {
        json::array({"0", "D1", "0101", "8800000001", "M00000001", "abc", "", "01", "n", ""}),
        json::array({"0", "D1", "0101", "8800000001", "M00000001", json::array(), "", "01", "n", ""}),
        json::array({"0", "D1", "0101", "8800000001", "M00000001", 1}),
        json::array({"1", "D1", "0101"}),
    };
    for (const json& params : badPayments)
        EXPECT_THROW(service.payByCard(params), InvalidParams) << params.dump();
}

// With three queries a minute allowed, failed queries use up the allowance as well: two unknown
// certificates and a wrong password. The fourth query, with the right password, is refused with
// the rate-limit text and no answer. Till-2 keeps a count of its own.
TEST(CardService, QueriesAreLimitedPerTill)
{
    qiantai::test::DemoCardStore cards;
    ASSERT_TRUE(cards.ok) << cards.error.toStdString();
    CardStore& store = *cards.store;
    ServiceSettings settings;
    settings.queriesPerMinute = 3;
    CardService service(store, settings);

    // Member cards and certificate numbers count alike.
    const json queries[] = {
        json::array({"1", "7700000009", "0101"}),
        json::array({"0", "8800000001", "000000", "1", "", "0101"}),
        json::array({"1", "7700000008", "0101"}),
    };
    for (const json& q : queries)
        EXPECT_EQ(service.queryCard(q, Beside("", nullptr))["ok"], false);
    const json refused =
        service.queryCard(json::array({"0", "8800000001", "123456", "1", "", "0101"}), Beside("", nullptr));
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["refusal"], "查询过于频繁,请稍后再试");
    EXPECT_FALSE(refused.contains("answer"));
    CallContext other;
    other.till = "till-2";
    EXPECT_EQ(service.queryCard(json::array({"0", "8800000001", "123456", "1", "", "0101"}), other)["ok"],
              true);
}

TEST(CardService, JournalForDayListsTheDaysChargesWithTheirState)
{
    qiantai::test::DemoCardStore cards;
    ASSERT_TRUE(cards.ok) << cards.error.toStdString();
    CardStore& store = *cards.store;
    ServiceSettings settings;
    // Only the till named "report" is listed as a report till; the others are checked further
    // down.
    settings.reportTills = {"report"};
    CardService service(store, settings);
    // The lambda charges a member card when member is true and a certificate otherwise, and
    // returns only the outcome.
    auto charge = [&](const char* id, const char* cardNo, const char* document, qint64 fen, bool member) {
        Charge c;
        c.paymentId = QString::fromLatin1(id);
        c.cardNo = QString::fromLatin1(cardNo);
        c.memberAccount = member ? QStringLiteral("M00000001") : QString();
        c.documentNo = QString::fromLatin1(document);
        c.unitCode = QStringLiteral("0101");
        c.cashierCode = QStringLiteral("0001");
        c.amountFen = fen;
        c.till = QStringLiteral("till-1");
        return (member ? store.chargeMember(c) : store.chargeCertificate(c)).outcome;
    };
    ASSERT_EQ(charge("m", "8800000001", "D1", 1234, true), Outcome::Done);
    // The certificate is charged with 0 fen, yet the test expects 5000 fen in the journal entry
    // for it.
    ASSERT_EQ(charge("c", "7700000001", "D2", 0, false), Outcome::Done);
    ASSERT_EQ(store.reverseCharge(QStringLiteral("c"), "till-1").outcome, Outcome::Done);
    // A payment id closed without a charge is no charge.
    ASSERT_EQ(store.paymentStatus(QStringLiteral("never"), QString()).outcome, Outcome::Done);

    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    CallContext report;
    report.till = "report";
    const json r = service.journalForDay(json::array({today}), report);
    ASSERT_EQ(r["ok"], true) << r.dump();
    const json& entries = r["entries"];
    ASSERT_EQ(entries.size(), 2u) << r.dump();
    const struct {
        const char* type;
        const char* cardNo;
        const char* document;
        qint64 fen;
        const char* state;
    } expected[] = {{"0", "8800000001", "D1", 1234, "done"}, {"1", "7700000001", "D2", 5000, "reversed"}};
    // The entries are compared by index, so they must come back in the order the charges were
    // made.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i]["card_type"], expected[i].type);
        EXPECT_EQ(entries[i]["card_no"], expected[i].cardNo);
        EXPECT_EQ(entries[i]["document_no"], expected[i].document);
        EXPECT_EQ(entries[i]["amount_fen"], expected[i].fen);
        EXPECT_EQ(entries[i]["state"], expected[i].state);
        EXPECT_EQ(entries[i]["cashier_code"], "0001");
    }
    const std::string tomorrow =
        QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toStdString();
    // A date with no charges returns an empty entry list, not an error.
    EXPECT_TRUE(service.journalForDay(json::array({tomorrow}), report)["entries"].empty());
    // A till reads its own charges only, their numbers masked.
    CallContext till;
    till.till = "till-1";
    // Till-1 sees both of its charges with card numbers masked down to the last four digits.
    const json own = service.journalForDay(json::array({today}), till);
    ASSERT_EQ(own["entries"].size(), 2u) << own.dump();
    EXPECT_EQ(own["entries"][0]["card_no"], "****0001");
    EXPECT_EQ(own["entries"][1]["card_no"], "****0001");
    till.till = "till-2";
    // Till-2 made none of the day's charges and gets an empty list.
    EXPECT_TRUE(service.journalForDay(json::array({today}), till)["entries"].empty());
    // The bad dates are no date at all, a dashed format, 31 June, which does not exist, a number
    // instead of text, and an object instead of an array.
    for (const json& bad : {json::array(), json::array({"2024-06-15"}), json::array({"20240631"}),
                            json::array({20240615}), json::object()})
        EXPECT_THROW(service.journalForDay(bad), InvalidParams) << bad.dump();
}

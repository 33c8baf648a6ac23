// Concurrent tills against the card server on loopback: queries and charges
// with random resends and client-side time-outs. Afterwards the journal, the
// balances and the charges the tills believe they made agree exactly.
// QIANTAI_SOAK_CLIENTS and QIANTAI_SOAK_OPERATIONS (per client) make it
// larger (scripts/card-soak); the CTest run is small.
#include "cardserverkit.h"
#include "pgserver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace qiantai::cardd;
using nlohmann::json;
using qiantai::Result;

namespace {

// Falls back when the variable is unset, is not an integer, or is zero or negative.
int EnvCount(const char* name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

constexpr int Cards = 12;
// 100000000 fen per card; at up to 500 fen a charge, a card can take 200000 charges before running
// short.
constexpr qint64 StartFen = 100000000;

QString CardNo(int i)
{
    // The number is zero-padded to eight digits after "66", e.g. CardNo(3) is "6600000003".
    return QStringLiteral("66%1").arg(i, 8, 10, QLatin1Char('0'));
}

struct Figures {
    // One Figures is shared by all tills, so each count is atomic.
    std::atomic<int> queries{0}, charges{0}, made{0}, refused{0}, resends{0}, timeouts{0}, settledMade{0},
        settledNone{0};
};

// One till: its own connection per call, as the module makes them.
class Till {
public:
    // Seeding each till with 1000 + its index makes the sequence of random choices the same from
    // run to run; the timing is not.
    Till(int port, int seed, Figures& figures) : port_(port), random_(seed), figures_(figures) {}

    // The charges this till believes were made: payment id -> (card, fen).
    std::map<std::string, std::pair<QString, qint64>> made;

    // Each operation queries a random card. When a token comes back, one draw in four stops at the
    // query and the other three go on to a charge.
    void run(int operations)
    {
        for (int n = 0; n < operations; ++n) {
            const int card = std::uniform_int_distribution<int>(0, Cards - 1)(random_);
            const json query =
                call("QueryCard", json::array({"0", CardNo(card).toStdString(), "123456", "1", "", "0101"}),
                     json::object(), 5000);
            ++figures_.queries;
            const std::string token = query.is_object() ? query.value("token", std::string()) : std::string();
            if (token.empty() || std::uniform_int_distribution<int>(0, 3)(random_) == 0)
                continue; // a query alone
            charge(card, token, n);
        }
    }

private:
    // A fresh client with keep-alive off is used per call. readMs is split into seconds and
    // microseconds: 5000 gives (5 s, 0) and 1 gives (0 s, 1000 µs). A null json means no usable
    // answer; lost is set then.
    json call(const std::string& method, const json& params, const json& context, int readMs,
              bool* lost = nullptr)
    {
        httplib::Client client("127.0.0.1", port_);
        client.set_keep_alive(false);
        client.set_read_timeout(readMs / 1000, (readMs % 1000) * 1000);
        const json body = {
            {"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}, {"context", context}};
        const auto reply = client.Post("/rpc", body.dump(), "application/json");
        // An HTTP status other than 200 is treated like a lost answer, because the charge behind
        // it may or may not have been made.
        if (!reply || reply->status != 200) {
            if (lost)
                *lost = true;
            return json();
        }
        const json answer = json::parse(reply->body, nullptr, false);
        if (answer.is_discarded() || !answer.contains("result")) {
            if (lost)
                *lost = true; // an internal error: the outcome is not known
            return json();
        }
        return answer["result"];
    }

    void charge(int card, const std::string& token, int n)
    {
        // Amounts run from 1 to 500 fen, that is 0.01 to 5.00, and are sent as a double in yuan.
        const qint64 fen = std::uniform_int_distribution<int>(1, 500)(random_);
        // The payment id joins the port, this till's address and the operation number, so ids
        // cannot collide across tills or operations.
        const std::string id = "soak-" + std::to_string(port_) + "-" +
                               std::to_string(reinterpret_cast<quintptr>(this)) + "-" + std::to_string(n);
        const json params =
            json::array({"0", "D" + std::to_string(n % 7), "0101", CardNo(card).toStdString(),
                         "M" + CardNo(card).toStdString(), double(fen) / 100.0, "", "0012", "soak", ""});
        const json context = {{"paymentId", id}, {"token", token}};
        // One charge in five gets an answer too impatient to wait for.
        const bool impatient = std::uniform_int_distribution<int>(0, 4)(random_) == 0;
        bool lost = false;
        // The impatient read timeout is 1 ms, so the answer is usually lost while the server may
        // still complete the charge.
        json r = call("PayByCard", params, context, impatient ? 1 : 5000, &lost);
        ++figures_.charges;
        bool done = !lost && r.value("ok", false);
        if (lost) {
            ++figures_.timeouts;
            // Settled as the module settles it: by the payment's status.
            json status;
            // Each attempt that loses its answer returns null and is retried, up to 20 times.
            for (int attempt = 0; attempt < 20 && !status.is_object(); ++attempt)
                status = call("PaymentStatus", json::array({id}), json::object(), 5000);
            ASSERT_TRUE(status.is_object()) << "no status for " << id;
            // Only the state "done" counts as made; any other state counts as not made.
            done = status.value("state", std::string()) == "done";
            (done ? figures_.settledMade : figures_.settledNone)++;
        } else if (!done) {
            ++figures_.refused;
        }
        if (done) {
            // Only charges known to be done are recorded; the journal and the balances are later
            // checked against exactly this map.
            made[id] = {CardNo(card), fen};
            ++figures_.made;
            // Sometimes the till resends a payment it already knows done.
            if (std::uniform_int_distribution<int>(0, 5)(random_) == 0) {
                // The resend repeats the same id, parameters and spent token, and must be answered
                // ok without charging again.
                r = call("PayByCard", params, context, 5000);
                ++figures_.resends;
                EXPECT_EQ(r.value("ok", false), true) << r.dump();
            }
        }
    }

    int port_;
    std::mt19937 random_;
    Figures& figures_;
    long long id_ = 0;
};

} // namespace

namespace {

// A new database on the tests' private PostgreSQL server; the driver stays
// QSQLITE when there is none.
StoreLocation PostgresLocation()
{
    StoreLocation l;
    qiantai::host::test::PgServer* server = qiantai::host::test::PgServer::instance();
    // Without a server the location stays default; the test notices this because the driver is
    // then not QPSQL.
    if (!server)
        return l;
    // Its URL names the server in the query (?host=&port=&user=), read as
    // the host reads it.
    const Result<StoreLocation> parsed = ParseStoreLocation(server->createDatabase());
    EXPECT_TRUE(parsed) << parsed.error().toStdString();
    return parsed ? parsed.value() : l;
}

class CardSoak : public ::testing::TestWithParam<const char*> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Stores, CardSoak, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(CardSoak, JournalBalancesAndTheTillsAgree)
{
    const int clients = EnvCount("QIANTAI_SOAK_CLIENTS", 4);
    const int operations = EnvCount("QIANTAI_SOAK_OPERATIONS", 25);
    const bool postgres = std::string(GetParam()) == "postgresql";
    const StoreLocation on = postgres ? PostgresLocation() : StoreLocation();
    // Without the server, the PostgreSQL instance is skipped rather than run on SQLite.
    if (postgres && on.driver != QLatin1String("QPSQL"))
        GTEST_SKIP() << "no PostgreSQL server";
    qiantai::test::DemoCardStore cards(false, on);
    ASSERT_TRUE(cards.ok) << cards.error.toStdString();
    CardStore& store = *cards.store;
    QString error;
    // Each soak card gets password 123456, hashed at HashCost::Minimum.
    for (int i = 0; i < Cards; ++i) {
        const MemberCard card{CardNo(i), QStringLiteral("M") + CardNo(i), StartFen, 0,
                              QStringLiteral("active")};
        const Result<> put = store.putMemberCard(card, "123456", HashCost::Minimum);
        ASSERT_TRUE(put) << put.error().toStdString();
    }
    ServiceSettings settings;
    settings.queriesPerMinute = 0; // every till here is one loopback address
    CardService service(store, settings);
    ServerLimits limits;
    limits.connectionsPerClient = 0; // the same
    auto server =
        std::make_unique<qiantai::test::RunningCardServer>(CardMethods(service), TillKeys(), limits);
    ASSERT_TRUE(server->ok) << server->error;

    Figures figures;
    std::vector<std::unique_ptr<Till>> tills;
    for (int c = 0; c < clients; ++c)
        tills.push_back(std::make_unique<Till>(server->port(), 1000 + c, figures));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    // Each thread holds a reference into tills, which is not resized after this point, so the
    // references stay valid.
    for (auto& till : tills)
        threads.emplace_back([&till, operations] { till->run(operations); });
    for (auto& t : threads)
        t.join();
    // The elapsed time covers only the tills' runs and is used only for the printed summary.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Charges whose answers were lost may still be finishing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The server is destroyed before the journal and the balances are read.
    server.reset();

    // Payment ids are unique across tills, so merging their maps loses nothing; believedFen sums
    // the fen per card.
    std::map<std::string, std::pair<QString, qint64>> believed;
    std::map<QString, qint64> believedFen;
    for (const auto& till : tills) {
        for (const auto& [id, charge] : till->made) {
            believed[id] = charge;
            believedFen[charge.first] += charge.second;
        }
    }
    std::map<std::string, std::pair<QString, qint64>> journalled;
    // Rows are kept when they are done charges on member cards. Dropping the first four characters
    // of request_key gives the payment id.
    for (const QStringList& row : cards.journal(QStringLiteral("request_key, card_no, amount_fen"),
                                                QStringLiteral("state = 'done' AND card_type = '0'")))
        journalled[row[0].mid(4).toStdString()] = {row[1], row[2].toLongLong()};
    // The maps must be equal: every charge a till believes made is in the journal with the same
    // card and amount, and the journal holds no others.
    EXPECT_EQ(journalled, believed);
    for (int i = 0; i < Cards; ++i) {
        const Result<MemberCard> card = store.readMember(CardNo(i));
        ASSERT_TRUE(card) << card.error().toStdString();
        // What each card lost since StartFen must equal the fen the tills believe they charged to
        // it, so a lost answer cannot hide a charge.
        EXPECT_EQ(StartFen - card.value().balanceFen, believedFen[CardNo(i)]) << CardNo(i).toStdString();
    }
    // Printed rather than asserted: a summary of the run for use with the larger sizes set through
    // the environment.
    std::printf(
        "card soak (%s): %d clients x %d operations in %.1f s: %d queries, %d charges (%d made, %d refused), "
        "%d answers lost (settled by status: %d made, %d not made), %d resends; journal rows %zu = "
        "charges the tills believe %zu\n",
        GetParam(), clients, operations, seconds, figures.queries.load(), figures.charges.load(),
        figures.made.load(), figures.refused.load(), figures.timeouts.load(), figures.settledMade.load(),
        figures.settledNone.load(), figures.resends.load(), journalled.size(), believed.size());
}

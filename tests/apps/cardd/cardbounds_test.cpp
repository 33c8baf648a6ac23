// The built card server's answers stay bounded: no batch of calls, and no
// single call, makes it hold more than a page of the journal.
#include "cardprocess.h"
#include "cardserverkit.h"

#include <QDate>

#include <gtest/gtest.h>
#include <httplib.h>

using nlohmann::json;

namespace {

// More than one page: the journal test below expects 2000 entries on the first page and the
// remaining 500 on the second.
constexpr int JournalRows = 2500;

// `rows` charges of today by `till` in the journal, at once.
bool PlantCharges(const qiantai::test::DemoCardStore& cards, int rows, const QString& till)
{
    bool ok = false;
    {
        // A connection of its own, named "plant", kept inside the inner block so that the query
        // and the handle are gone before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plant"));
        db.setDatabaseName(cards.location.database);
        QSqlQuery q(db);
        ok = db.open() && db.transaction() &&
             q.prepare(QStringLiteral(
                 "INSERT INTO card_journal (request_key, card_type, card_no, document_no, unit_code,"
                 " amount_fen, cashier_code, cashier_name, station_no, created_at, state, till)"
                 " VALUES (?, '0', '8800000001', ?, '0101', 100, '0012', 'cashier', '01', ?, 'done', ?)"));
        // Every row is stamped with the current time, so the rows fall on the day that
        // JournalForDay is asked about.
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        // Stops at the first failed insert, and in that case the commit is skipped.
        for (int i = 0; ok && i < rows; ++i) {
            q.addBindValue(QStringLiteral("pay:planted-%1").arg(i));
            // Document numbers are "202406" followed by i zero-padded to eight digits, e.g. i = 7
            // gives "20240600000007".
            q.addBindValue(QStringLiteral("202406%1").arg(i, 8, 10, QLatin1Char('0')));
            q.addBindValue(now);
            q.addBindValue(till);
            ok = q.exec();
        }
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plant"));
    return ok;
}

json Call(const std::string& method, const json& params, int id = 1)
{
    // A JSON-RPC 2.0 request; the id lets the calls of a batch be told apart.
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

class CardServerBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cards_.ok) << cards_.error.toStdString();
        ASSERT_TRUE(PlantCharges(cards_, JournalRows, QStringLiteral("127.0.0.1")));
        server_ = std::make_unique<qiantai::test::CardServerProcess>(cards_.location.database, QStringList());
        ASSERT_NE(server_->port(), 0) << server_->output().toStdString();
    }
    json post(const json& body)
    {
        httplib::Client client("127.0.0.1", server_->port());
        client.set_read_timeout(120, 0);
        const auto reply = client.Post("/rpc", body.dump(), "application/json");
        EXPECT_TRUE(reply) << "no answer";
        // Parsed without exceptions: a body that is not JSON becomes a discarded value, and no
        // reply at all becomes null.
        return reply ? json::parse(reply->body, nullptr, false) : json();
    }

    // The day parameter of JournalForDay, in yyyyMMdd form.
    const std::string today_ = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    qiantai::test::DemoCardStore cards_;
    std::unique_ptr<qiantai::test::CardServerProcess> server_;
};

} // namespace

TEST_F(CardServerBounds, ABatchOfJournalCallsIsRefusedAndMemoryStaysLow)
{
    json batch = json::array();
    for (int i = 0; i < 100; ++i)
        batch.push_back(Call("JournalForDay", {today_}, i));
    const long before = server_->memoryKiB();
    const json reply = post(batch);
    // Read after the reply came, so the peak includes whatever the server built while handling the
    // batch.
    const long peak = server_->memoryKiB();
    std::printf("card server peak memory: %ld KiB before the batch, %ld KiB after\n", before, peak);
    // Refused whole: one error or an error per call, no entries.
    EXPECT_EQ(reply.dump().find("entries"), std::string::npos) << reply.dump().substr(0, 300);
    // -32600 is the JSON-RPC code for an invalid request.
    EXPECT_NE(reply.dump().find("-32600"), std::string::npos) << reply.dump().substr(0, 300);
    EXPECT_GT(before, 0);
    // The server's resident memory stays below 100 MiB.
    EXPECT_LT(peak, 100 * 1024);
}

TEST_F(CardServerBounds, TheJournalComesInPages)
{
    json r = post(Call("JournalForDay", {today_}));
    const json first = r["result"];
    ASSERT_EQ(first["ok"], true) << r.dump().substr(0, 300);
    EXPECT_EQ(first["entries"].size(), 2000u);
    ASSERT_TRUE(first.contains("next"));
    // The next cursor is the id of the page's last entry, and passing it back resumes after that
    // entry.
    EXPECT_EQ(first["next"], first["entries"].back()["id"]);
    r = post(Call("JournalForDay", {today_, first["next"]}));
    const json second = r["result"];
    ASSERT_EQ(second["ok"], true) << r.dump().substr(0, 300);
    EXPECT_EQ(second["entries"].size(), std::size_t(JournalRows - 2000));
    // The last page has no cursor.
    EXPECT_FALSE(second.contains("next"));
    EXPECT_GT(second["entries"][0]["id"].get<qint64>(), first["next"].get<qint64>());
}

TEST_F(CardServerBounds, BatchesAreShortAndHoldNoSingleCallMethod)
{
    const struct {
        const char* name;
        json batch;
    } cases[] = {
        {"over the cap", json::array()},
        {"status",
         json::array({Call("PaymentStatus", {"p1"}, 1), Call("QueryCard", {"1", "7700000001", "0101"}, 2)})},
        {"journal", json::array({Call("JournalForDay", {today_}, 1)})},
    };
    json overCap = json::array();
    for (int i = 0; i < 21; ++i)
        overCap.push_back(Call("NoSuchMethod", json::array(), i));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = post(c.batch.empty() ? overCap : c.batch);
        // Every call of it refused as an invalid request; nothing answered.
        const json replies = reply.is_array() ? reply : json::array({reply});
        for (const json& one : replies)
            EXPECT_EQ(one["error"]["code"], -32600) << reply.dump().substr(0, 300);
        EXPECT_EQ(reply.dump().find("result"), std::string::npos) << reply.dump().substr(0, 300);
    }
    // Twenty is a batch like any other.
    json twenty = json::array();
    // At twenty calls the batch is taken: every call is answered, and -32601 means that the method
    // does not exist.
    for (int i = 0; i < 20; ++i)
        twenty.push_back(Call("NoSuchMethod", json::array(), i));
    const json reply = post(twenty);
    ASSERT_TRUE(reply.is_array());
    EXPECT_EQ(reply.size(), 20u);
    EXPECT_EQ(reply[0]["error"]["code"], -32601);
}

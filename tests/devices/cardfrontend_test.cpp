#include "devices/cardfrontend.h"

#include "cardserverkit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qiantai;
using namespace qiantai::cardd;

namespace {

CardFrontEndSettings Loopback(int port, int readTimeout = 5)
{
    CardFrontEndSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutSeconds = 2;
    s.readTimeoutSeconds = readTimeout;
    return s;
}

// A listening loopback socket; `accepting` false: connections queue and are
// never answered.
class RawListener {
public:
    RawListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~RawListener() { close(); }
    void listen() { ::listen(fd_, 8); }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// An HTTP server on loopback that answers every call with `body`.
class CannedServer {
public:
    explicit CannedServer(std::string body, int status = 200)
    {
        server_.Post("/rpc", [this, body, status](const httplib::Request& request, httplib::Response& r) {
            authorization = request.get_header_value("Authorization");
            r.status = status;
            r.set_content(body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~CannedServer()
    {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

    std::string authorization; // of the last request

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// The real card server with the demo cards on a temporary database.
class FrontEndClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cards_.ok) << cards_.error.toStdString();
        service_ = std::make_unique<CardService>(*cards_.store);
        RpcMethods methods = CardMethods(*service_);
        // A charge whose answer comes late, after it committed.
        const RpcMethod pay = methods["PayByCard"];
        methods["PayByCard"] = RpcMethod(
            [this, pay](const nlohmann::json& params, const CallContext& call) {
                const nlohmann::json result = pay(params, call);
                if (answerDelayMs_ > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs_.load()));
                return result;
            },
            true);
        server_ = std::make_unique<qiantai::test::RunningCardServer>(methods);
        ASSERT_TRUE(server_->ok) << server_->error;
    }
    void TearDown() override { server_.reset(); }

    CardFrontEndClient client() { return CardFrontEndClient(Loopback(server_->port())); }
    // The token of a password query of card 8800000001.
    QString Token() { return client().queryCard(MemberQuery(QStringLiteral("123456"))).token; }
    double Balance()
    {
        return client().queryCard(MemberQuery(QStringLiteral("123456"))).answer.value(1).toDouble();
    }

    static QVariantList MemberQuery(const QString& password)
    {
        return {QStringLiteral("0"), QStringLiteral("8800000001"), password, QStringLiteral("1"),
                QString(),           QStringLiteral("0101")};
    }
    static QVariantList MemberPayment(const QString& document, double amount)
    {
        return {QStringLiteral("0"),
                document,
                QStringLiteral("0101"),
                QStringLiteral("8800000001"),
                QStringLiteral("M00000001"),
                amount,
                QString(),
                QStringLiteral("0012"),
                QString::fromUtf8("收银员"),
                QString()};
    }

    qiantai::test::DemoCardStore cards_;
    std::unique_ptr<CardService> service_;
    std::unique_ptr<qiantai::test::RunningCardServer> server_;
    std::atomic<int> answerDelayMs_{0};
};

} // namespace

TEST_F(FrontEndClient, QueriesAMemberCardAndAWelfareCertificate)
{
    CardFrontEndResult r = client().queryCard(MemberQuery(QStringLiteral("123456")));
    ASSERT_EQ(r.status, CardFrontEndStatus::Ok) << r.error.toStdString();
    ASSERT_GE(r.answer.size(), 9);
    EXPECT_DOUBLE_EQ(r.answer.at(1).toDouble(), 500.0);
    EXPECT_EQ(r.answer.at(3).toString(), QStringLiteral("8800000001"));
    EXPECT_EQ(r.answer.at(5).toString(), QStringLiteral("M00000001"));
    EXPECT_DOUBLE_EQ(r.answer.at(6).toDouble(), 1200.0);

    r = client().queryCard({QStringLiteral("1"), QStringLiteral("7700000003"), QStringLiteral("0101")});
    ASSERT_EQ(r.status, CardFrontEndStatus::Ok) << r.error.toStdString();
    EXPECT_EQ(r.answer.at(1).toString(), QStringLiteral("7700000003"));
    EXPECT_DOUBLE_EQ(r.answer.at(2).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(r.answer.at(3).toDouble(), 20.0);
}

TEST_F(FrontEndClient, RefusalsCarryTheFrontEndsText)
{
    CardFrontEndResult r = client().queryCard(MemberQuery(QStringLiteral("12345")));
    EXPECT_EQ(r.status, CardFrontEndStatus::Refused);
    EXPECT_EQ(r.refusal.toString(), QString::fromUtf8("会员卡号或密码错误"));

    r = client().payByCard(MemberPayment(QStringLiteral("0000000001"), 500.01), QStringLiteral("p1"),
                           Token());
    EXPECT_EQ(r.status, CardFrontEndStatus::Refused);
    EXPECT_TRUE(r.refusal.toString().startsWith(QString::fromUtf8("会员卡余额不足")))
        << r.refusal.toString().toStdString();
}

TEST_F(FrontEndClient, PaysAndTheBalanceGoesDownOnce)
{
    const QString token = Token();
    ASSERT_FALSE(token.isEmpty());
    CardFrontEndResult r =
        client().payByCard(MemberPayment(QStringLiteral("0000000001"), 120.5), QStringLiteral("p1"), token);
    ASSERT_EQ(r.status, CardFrontEndStatus::Ok)
        << r.error.toStdString() << r.refusal.toString().toStdString();
    // The same payment again (a resend): done, not charged twice.
    r = client().payByCard(MemberPayment(QStringLiteral("0000000001"), 120.5), QStringLiteral("p1"), token);
    ASSERT_EQ(r.status, CardFrontEndStatus::Ok);
    EXPECT_DOUBLE_EQ(Balance(), 379.5);

    const QVariantList certificate = {QStringLiteral("1"),
                                      QStringLiteral("0000000001"),
                                      QStringLiteral("0101"),
                                      QStringLiteral("7700000001"),
                                      QString(),
                                      QStringLiteral("0012"),
                                      QString::fromUtf8("收银员"),
                                      QString()};
    const QString certificateToken =
        client().queryCard({QStringLiteral("1"), QStringLiteral("7700000001"), QStringLiteral("0101")}).token;
    EXPECT_EQ(client().payByCard(certificate, QStringLiteral("p2"), certificateToken).status,
              CardFrontEndStatus::Ok);
    r = client().queryCard({QStringLiteral("1"), QStringLiteral("7700000001"), QStringLiteral("0101")});
    EXPECT_EQ(r.status, CardFrontEndStatus::Refused);
    EXPECT_EQ(r.refusal.toString(), QString::fromUtf8("福利证已使用"));
}

TEST_F(FrontEndClient, AChargeWhoseAnswerIsLostIsFoundByItsStatus)
{
    answerDelayMs_ = 600;
    CardFrontEndSettings s = Loopback(server_->port());
    s.readTimeoutMs = 200;
    CardFrontEndClient impatient(s);
    const CardFrontEndResult r = impatient.payByCard(MemberPayment(QStringLiteral("0000000001"), 3),
                                                     QStringLiteral("late-1"), Token());
    EXPECT_EQ(r.status, CardFrontEndStatus::OutcomeUnknown) << r.error.toStdString();
    answerDelayMs_ = 0;
    // The charge committed although its answer was lost: status tells so.
    CardFrontEndResult status = client().paymentStatus(QStringLiteral("late-1"));
    ASSERT_EQ(status.status, CardFrontEndStatus::Ok) << status.error.toStdString();
    EXPECT_EQ(status.state, QStringLiteral("done"));
    EXPECT_DOUBLE_EQ(Balance(), 497);
    // An id the server never charged is "none", and closed.
    status = client().paymentStatus(QStringLiteral("late-2"));
    EXPECT_EQ(status.state, QStringLiteral("none"));
    EXPECT_EQ(
        client()
            .payByCard(MemberPayment(QStringLiteral("0000000001"), 3), QStringLiteral("late-2"), Token())
            .status,
        CardFrontEndStatus::Refused);
    // And a charge is given back.
    EXPECT_EQ(client().reverseCharge(QStringLiteral("late-1")).status, CardFrontEndStatus::Ok);
    EXPECT_DOUBLE_EQ(Balance(), 500);
}

TEST_F(FrontEndClient, ARequestTheServerCannotReadIsABadAnswer)
{
    const CardFrontEndResult r = client().queryCard({QStringLiteral("9")});
    EXPECT_EQ(r.status, CardFrontEndStatus::BadAnswer);
    EXPECT_TRUE(r.error.contains(QStringLiteral("-32602"))) << r.error.toStdString();
}

TEST(FrontEndClientAnswers, MalformedAnswersAreBadAnswersWithTheirReason)
{
    const struct {
        const char* body;
        bool query;
    } cases[] = {
        {"this is not json", true},
        {R"({"jsonrpc":"2.0","id":1})", true},
        {R"({"jsonrpc":"2.0","id":1,"result":{"answer":[]}})", true},
        {R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})", true},
        {R"({"jsonrpc":"2.0","id":99,"result":{"ok":true}})", false},
        {R"({"jsonrpc":"1.0","id":1,"result":{"ok":true}})", false},
        {R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"Internal error"}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        CannedServer server(c.body);
        CardFrontEndClient client(Loopback(server.port()));
        const CardFrontEndResult r = c.query ? client.queryCard({QStringLiteral("0")})
                                             : client.payByCard({}, QStringLiteral("p"), QString());
        EXPECT_EQ(r.status, CardFrontEndStatus::BadAnswer);
        EXPECT_FALSE(r.error.isEmpty());
    }
    // The contract's own shapes pass.
    CannedServer refusal(R"({"jsonrpc":"2.0","id":1,"result":{"ok":false,"refusal":["行一","行二"]}})");
    const CardFrontEndResult r =
        CardFrontEndClient(Loopback(refusal.port())).payByCard({}, QStringLiteral("p"), QString());
    EXPECT_EQ(r.status, CardFrontEndStatus::Refused);
    EXPECT_EQ(r.refusal.toList().size(), 2);
}

TEST(FrontEndClientConnection, ATillSendsItsKeyAndARefusedKeyIsNotAnUnknownOutcome)
{
    CannedServer server(R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})");
    CardFrontEndSettings s = Loopback(server.port());
    s.tillKey = QStringLiteral("0123456789abcdef0002");
    EXPECT_EQ(CardFrontEndClient(s).payByCard({}, QStringLiteral("p"), QString()).status,
              CardFrontEndStatus::Ok);
    EXPECT_EQ(server.authorization, "Bearer 0123456789abcdef0002");

    CannedServer refusing("", 401);
    const CardFrontEndResult r =
        CardFrontEndClient(Loopback(refusing.port())).payByCard({}, QStringLiteral("p"), QString());
    EXPECT_EQ(r.status, CardFrontEndStatus::ConnectionFailed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("TillKey"))) << r.error.toStdString();
}

TEST(FrontEndClientConnection, ARefusedConnectionFailsAndASilentServerLeavesTheOutcomeUnknown)
{
    int closedPort = 0;
    {
        RawListener closed;
        closedPort = closed.port();
    }
    CardFrontEndResult r = CardFrontEndClient(Loopback(closedPort)).queryCard({QStringLiteral("0")});
    EXPECT_EQ(r.status, CardFrontEndStatus::ConnectionFailed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("127.0.0.1:%1").arg(closedPort))) << r.error.toStdString();

    // Connected and sent, but no answer: the charge may have been made.
    RawListener silent;
    silent.listen();
    CardFrontEndSettings s = Loopback(silent.port());
    s.readTimeoutMs = 200;
    r = CardFrontEndClient(s).payByCard({QStringLiteral("0")}, QStringLiteral("p"), QString());
    EXPECT_EQ(r.status, CardFrontEndStatus::OutcomeUnknown);
    EXPECT_FALSE(r.error.isEmpty());

    r = CardFrontEndClient(CardFrontEndSettings{}).queryCard({});
    EXPECT_EQ(r.status, CardFrontEndStatus::ConnectionFailed);
}

TEST(ApplyFrontEndAddress, HostWithOptionalPort)
{
    const struct {
        QString machine;
        bool ok;
        QString host;
        int port;
    } cases[] = {
        {QStringLiteral("cardhost"), true, QStringLiteral("cardhost"), 8529},
        {QStringLiteral(" 10.0.0.5:9000 "), true, QStringLiteral("10.0.0.5"), 9000},
        {QStringLiteral("[::1]:9001"), true, QStringLiteral("::1"), 9001},
        {QStringLiteral("[::1]"), true, QStringLiteral("::1"), 8529},
        {QStringLiteral("cardhost:"), false, QString(), 0},
        {QStringLiteral("cardhost:70000"), false, QString(), 0},
        {QStringLiteral("cardhost:x1"), false, QString(), 0},
        {QString(), false, QString(), 0},
    };
    for (const auto& c : cases) {
        CardFrontEndSettings s;
        EXPECT_EQ(ApplyFrontEndAddress(c.machine, &s), c.ok) << c.machine.toStdString();
        if (c.ok) {
            EXPECT_EQ(s.host, c.host);
            EXPECT_EQ(s.port, c.port);
        }
    }
}

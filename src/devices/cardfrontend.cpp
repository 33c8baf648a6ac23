/*
 * Sends JSON-RPC 2.0 calls to the card front-end over HTTP or TLS and turns each answer into a
 * CardFrontEndResult. Every public method goes through call, which builds the request with a fresh
 * id. Post then sends it with a new client made from the settings, and ReadEnvelope checks the
 * reply against that id. Finally call reads the result members the method expects. Failures are
 * sorted by whether the request may have reached the front-end, which separates ConnectionFailed
 * from OutcomeUnknown. journalForDay repeats call page by page and joins the entries.
 */
#include "devices/cardfrontend.h"

#include "base/logcategories.h"
#include "devices/jsonvariant.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace qiantai {

namespace {

// An IPv6 address contains ':', so it is bracketed to keep the port apart, e.g. "[::1]:8529".
QString Endpoint(const CardFrontEndSettings& s)
{
    return s.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(s.host).arg(s.port)
                                             : QStringLiteral("%1:%2").arg(s.host).arg(s.port);
}

// Turns a transport failure into the cashier's text; any other error falls back to httplib's own
// error name.
QString TransportError(httplib::Error error, const QString& endpoint)
{
    switch (error) {
    case httplib::Error::Connection:
        return QStringLiteral("无法连接 %1").arg(endpoint);
    case httplib::Error::ConnectionTimeout:
        return QStringLiteral("连接 %1 超时").arg(endpoint);
    case httplib::Error::Read:
        return QStringLiteral("读取 %1 的应答失败或超时").arg(endpoint);
    case httplib::Error::Write:
        return QStringLiteral("向 %1 发送请求失败").arg(endpoint);
    case httplib::Error::SSLConnection:
        return QStringLiteral("与 %1 建立 TLS 连接失败").arg(endpoint);
    case httplib::Error::SSLLoadingCerts:
        return QStringLiteral("无法读取 TLS 证书");
    case httplib::Error::SSLServerVerification:
        return QStringLiteral("%1 的 TLS 证书未通过验证").arg(endpoint);
    default:
        return QStringLiteral("与 %1 通信失败(%2)")
            .arg(endpoint, QString::fromStdString(httplib::to_string(error)));
    }
}

CardFrontEndResult Failure(CardFrontEndStatus status, const QString& error)
{
    CardFrontEndResult r;
    r.status = status;
    r.error = error;
    return r;
}

// Whether a request that failed `error` may have reached the front-end.
CardFrontEndStatus TransportStatus(httplib::Error error)
{
    // Connect and TLS handshake failures come before the request is written. Read, Write and any
    // other error may come after it was sent, so a charge could have been made.
    switch (error) {
    case httplib::Error::Connection:
    case httplib::Error::ConnectionTimeout:
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
    case httplib::Error::SSLServerVerification:
    case httplib::Error::BindIPAddress:
        return CardFrontEndStatus::ConnectionFailed;
    default:
        return CardFrontEndStatus::OutcomeUnknown;
    }
}

// Gives an empty string when the member is missing or is not a string, rather than throwing on the
// wrong type.
QString TextMember(const nlohmann::json& object, const char* name)
{
    const auto v = object.find(name);
    return v != object.end() && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

CardFrontEndResult BadAnswer(const QString& error)
{
    return Failure(CardFrontEndStatus::BadAnswer, error);
}

// Makes a new client for each call. With TLS the server certificate is verified, against caFile
// when one is set. A client certificate is sent only when certFile is set.
std::unique_ptr<httplib::ClientImpl> MakeClient(const CardFrontEndSettings& s)
{
    const std::string host = s.host.toStdString();
    std::unique_ptr<httplib::ClientImpl> client;
    if (s.tls) {
        auto ssl =
            s.certFile.isEmpty()
                ? std::make_unique<httplib::SSLClient>(host, s.port)
                : std::make_unique<httplib::SSLClient>(host, s.port, s.certFile.toLocal8Bit().toStdString(),
                                                       s.keyFile.toLocal8Bit().toStdString());
        ssl->enable_server_certificate_verification(true);
        if (!s.caFile.isEmpty())
            ssl->set_ca_cert_path(s.caFile.toLocal8Bit().constData());
        client = std::move(ssl);
    } else {
        client = std::make_unique<httplib::ClientImpl>(host, s.port);
    }
    // Without keep-alive, each call opens and closes its own connection.
    client->set_keep_alive(false);
    if (!s.tillKey.isEmpty())
        client->set_bearer_token_auth(s.tillKey.toStdString());
    client->set_connection_timeout(s.connectTimeoutSeconds, 0);
    // A positive readTimeoutMs overrides the seconds, e.g. 2500 ms gives 2 s plus 500000 µs. The
    // same limit is used for both reading and writing.
    const long readMs = s.readTimeoutMs > 0 ? s.readTimeoutMs : 1000L * s.readTimeoutSeconds;
    client->set_read_timeout(readMs / 1000, (readMs % 1000) * 1000);
    client->set_write_timeout(readMs / 1000, (readMs % 1000) * 1000);
    return client;
}

// Posts `body` to the front-end; true with the HTTP answer's body, else
// false with `failure`: no answer, a till the front-end does not accept, or
// an HTTP status other than 200.
bool Post(const CardFrontEndSettings& settings, const char* method, const std::string& body,
          std::string& reply, CardFrontEndResult& failure)
{
    const QString endpoint = Endpoint(settings);
    auto client = MakeClient(settings);
    // An invalid client is reported as a certificate or key problem, and nothing is sent.
    if (!client->is_valid()) {
        failure = Failure(CardFrontEndStatus::ConnectionFailed,
                          QStringLiteral("无法读取本收银台的 TLS 证书或密钥 %1").arg(settings.certFile));
        return false;
    }
    const httplib::Result answer = client->Post(CardFrontEndClient::Path, body, "application/json");
    if (!answer) {
        qCWarning(lcFrontEnd) << method << "to" << endpoint
                              << "failed:" << httplib::to_string(answer.error()).c_str();
        failure = Failure(TransportStatus(answer.error()), TransportError(answer.error(), endpoint));
        return false;
    }
    // 401 and 403 mean the front-end turned this till away before acting, so they count as
    // ConnectionFailed rather than an unknown outcome.
    if (answer->status == 401)
        failure = Failure(CardFrontEndStatus::ConnectionFailed,
                          QStringLiteral("%1 不认可本收银台的 TillKey").arg(endpoint));
    else if (answer->status == 403)
        failure = Failure(CardFrontEndStatus::ConnectionFailed,
                          QStringLiteral("%1 不认可本收银台的 TLS 证书").arg(endpoint));
    else if (answer->status != 200)
        failure = BadAnswer(QStringLiteral("卡前置机应答 HTTP %1").arg(answer->status));
    else {
        reply = answer->body;
        return true;
    }
    return false;
}

// Reads the JSON-RPC answer to request `id`; true with `answer` when it is
// one and carries a result with "ok", else false with `failure` (the
// front-end's error among them).
bool ReadEnvelope(const std::string& reply, long long id, nlohmann::json& answer, CardFrontEndResult& failure)
{
    // With exceptions off, malformed JSON gives a discarded value instead of throwing.
    answer = nlohmann::json::parse(reply, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        failure = BadAnswer(QStringLiteral("卡前置机的应答不是 JSON-RPC 对象"));
        return false;
    }
    // The id must equal the one sent, so an answer meant for another request is rejected; value()
    // gives null when a member is missing.
    if (answer.value("jsonrpc", nlohmann::json()) != "2.0" || answer.value("id", nlohmann::json()) != id) {
        failure = BadAnswer(QStringLiteral("卡前置机的应答与请求不符"));
        return false;
    }
    // A JSON-RPC error becomes BadAnswer with its code and message, each defaulting to 0 or empty
    // when missing or of the wrong type.
    if (answer.contains("error")) {
        const nlohmann::json& e = answer["error"];
        const std::string message = e.is_object() && e.contains("message") && e["message"].is_string()
                                        ? e["message"].get<std::string>()
                                        : "";
        const long long code = e.is_object() && e.contains("code") && e["code"].is_number_integer()
                                   ? e["code"].get<long long>()
                                   : 0;
        failure =
            BadAnswer(QStringLiteral("卡前置机错误 %1: %2").arg(code).arg(QString::fromStdString(message)));
        return false;
    }
    // Once this check passes, call may read result["ok"] as a boolean without checking again.
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_object() || !result->contains("ok") ||
        !(*result)["ok"].is_boolean()) {
        failure = BadAnswer(QStringLiteral("卡前置机的应答缺少结果"));
        return false;
    }
    return true;
}

} // namespace

bool ApplyFrontEndAddress(const QString& machine, CardFrontEndSettings* settings)
{
    const QString text = machine.trimmed();
    QString host = text;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = int(text.indexOf(QLatin1Char(']')));
        if (close < 0)
            return false;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        const int colon = int(text.indexOf(QLatin1Char(':')));
        host = text.left(colon);
        portText = text.mid(colon + 1);
    }
    if (host.isEmpty())
        return false;
    int port = settings->port;
    // portText stays null when no port was written, so the port already in settings is kept.
    if (!portText.isNull()) {
        bool ok = false;
        port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
    }
    // Nothing in settings changes until both host and port are valid.
    settings->host = host;
    settings->port = port;
    return true;
}

CardFrontEndClient::CardFrontEndClient(CardFrontEndSettings settings) : settings_(std::move(settings)) {}

CardFrontEndResult CardFrontEndClient::queryCard(const QVariantList& request)
{
    return call("QueryCard", request, Expect::Answer);
}

CardFrontEndResult CardFrontEndClient::payByCard(const QVariantList& request, const QString& paymentId,
                                                 const QString& token)
{
    return call("PayByCard", request, Expect::Nothing,
                {{QStringLiteral("paymentId"), paymentId}, {QStringLiteral("token"), token}});
}

CardFrontEndResult CardFrontEndClient::paymentStatus(const QString& paymentId)
{
    return call("PaymentStatus", {paymentId}, Expect::State);
}

CardFrontEndResult CardFrontEndClient::reverseCharge(const QString& paymentId)
{
    return call("ReverseCharge", {paymentId}, Expect::Nothing);
}

CardFrontEndResult CardFrontEndClient::refundCharge(const QVariantList& request)
{
    return call("RefundCharge", request, Expect::Nothing);
}

CardFrontEndResult CardFrontEndClient::journalForDay(const QString& day)
{
    // The server answers in pages: a full one names the id to go on after.
    CardFrontEndResult all = call("JournalForDay", {day}, Expect::Entries);
    while (all.ok() && !all.next.isNull()) {
        const qlonglong after = all.next.toLongLong();
        CardFrontEndResult page = call("JournalForDay", {day, after}, Expect::Entries);
        if (!page.ok())
            return page;
        // A next id that does not move beyond the previous one would loop forever, so the whole
        // call ends as a bad answer.
        if (!page.next.isNull() && page.next.toLongLong() <= after)
            return BadAnswer(QStringLiteral("卡前置机的流水分页不前进"));
        // Pages are appended in order; the last page has no next, which ends the loop.
        all.answer += page.answer;
        all.next = page.next;
    }
    return all;
}

CardFrontEndResult CardFrontEndClient::call(const char* method, const QVariantList& request, Expect expect,
                                            const QVariantMap& context)
{
    // With no host set, nothing is sent.
    if (settings_.host.trimmed().isEmpty())
        return Failure(CardFrontEndStatus::ConnectionFailed, QStringLiteral("未设置卡前置机"));
    // Each call takes the next id of this client (1, 2, 3 and so on), which lets ReadEnvelope
    // match the reply to its request.
    const long long id = nextId_++;
    nlohmann::json body = {
        {"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", VariantToJson(request)}};
    // The context (payment id and token for PayByCard) is sent beside params, not inside it.
    if (!context.isEmpty())
        body["context"] = VariantToJson(context);

    std::string reply;
    CardFrontEndResult failure;
    if (!Post(settings_, method, body.dump(), reply, failure))
        return failure;
    nlohmann::json answer;
    if (!ReadEnvelope(reply, id, answer, failure))
        return failure;
    const auto result = answer.find("result");

    CardFrontEndResult r;
    // ok false is a refusal, not an error: the refusal member is passed on as it came, null when
    // missing.
    if (!(*result)["ok"].get<bool>()) {
        r.status = CardFrontEndStatus::Refused;
        r.refusal = JsonToVariant(result->value("refusal", nlohmann::json()));
        qCInfo(lcFrontEnd) << method << "refused";
        return r;
    }
    // The members each kind of call expects are checked only once ok is true; Nothing needs none.
    if (expect == Expect::Answer) {
        const auto elements = result->find("answer");
        if (elements == result->end() || !elements->is_array())
            return BadAnswer(QStringLiteral("卡前置机的应答缺少卡信息"));
        r.answer = JsonToVariant(*elements).toList();
        r.token = TextMember(*result, "token");
    }
    if (expect == Expect::Entries) {
        const auto entries = result->find("entries");
        if (entries == result->end() || !entries->is_array())
            return BadAnswer(QStringLiteral("卡前置机的应答缺少流水"));
        r.answer = JsonToVariant(*entries).toList();
        // next is kept only when it is an integer; otherwise this is the last page.
        if (const auto next = result->find("next"); next != result->end() && next->is_number_integer())
            r.next = qlonglong(next->get<long long>());
    }
    if (expect == Expect::State) {
        r.state = TextMember(*result, "state");
        // A state outside the three known values is treated like a missing one.
        if (r.state != QLatin1String("done") && r.state != QLatin1String("reversed") &&
            r.state != QLatin1String("none"))
            return BadAnswer(QStringLiteral("卡前置机的应答缺少支付状态"));
    }
    r.status = CardFrontEndStatus::Ok;
    qCInfo(lcFrontEnd) << method << "done";
    return r;
}

} // namespace qiantai

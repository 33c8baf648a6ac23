/*
 * Serves JSON-RPC over HTTP or HTTPS with libmicrohttpd: listen() binds the socket, bind() starts
 * the daemon, and run() blocks until stop(). The daemon's threads call Callbacks. notified()
 * records each connection in connections_ under mutex_, request() gathers the body, finds the
 * calling till and passes the body to HandleJsonRpc, and completed() frees the per-request state.
 * run() wakes at least once a second to shut down connections whose head or request is late, and
 * makeRoom() evicts the oldest connection still without a head when too many are open. busy_
 * counts requests being answered, so run() can let them finish before stopping.
 */
#include "cardserver.h"

#include "cardservice.h"
#include "tillcertificate.h"

#include "base/logcategories.h"

#include <QDebug>
#include <QFile>

#include <microhttpd.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qiantai::cardd {

namespace {

// TLS 1.2 and 1.3 only, authenticated encryption with forward secrecy, in
// the server's order.
const char* const TlsPriorities =
    "SECURE:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:"
    "+CHACHA20-POLY1305:-MAC-ALL:+AEAD:-RSA:-DHE-DSS:%SERVER_PRECEDENCE";

// What the daemon keeps per request: the body read so far.
struct Request {
    // Bytes appended as they arrive, never more than limits_.bodyBytes in all.
    std::string body;
    bool replied = false; // a response is queued: the rest is not read
    bool busy = false;    // counted in CardServer::busy_
};

// Reads the whole file; the error names only the path.
bool ReadFile(const std::string& path, std::string* text, std::string* error)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    *text = f.readAll().toStdString();
    return true;
}

// Queues `status` with `body` and an optional extra header. Returns MHD_NO when no response can be
// made, and the daemon then drops the connection.
MHD_Result Reply(MHD_Connection* connection, unsigned status, const std::string& body,
                 const char* header = nullptr, const char* value = nullptr)
{
    // MHD_RESPMEM_MUST_COPY lets `body` go out of scope as soon as this returns.
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    if (!body.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
    // One request per connection: a till opens one per call.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    if (header)
        MHD_add_response_header(response, header, value);
    // The queued response keeps its own reference, so destroying it here does not cancel it.
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

// The length a request declares; -1 when it declares none.
long long DeclaredLength(MHD_Connection* connection)
{
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!length)
        return -1;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(length, &end, 10);
    // A value that is not a number counts as 2^62 bytes, above any body limit, so the request is
    // refused. Larger values are capped at 2^62.
    return end != length && n < (1ULL << 62) ? (long long)n : (1LL << 62);
}

std::string ClientAddress(MHD_Connection* connection)
{
    // The numeric text of the peer's address, with the sockaddr length chosen by address family;
    // empty when the daemon gives no address.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char host[NI_MAXHOST] = "";
    if (info && info->client_addr)
        getnameinfo(info->client_addr,
                    info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in),
                    host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    return host;
}

// Sends the daemon's messages to the card server's log category, cut to 511 characters.
void LogDaemon(void*, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    qCWarning(lcCardServer).noquote() << QString::fromLocal8Bit(text).trimmed();
}

} // namespace

// Static entry points handed to the daemon, each given the CardServer as `self`. They are declared
// as a member so they can reach its private state.
struct CardServer::Callbacks {
    // Called first with the head (*context null), then once per piece of body, then a last time
    // with *uploadSize zero, when the answer is made. Only a POST to /rpc or / gets past the head.
    static MHD_Result request(void* self, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* upload, std::size_t* uploadSize, void** context)
    {
        auto& server = *static_cast<CardServer*>(self);
        auto* r = static_cast<Request*>(*context);
        if (!r) {
            // The head is in; the body (if any) follows in later calls.
            r = new Request;
            *context = r;
            // Marks the head as in: headSeconds no longer applies to the connection, and
            // makeRoom() no longer chooses it.
            server.headIn(connection);
            if (std::strcmp(url, "/rpc") != 0 && std::strcmp(url, "/") != 0)
                return replyEarly(connection, *r, MHD_HTTP_NOT_FOUND);
            if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0) {
                r->replied = true;
                return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, {}, MHD_HTTP_HEADER_ALLOW, "POST");
            }
            // Refused on the declared length before any body is read. A body sent without
            // Content-Length is still counted below.
            if (DeclaredLength(connection) > (long long)server.limits_.bodyBytes)
                return replyEarly(connection, *r, MHD_HTTP_CONTENT_TOO_LARGE);
            return MHD_YES;
        }
        // Setting *uploadSize to zero tells the daemon every byte was taken. Once a reply is
        // queued, further bytes are dropped.
        if (*uploadSize > 0) {
            const std::size_t size = *uploadSize;
            *uploadSize = 0;
            if (r->replied)
                return MHD_YES;
            // Counted as it comes, whatever the transfer encoding. The
            // daemon cannot answer in the middle of a body: the connection
            // is closed instead.
            if (r->body.size() + size > server.limits_.bodyBytes) {
                qCWarning(lcCardServer) << "closing a connection whose request body is over"
                                        << server.limits_.bodyBytes << "bytes";
                return replyEarly(connection, *r, MHD_HTTP_CONTENT_TOO_LARGE);
            }
            r->body.append(upload, size);
            return MHD_YES;
        }
        // On the last call, a request already answered early needs nothing more.
        if (r->replied)
            return MHD_YES;
        r->replied = true;
        {
            // answering keeps closeLateConnections() and makeRoom() from shutting this connection
            // down. busy_ lets run() wait for this answer before stopping.
            const std::lock_guard<std::mutex> lock(server.mutex_);
            const auto c = server.connections_.find(connection);
            if (c != server.connections_.end())
                c->second.answering = true;
            r->busy = true;
            ++server.busy_;
        }
        unsigned status = 0;
        // An empty till refuses the call with the status tillOf() chose: 401 carries a Bearer
        // challenge.
        const std::string till = server.tillOf(connection, &status);
        if (till.empty())
            return status == MHD_HTTP_UNAUTHORIZED
                       ? Reply(connection, status, {}, MHD_HTTP_HEADER_WWW_AUTHENTICATE, "Bearer")
                       : Reply(connection, status, {});
        // When HandleJsonRpc gives no reply, the answer is 204 No Content.
        const auto reply = HandleJsonRpc(r->body, server.methods_, till);
        return reply ? Reply(connection, MHD_HTTP_OK, *reply) : Reply(connection, MHD_HTTP_NO_CONTENT, {});
    }

    // Answers before the body is read; a daemon that cannot answer then
    // closes the connection.
    static MHD_Result replyEarly(MHD_Connection* connection, Request& r, unsigned status)
    {
        r.replied = true;
        return Reply(connection, status, {});
    }

    // Called when the daemon finishes a request, answered or not. Clearing *context ensures the
    // Request is freed only once.
    static void completed(void* self, MHD_Connection*, void** context, MHD_RequestTerminationCode)
    {
        auto& server = *static_cast<CardServer*>(self);
        auto* r = static_cast<Request*>(*context);
        *context = nullptr;
        if (!r)
            return;
        // Only a request counted in busy_ is taken off it; the notify wakes run() while it waits
        // for requests to finish.
        if (r->busy) {
            const std::lock_guard<std::mutex> lock(server.mutex_);
            --server.busy_;
            server.changed_.notify_all();
        }
        delete r;
    }

    // Keeps connections_ in step with the daemon's connections. The socket is -1 when the daemon
    // gives none, and both closers then skip that connection.
    static void notified(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode event)
    {
        auto& server = *static_cast<CardServer*>(self);
        const std::lock_guard<std::mutex> lock(server.mutex_);
        if (event == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            server.connections_[connection] = {info ? info->connect_fd : -1,
                                               std::chrono::steady_clock::now()};
            // Called with mutex_ held, as makeRoom() expects.
            server.makeRoom();
        } else {
            // Before the daemon closes the socket.
            server.connections_.erase(connection);
        }
        server.changed_.notify_all();
    }
};

CardServer::CardServer(RpcMethods methods, ServerLimits limits)
    : methods_(std::move(methods)), limits_(limits)
{
}

// stop() alone does not stop the daemon; if run() has not done so, the daemon is stopped here.
CardServer::~CardServer()
{
    stop();
    if (daemon_)
        MHD_stop_daemon(daemon_);
}

// Binds and listens, with a backlog of 64, on the first address getaddrinfo() returns for
// `address` and `port`. Port 0 lets the system choose; port_ then holds the port actually bound,
// read back through getsockname().
bool CardServer::listen(const std::string& address, int port, std::string* error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string where = address + ":" + std::to_string(port);
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        *error = "cannot bind " + where + ": unknown address";
        return false;
    }
    // SOCK_CLOEXEC keeps the socket out of child processes.
    listenSocket_ = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    const int yes = 1;
    // Each step runs only when the step before it succeeded.
    const bool bound =
        listenSocket_ >= 0 && setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
        ::bind(listenSocket_, found->ai_addr, found->ai_addrlen) == 0 && ::listen(listenSocket_, 64) == 0;
    freeaddrinfo(found);
    if (!bound) {
        *error = "cannot bind " + where + ": " + std::strerror(errno);
        if (listenSocket_ >= 0)
            ::close(listenSocket_);
        listenSocket_ = -1;
        return false;
    }
    sockaddr_storage bound_address{};
    socklen_t length = sizeof bound_address;
    getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&bound_address), &length);
    port_ =
        ntohs(bound_address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound_address)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound_address)->sin_port);

    return true;
}

// Starts the daemon on the socket from listen(), calling listen() first when no socket is held.
// HTTPS is on when either TLS file is named, and then both files must be readable. A client CA
// file makes the server ask each client for a certificate, and it needs HTTPS.
bool CardServer::bind(const std::string& address, int port, const ServerTls& tls, std::string* error)
{
    if (listenSocket_ < 0 && !listen(address, port, error))
        return false;
    // poll(), not epoll: quiescing an epoll daemon races its own threads over the
    // listening socket and aborts the process.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ITC;
    const bool https = !tls.certificateFile.empty() || !tls.keyFile.empty();
    if (https) {
        if (!ReadFile(tls.certificateFile, &tlsCertificate_, error) ||
            !ReadFile(tls.keyFile, &tlsKey_, error))
            return false;
        flags |= MHD_USE_TLS;
    }
    if (!tls.clientCaFile.empty()) {
        if (!https) {
            *error = "client certificates need HTTPS (--tls-cert and --tls-key)";
            return false;
        }
        if (!ReadFile(tls.clientCaFile, &tlsClientCa_, error))
            return false;
        // tillOf() then takes the till from the client certificate.
        clientCertificates_ = true;
    }

    // The PEM texts stay in members, and the daemon is given pointers into them. A value of zero
    // for threads or connections is raised to one.
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, (intptr_t)&LogDaemon, nullptr},
        {MHD_OPTION_LISTEN_SOCKET, listenSocket_, nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, (intptr_t)std::max(1u, limits_.threads), nullptr},
        // Room above the limit for makeRoom() to see the newcomer.
        {MHD_OPTION_CONNECTION_LIMIT, (intptr_t)(2 * std::max(1u, limits_.connections)), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, (intptr_t)limits_.connectionsPerClient, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, (intptr_t)limits_.idleSeconds, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, (intptr_t)limits_.connectionMemory, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, (intptr_t)&Callbacks::completed, this},
        {MHD_OPTION_NOTIFY_CONNECTION, (intptr_t)&Callbacks::notified, this},
    };
    if (https) {
        options.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(TlsPriorities)});
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(tlsCertificate_.c_str())});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(tlsKey_.c_str())});
    }
    if (clientCertificates_)
        options.push_back({MHD_OPTION_HTTPS_MEM_TRUST, 0, const_cast<char*>(tlsClientCa_.c_str())});
    options.push_back({MHD_OPTION_END, 0, nullptr});

    // Port 0 and no accept-policy callback: the socket comes from the options, and every
    // connection is accepted.
    daemon_ = MHD_start_daemon(flags | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, &Callbacks::request, this,
                               MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    // On failure the listening socket is closed, so a later bind() listens again.
    if (!daemon_) {
        *error = https ? "cannot start HTTPS: check the TLS certificate and key (PEM, key not encrypted)"
                       : "cannot start the HTTP server";
        ::close(listenSocket_);
        listenSocket_ = -1;
        return false;
    }
    return true;
}

// Blocks the calling thread until stop(). After that the daemon takes no new connections, and
// requests under way get up to requestSeconds to finish before the daemon is stopped.
void CardServer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopRequested_) {
        // Woken by a connection change or a finished request, or after one second at most, so late
        // connections are checked at least that often.
        changed_.wait_for(lock, std::chrono::seconds(1));
        closeLateConnections();
    }
    // Without a started daemon there is nothing to wait for.
    if (!daemon_)
        return;
    // No new connections; the requests under way are answered first.
    lock.unlock();
    // The daemon's callbacks lock mutex_, so mutex_ is not held while calling into the daemon.
    // Quiescing returns the listening socket, which is closed here after the daemon stops.
    const MHD_socket listening = MHD_quiesce_daemon(daemon_);
    lock.lock();
    // Waits until busy_ reaches zero, or gives up after requestSeconds.
    changed_.wait_for(lock, std::chrono::seconds(limits_.requestSeconds), [this] { return busy_ == 0; });
    lock.unlock();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
}

// Only sets the flag and wakes run(). It may be called from any thread, and more than once.
void CardServer::stop()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
    changed_.notify_all();
}

// Counts the connections the daemon has reported as started and not yet closed.
int CardServer::openConnections() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return int(connections_.size());
}

// Runs with mutex_ held. A connection is shut down when it has been open longer than
// requestSeconds, or longer than headSeconds without its head. For example, with 30 and 10, a
// connection open 12 s without a head is closed, while one whose head is in stays until 30 s.
// Connections being answered are left alone.
void CardServer::closeLateConnections()
{
    const auto now = std::chrono::steady_clock::now();
    const auto late = now - std::chrono::seconds(limits_.requestSeconds);
    const auto headLate = now - std::chrono::seconds(limits_.headSeconds);
    for (auto& [connection, c] : connections_) {
        if (c.answering || c.socket < 0 || (c.opened > late && (c.headIn || c.opened > headLate)))
            continue;
        // The daemon sees the end of the stream and closes it; the socket
        // stays open until then, so it is still this connection's.
        qCWarning(lcCardServer) << "closing a connection whose request" << (c.headIn ? "" : "head")
                                << "took longer than"
                                << (c.headIn ? limits_.requestSeconds : limits_.headSeconds) << "s";
        ::shutdown(c.socket, SHUT_RDWR);
        // Marked so that it is not shut down or counted again.
        c.answering = true;
    }
}

void CardServer::headIn(MHD_Connection* connection)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto c = connections_.find(connection);
    if (c != connections_.end())
        c->second.headIn = true;
}

// Runs with mutex_ held, just after a connection is added. Only connections not being answered are
// counted. When they exceed limits_.connections, the oldest one still waiting for its head is shut
// down; when every counted connection has its head in, none is closed.
void CardServer::makeRoom()
{
    std::size_t open = 0;
    Connection* oldest = nullptr;
    for (auto& [connection, c] : connections_) {
        // Closing, or being answered.
        if (c.answering)
            continue; // closing, or being answered
        ++open;
        if (!c.headIn && c.socket >= 0 && (!oldest || c.opened < oldest->opened))
            oldest = &c;
    }
    if (open <= limits_.connections || !oldest)
        return;
    ::shutdown(oldest->socket, SHUT_RDWR);
    oldest->answering = true;
    // Logs the first eviction and every hundredth after it: the 1st, 101st, 201st and so on.
    if (++evicted_ % 100 == 1)
        qCWarning(lcCardServer) << "connections full: closed the oldest whose request head was not in ("
                                << evicted_ << "so far)";
}

// The name of the calling till, or empty with *status set to the HTTP status to refuse with.
// Client certificates are checked before keys; with neither, the client's address is the till.
std::string CardServer::tillOf(MHD_Connection* connection, unsigned* status) const
{
    if (clientCertificates_) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_GNUTLS_SESSION);
        // 403 applies when the certificate yields no till.
        const std::string till = info ? CertificateTill(info->tls_session) : std::string();
        *status = MHD_HTTP_FORBIDDEN;
        return till;
    }
    if (!tillKeys_.empty()) {
        const char* authorization =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
        const std::string bearer = "Bearer ";
        *status = MHD_HTTP_UNAUTHORIZED;
        // The text after "Bearer " is looked up in tillKeys_. A missing header or another scheme
        // gives an empty till and 401.
        return authorization && std::strncmp(authorization, bearer.c_str(), bearer.size()) == 0
                   ? tillKeys_.tillOf(authorization + bearer.size())
                   : std::string();
    }
    return ClientAddress(connection);
}

// Maps each method name to a CardService member. `service` is captured by reference, so it must
// outlive the returned methods.
RpcMethods CardMethods(CardService& service)
{
    // Every method runs only as a single call with an id: those that check
    // passwords or move money, and those whose answers are large or write.
    const bool single = true;
    // Wraps a member function pointer as an RpcMethod that calls it on `service`.
    const auto method =
        [&service](nlohmann::json (CardService::*f)(const nlohmann::json&, const CallContext&)) {
            return RpcMethod([&service, f](const nlohmann::json& params,
                                           const CallContext& call) { return (service.*f)(params, call); },
                             single);
        };
    return {
        {"QueryCard", method(&CardService::queryCard)},
        {"PayByCard", method(&CardService::payByCard)},
        {"PaymentStatus", method(&CardService::paymentStatus)},
        {"ReverseCharge", method(&CardService::reverseCharge)},
        {"RefundCharge", method(&CardService::refundCharge)},
        {"JournalForDay", method(&CardService::journalForDay)},
    };
}

} // namespace qiantai::cardd

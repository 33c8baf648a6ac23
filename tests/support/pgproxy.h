// A TCP proxy on loopback in front of a PostgreSQL server's unix socket,
// which cuts connections where a test says: before a statement reaches
// the server, or after it did with its answer dropped. It reads the
// frontend protocol's message boundaries only (statements are simple
// queries 'Q' and executions of prepared statements 'B'). Also a listener
// that accepts connections and never answers.
#pragma once

#include "loopbackreceiver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qiantai::test {

// Accepts (the kernel completes the handshake) and never says a word.
class SilentListener {
public:
    SilentListener() { fd_ = ListenOnLoopback(16, &port_); }
    ~SilentListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    bool valid() const { return fd_ >= 0; }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

class PgProxy {
public:
    explicit PgProxy(std::string serverSocket) : target_(std::move(serverSocket))
    {
        listen_ = ListenOnLoopback(16, &port_);
        if (listen_ >= 0)
            thread_ = std::thread([this] { loop(); });
    }
    ~PgProxy()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (Link& l : links_)
            closeLink(l);
        if (listen_ >= 0)
            ::close(listen_);
    }
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    bool valid() const { return listen_ >= 0; }
    quint16 port() const { return port_; }
    // Statements that went through so far.
    int statements() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return statements_;
    }

    // The `n`th statement from now (1: the next) cuts its connection: not
    // passed on (`delivered` false), or passed on and its answer dropped.
    // 0 cuts none.
    void cutAtStatement(int n, bool delivered)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cutAt_ = n > 0 ? statements_ + n : 0;
        deliverCut_ = delivered;
    }
    // The next COMMIT reaches the server; its answer never comes back.
    // With `thenRefuse`, connections made after it are closed at once
    // until refuseConnections(false).
    void dropCommitAnswer(bool thenRefuse = false)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropCommit_ = true;
        refuseAfterCommit_ = thenRefuse;
    }
    void refuseConnections(bool refuse) { refuse_ = refuse; }
    // No cut pending any more (one that happened counts).
    bool cutDone() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return cutAt_ == 0 && !dropCommit_;
    }

private:
    struct Link {
        int client = -1, server = -1;
        std::string pending; // from the client, not yet a whole message
        bool startup = true;
        bool doomed = false; // answer to drop, then close
        std::chrono::steady_clock::time_point doomedAt;
    };

    static void closeLink(Link& l)
    {
        if (l.client >= 0)
            ::close(l.client);
        if (l.server >= 0)
            ::close(l.server);
        l.client = l.server = -1;
    }

    static bool sendAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= std::size_t(n);
        }
        return true;
    }

    static std::uint32_t readLength(const std::string& s, std::size_t at)
    {
        std::uint32_t v = 0;
        std::memcpy(&v, s.data() + at, 4);
        return ntohl(v);
    }

    void accept()
    {
        const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            return;
        if (refuse_) {
            ::close(c);
            return;
        }
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, target_.c_str(), sizeof a.sun_path - 1);
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(c);
            if (s >= 0)
                ::close(s);
            return;
        }
        Link l;
        l.client = c;
        l.server = s;
        links_.push_back(std::move(l));
    }

    // Passes whole client messages on; false when the link is to close now.
    bool fromClient(Link& l)
    {
        for (;;) {
            std::size_t size = 0;
            char type = 0;
            if (l.startup) {
                if (l.pending.size() < 8)
                    return true;
                size = readLength(l.pending, 0);
                const std::uint32_t code = readLength(l.pending, 4);
                if (code != 80877103 && code != 80877104) // not an encryption request
                    l.startup = false;
            } else {
                if (l.pending.size() < 5)
                    return true;
                type = l.pending[0];
                size = 1 + readLength(l.pending, 1);
            }
            if (l.pending.size() < size)
                return true;
            const std::string message = l.pending.substr(0, size);
            l.pending.erase(0, size);
            bool cut = false, deliver = true;
            if (type == 'Q' || type == 'B') {
                std::lock_guard<std::mutex> lock(mutex_);
                ++statements_;
                if (cutAt_ != 0 && statements_ == cutAt_) {
                    cut = true;
                    deliver = deliverCut_;
                    cutAt_ = 0;
                } else if (dropCommit_ && type == 'Q' && message.compare(5, 6, "COMMIT") == 0) {
                    cut = true;
                    dropCommit_ = false;
                    if (refuseAfterCommit_)
                        refuse_ = true;
                }
            }
            if (cut && !deliver)
                return false;
            if (!sendAll(l.server, message.data(), message.size()))
                return false;
            if (cut) {
                l.doomed = true;
                l.doomedAt = std::chrono::steady_clock::now();
                return true;
            }
        }
    }

    void loop()
    {
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (const Link& l : links_) {
                fds.push_back({l.client, POLLIN, 0});
                fds.push_back({l.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 20) < 0)
                continue;
            if (fds[0].revents & POLLIN)
                accept();
            char buf[65536];
            for (std::size_t i = 0; i < links_.size() && 1 + 2 * i < fds.size(); ++i) {
                Link& l = links_[i];
                bool open = true;
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(l.client, buf, sizeof buf, 0);
                    if (n <= 0) {
                        open = false;
                    } else {
                        l.pending.append(buf, std::size_t(n));
                        open = fromClient(l);
                    }
                }
                if (open && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::recv(l.server, buf, sizeof buf, 0);
                    if (n <= 0 || l.doomed) // the answer of a doomed statement is dropped
                        open = false;
                    else
                        open = sendAll(l.client, buf, std::size_t(n));
                }
                if (open && l.doomed &&
                    std::chrono::steady_clock::now() - l.doomedAt > std::chrono::seconds(2))
                    open = false;
                if (!open)
                    closeLink(l);
            }
            std::vector<Link> kept;
            for (Link& l : links_)
                if (l.client >= 0)
                    kept.push_back(std::move(l));
            links_ = std::move(kept);
        }
    }

    std::string target_;
    int listen_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<Link> links_; // the proxy thread's own
    mutable std::mutex mutex_;
    int statements_ = 0;
    int cutAt_ = 0;
    bool deliverCut_ = false;
    bool dropCommit_ = false;
    bool refuseAfterCommit_ = false;
    std::atomic<bool> refuse_{false};
};

} // namespace qiantai::test

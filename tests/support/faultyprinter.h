// A network receipt printer on 127.0.0.1 that answers real-time status
// (DLE EOT n: ready) and fails on its first connection after a number of
// receipt bytes: it closes the connection, stops reading, or stops
// answering status. Later connections are served whole, so a reprint can be
// seen reaching a healthy printer.
#pragma once

#include "loopbackreceiver.h"

#include <QByteArray>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qiantai::test {

class FaultyPrinter {
public:
    enum class Fault { CloseConnection, StopReading, StopAnsweringStatus };

    FaultyPrinter(Fault fault, int afterBytes) : fault_(fault), after_(afterBytes)
    {
        listener_ = ListenOnLoopback(4, &port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~FaultyPrinter()
    {
        stop_ = true;
        thread_.join();
        for (Connection& c : open_)
            ::close(c.fd);
        ::close(listener_);
    }
    FaultyPrinter(const FaultyPrinter&) = delete;
    FaultyPrinter& operator=(const FaultyPrinter&) = delete;

    quint16 port() const { return port_; }
    // The receipt bytes (status requests taken out) each connection brought.
    std::vector<QByteArray> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // How many status requests were answered.
    int statusAnswers() const { return answers_; }
    // A printer that stopped reading is switched off and on: its connection
    // closes.
    void restart() { restart_ = true; }

private:
    struct Connection {
        int fd = -1;
        std::size_t index = 0; // into received_
        bool faulty = false;
        bool failed = false; // the fault has struck
        QByteArray pending;  // a status request still incomplete
    };

    void serve()
    {
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Connection& c : open_)
                fds.push_back({c.fd, short(c.failed && fault_ == Fault::StopReading ? 0 : POLLIN), 0});
            if (::poll(fds.data(), fds.size(), 20) < 0)
                continue;
            if (fds[0].revents & POLLIN)
                accept();
            for (std::size_t i = 0; i < open_.size() && i + 1 < fds.size(); ++i) {
                Connection& c = open_[i];
                const bool reading = !(c.failed && fault_ == Fault::StopReading);
                if (reading && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) && !read(c))
                    close(c);
            }
            if (restart_.exchange(false))
                for (Connection& c : open_)
                    if (c.failed)
                        close(c);
            std::vector<Connection> kept;
            for (const Connection& c : open_)
                if (c.fd >= 0)
                    kept.push_back(c);
            open_ = std::move(kept);
        }
    }

    void accept()
    {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        Connection c;
        c.fd = fd;
        c.faulty = connections_++ == 0;
        std::lock_guard<std::mutex> lock(mutex_);
        c.index = received_.size();
        received_.emplace_back();
        open_.push_back(c);
    }

    static void close(Connection& c)
    {
        ::close(c.fd);
        c.fd = -1;
    }

    // False when the connection is to close.
    bool read(Connection& c)
    {
        char buffer[4096];
        std::size_t room = sizeof buffer;
        if (c.faulty && !c.failed && fault_ != Fault::StopAnsweringStatus) {
            // Reads no further than where the fault strikes.
            std::lock_guard<std::mutex> lock(mutex_);
            room = std::clamp<std::size_t>(std::size_t(after_) - std::size_t(received_[c.index].size()), 1,
                                           room);
        }
        const ssize_t n = ::recv(c.fd, buffer, room, 0);
        if (n <= 0)
            return false;
        QByteArray in = c.pending + QByteArray(buffer, int(n));
        c.pending.clear();
        QByteArray receipt;
        int requests = 0;
        for (int i = 0; i < in.size();) {
            if (in[i] == '\x10' && (i + 1 >= in.size() || in[i + 1] == '\x04')) {
                if (i + 2 >= in.size()) {
                    c.pending = in.mid(i);
                    break;
                }
                ++requests;
                i += 3;
                continue;
            }
            receipt += in[i++];
        }
        std::size_t total = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            QByteArray& kept = received_[c.index];
            if (c.faulty && fault_ == Fault::CloseConnection)
                receipt.truncate(std::max(0, after_ - int(kept.size())));
            kept += receipt;
            total = std::size_t(kept.size());
        }
        if (c.faulty && total >= std::size_t(after_))
            c.failed = true;
        if (c.failed && fault_ == Fault::CloseConnection)
            return false;
        if (!(c.failed && fault_ == Fault::StopAnsweringStatus)) {
            const char ready = 0x12;
            for (int r = 0; r < requests; ++r)
                if (::send(c.fd, &ready, 1, MSG_NOSIGNAL) == 1)
                    ++answers_;
        }
        return true;
    }

    const Fault fault_;
    const int after_;
    int listener_ = -1;
    quint16 port_ = 0;
    int connections_ = 0;
    std::vector<Connection> open_; // the serving thread's own
    mutable std::mutex mutex_;
    std::vector<QByteArray> received_;
    std::atomic<int> answers_{0};
    std::atomic<bool> restart_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace qiantai::test

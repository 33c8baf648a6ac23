// Keeps a till's standby store up to date while the store can be reached:
// a thread of its own, with its own connections to the store and the
// standby, refreshes at start and then every interval, so the sales screen
// never waits for it.
#pragma once

#include "forwarder.h"
#include "hostclock.h"
#include "standbycopy.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qiantai::host {

class StandbyRefresher {
public:
    struct Settings {
        QString storeLocation;
        QString standbyPath;
        QString till;
        LeaseSizes leases;
        std::chrono::milliseconds interval{std::chrono::minutes(5)};
        // While paused (the till sells offline): between two attempts to
        // forward the outbox.
        std::chrono::milliseconds retry{std::chrono::seconds(5)};
    };
    struct Outcome {
        int refreshes = 0; // refreshes ended, successful or not
        bool ok = false;   // the last one
        QString message;   // why the last one failed
        StandbyCopyStats stats;
        double seconds = 0;
        int forwardPasses = 0;     // attempts to forward the outbox
        bool forwardedAll = false; // the last attempt left nothing waiting
        QString forwardMessage;    // why it stopped
        ForwardSummary forwarded;  // totals since the start
    };

    StandbyRefresher(Settings settings, std::shared_ptr<const HostClock> clock);
    // Before each refresh, and every `retry` while paused, the thread also
    // forwards the standby's outbox to the store when it holds the
    // standby's forwarder lock.
    //
    // Cancels a refresh under way (the standby keeps its earlier copy) and
    // waits for the thread.
    ~StandbyRefresher();
    StandbyRefresher(const StandbyRefresher&) = delete;
    StandbyRefresher& operator=(const StandbyRefresher&) = delete;

    // Paused, a refresh under way is cancelled (checked between pages, so
    // the standby's write lock is free soon) and none starts until resumed.
    void pause(bool paused);
    bool paused() const { return paused_; }

    Outcome last() const;
    // Waits until `count` refreshes have ended, at most `timeout`.
    bool waitForRefreshes(int count, std::chrono::milliseconds timeout) const;

private:
    void run();
    bool refresh(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby, QString* error);
    bool open(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby, QString* error);
    void forward(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby, ForwarderLock& lock);

    const Settings settings_;
    const std::shared_ptr<const HostClock> clock_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> cancel_{false}; // stopping or paused
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Outcome outcome_;
    std::thread thread_;
};

} // namespace qiantai::host

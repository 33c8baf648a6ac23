// Keeps a till's standby store up to date while the store can be reached:
// a thread of its own, with its own connections to the store and the
// standby, refreshes at start and then every interval, so the sales screen
// never waits for it.
#pragma once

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
    };
    struct Outcome {
        int refreshes = 0; // refreshes ended, successful or not
        bool ok = false;   // the last one
        QString message;   // why the last one failed
        StandbyCopyStats stats;
        double seconds = 0;
    };

    StandbyRefresher(Settings settings, std::shared_ptr<const HostClock> clock);
    // Cancels a refresh under way (the standby keeps its earlier copy) and
    // waits for the thread.
    ~StandbyRefresher();
    StandbyRefresher(const StandbyRefresher&) = delete;
    StandbyRefresher& operator=(const StandbyRefresher&) = delete;

    Outcome last() const;
    // Waits until `count` refreshes have ended, at most `timeout`.
    bool waitForRefreshes(int count, std::chrono::milliseconds timeout) const;

private:
    void run();
    bool refresh(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby, QString* error);

    const Settings settings_;
    const std::shared_ptr<const HostClock> clock_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Outcome outcome_;
    std::thread thread_;
};

} // namespace qiantai::host

/*
 * Keeps the standby refreshed on a thread of its own. The thread, started in the constructor,
 * loops: it forwards the outbox, then either waits up to `retry` while paused or refreshes and
 * records the result. After a refresh it waits up to `interval`, or less if stopped or paused. The
 * destructor and pause() change the flags under mutex_ and notify changed_. cancel_ is handed to
 * the copy, which stops between pages when it is set. outcome_ is written under mutex_ and read
 * through last() and waitForRefreshes().
 */
#include "standbyrefresher.h"

#include "standbystore.h"

#include "base/logcategories.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace qiantai::host {

// thread_ is declared last, so it is initialised last. Every member run() uses exists before the
// thread starts.
StandbyRefresher::StandbyRefresher(Settings settings, std::shared_ptr<const HostClock> clock)
    : settings_(std::move(settings)), clock_(std::move(clock)), thread_([this] { run(); })
{
}

StandbyRefresher::~StandbyRefresher()
{
    {
        // Set under the mutex so a waiting thread cannot miss the change between testing its
        // predicate and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        cancel_ = true;
    }
    changed_.notify_all();
    // Waits for the current forward or refresh to return. A refresh stops at its next page check
    // because cancel_ is set.
    thread_.join();
}

void StandbyRefresher::pause(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = paused;
        // Resuming clears cancel_ again, unless the refresher is stopping.
        cancel_ = paused || stopping_;
    }
    changed_.notify_all();
}

StandbyRefresher::Outcome StandbyRefresher::last() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}

bool StandbyRefresher::waitForRefreshes(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns false if the timeout passes first. Failed refreshes count toward `count` too.
    return changed_.wait_for(lock, timeout, [&] { return outcome_.refreshes >= count; });
}

bool StandbyRefresher::open(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby,
                            QString* error)
{
    // Connections of this thread, opened when first needed and kept.
    if (!standby)
        standby = OpenStandby(settings_.standbyPath, clock_.get(), error);
    // The standby is opened first. If the store then fails to open, the standby stays open and is
    // reused on the next call.
    if (!standby)
        return false;
    if (!store)
        store = Database::open(settings_.storeLocation, DatabaseKind::Store, clock_.get(), error);
    return store != nullptr;
}

void StandbyRefresher::forward(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby,
                               ForwarderLock& lock)
{
    QString error;
    ForwardSummary summary;
    bool all = false;
    if (!lock.acquire())
        error = QStringLiteral("另一个程序正在上传这个备用数据库的离线销售");
    else if (open(store, standby, &error))
        all = ForwardOutbox(*store, *standby, settings_.till, &summary, &error);
    // A ForwardOutbox failure that leaves `error` empty is not logged. The summary's counts are
    // still added below, even when not everything was forwarded.
    if (!all && !error.isEmpty())
        qCWarning(lcHostStore).noquote() << "offline sales not forwarded:" << error;
    std::lock_guard<std::mutex> guard(mutex_);
    ++outcome_.forwardPasses;
    outcome_.forwardedAll = all;
    outcome_.forwardMessage = all ? QString() : error;
    outcome_.forwarded.stored += summary.stored;
    outcome_.forwarded.conflicts += summary.conflicts;
    changed_.notify_all();
}

bool StandbyRefresher::refresh(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby,
                               QString* error)
{
    if (!open(store, standby, error))
        return false;
    StandbyCopyStats stats;
    // A 14-digit stamp taken from the host clock. It is stored in the standby as the time of the
    // copy.
    const QString stamp = clock_->now().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!RefreshStandby(*store, *standby, settings_.till, settings_.leases, stamp, &cancel_, &stats, error))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a successful refresh replaces the stats, so a failed one leaves the last successful
    // copy's figures.
    outcome_.stats = stats;
    return true;
}

void StandbyRefresher::run()
{
    std::unique_ptr<Database> store, standby;
    ForwarderLock forwarderLock(settings_.standbyPath);
    while (!stopping_) {
        forward(store, standby, forwarderLock);
        // While paused, the loop only forwards: it waits up to `retry` or until resumed or
        // stopped, then goes round again.
        if (paused_) {
            std::unique_lock<std::mutex> wait(mutex_);
            changed_.wait_for(wait, settings_.retry, [this] { return stopping_ || !paused_; });
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool ok = refresh(store, standby, &error);
        const double seconds = timer.elapsed() / 1000.0;
        if (ok)
            qCInfo(lcHostStore).noquote() << "standby refreshed in" << seconds << "s";
        else if (!cancel_)
            qCWarning(lcHostStore).noquote() << "standby not refreshed:" << error;
        std::unique_lock<std::mutex> lock(mutex_);
        ++outcome_.refreshes;
        outcome_.ok = ok;
        outcome_.message = ok ? QString() : error;
        outcome_.seconds = seconds;
        changed_.notify_all();
        // Wakes early on stop or pause, but not on resume.
        changed_.wait_for(lock, settings_.interval, [this] { return stopping_ || paused_; });
    }
    // Closed in the thread that opened them.
    store.reset();
    standby.reset();
}

} // namespace qiantai::host

#include "standbyrefresher.h"

#include "standbystore.h"

#include "base/logcategories.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace qiantai::host {

StandbyRefresher::StandbyRefresher(Settings settings, std::shared_ptr<const HostClock> clock)
    : settings_(std::move(settings)), clock_(std::move(clock)), thread_([this] { run(); })
{
}

StandbyRefresher::~StandbyRefresher()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

StandbyRefresher::Outcome StandbyRefresher::last() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}

bool StandbyRefresher::waitForRefreshes(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return outcome_.refreshes >= count; });
}

bool StandbyRefresher::refresh(std::unique_ptr<Database>& store, std::unique_ptr<Database>& standby,
                               QString* error)
{
    // Connections of this thread, opened when first needed and kept.
    if (!store)
        store = Database::open(settings_.storeLocation, DatabaseKind::Store, clock_.get(), error);
    if (!store)
        return false;
    if (!standby)
        standby = OpenStandby(settings_.standbyPath, clock_.get(), error);
    if (!standby)
        return false;
    StandbyCopyStats stats;
    const QString stamp = clock_->now().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!RefreshStandby(*store, *standby, settings_.till, settings_.leases, stamp, &stopping_, &stats, error))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_.stats = stats;
    return true;
}

void StandbyRefresher::run()
{
    std::unique_ptr<Database> store, standby;
    while (!stopping_) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool ok = refresh(store, standby, &error);
        const double seconds = timer.elapsed() / 1000.0;
        if (ok)
            qCInfo(lcHostStore).noquote() << "standby refreshed in" << seconds << "s";
        else if (!stopping_)
            qCWarning(lcHostStore).noquote() << "standby not refreshed:" << error;
        std::unique_lock<std::mutex> lock(mutex_);
        ++outcome_.refreshes;
        outcome_.ok = ok;
        outcome_.message = ok ? QString() : error;
        outcome_.seconds = seconds;
        changed_.notify_all();
        changed_.wait_for(lock, settings_.interval, [this] { return stopping_.load(); });
    }
    // Closed in the thread that opened them.
    store.reset();
    standby.reset();
}

} // namespace qiantai::host

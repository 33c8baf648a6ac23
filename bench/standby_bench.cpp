// The standby store's refresh against a demo store with
// QIANTAI_BENCH_PRODUCTS generated products (default 50000), on SQLite and
// on a private PostgreSQL server:
//   StandbyRefresh/<backend>  one refresh in the refresher's thread (copy
//                             and leases), replacing the copy of the
//                             iteration before (refresh_s, rows); meanwhile
//                             the main thread's event loop runs a 1 ms timer
//                             that looks up a random product through the
//                             host each tick, as the sales screen would:
//                             max_pause_ms is the longest gap between two
//                             ticks, lookup_p99_ms the lookups' 99th
//                             percentile
#include "benchstore.h"
#include "benchtiming.h"

#include "qiantai/dispids.h"
#include "store/demodata.h"
#include "store/standbyrefresher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <random>

using namespace qiantai;
using namespace qiantai::bench;

namespace {

void StandbyRefresh(benchmark::State& state, BenchStore* store)
{
    QTemporaryDir dir;
    host::StandbyRefresher::Settings settings;
    settings.storeLocation = store->location();
    settings.standbyPath = dir.filePath(QStringLiteral("standby.db"));
    settings.till = QStringLiteral("bench");
    settings.interval = std::chrono::hours(1);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, std::max(0, store->products() - 1));
    std::vector<double> refresh, lookups;
    double maxPause = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        host::StandbyRefresher refresher(settings, std::make_shared<host::SystemHostClock>());
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        auto last = Clock::now();
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            maxPause = std::max(maxPause, MsSince(last));
            const auto lookup = Clock::now();
            QVariantList args{host::DemoGeneratedProduct(pick(random)).code, QVariant(), QVariant()};
            store->host().invoke(dispid::LookupProduct, args);
            lookups.push_back(MsSince(lookup));
            if (refresher.last().refreshes > 0)
                loop.quit();
            last = Clock::now();
        });
        tick.start();
        loop.exec();
        const host::StandbyRefresher::Outcome outcome = refresher.last();
        const double took = MsSince(start);
        state.SetIterationTime(took / 1000);
        if (!outcome.ok) {
            Skip(state, ("refresh failed: " + outcome.message).toStdString());
            break;
        }
        refresh.push_back(outcome.seconds);
        rows = outcome.stats.rows;
    }
    state.counters["refresh_s"] = SpreadOf(refresh).median;
    state.counters["rows"] = double(rows);
    state.counters["max_pause_ms"] = maxPause;
    state.counters["lookup_p99_ms"] = SpreadOf(lookups).p99;
}

std::unique_ptr<BenchStore> Open(bool postgres, int products)
{
    QString error;
    std::unique_ptr<BenchStore> s =
        postgres ? BenchStore::OpenPostgres(products, &error) : BenchStore::OpenSqlite(products, &error);
    if (!s) {
        std::fprintf(stderr, "%s store: %s\n", postgres ? "postgresql" : "sqlite", qPrintable(error));
        return nullptr;
    }
    std::printf("%s: %s\n", qPrintable(s->describe()), s->generationSeconds() >= 0 ? "created" : "reused");
    std::fflush(stdout);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int products = BenchProductCount(50000);
    std::unique_ptr<BenchStore> stores[] = {Open(false, products), Open(true, products)};
    for (auto& s : stores) {
        if (!s)
            continue;
        const std::string backend = s.get() == stores[0].get() ? "sqlite" : "postgresql";
        benchmark::RegisterBenchmark(("StandbyRefresh/" + backend).c_str(), StandbyRefresh, s.get())
            ->UseManualTime()
            ->Iterations(2)
            ->Unit(benchmark::kSecond);
    }
    if (!stores[0])
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

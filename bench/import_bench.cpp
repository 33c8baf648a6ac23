// Loading a store's products from CSV: QIANTAI_BENCH_PRODUCTS generated
// products (default 50000) imported with qiantai-host's import into an empty
// store, on SQLite and on a private PostgreSQL server (unix socket);
// rows_per_s says how many rows a second the import stored, seconds the
// whole load.
#include "benchstore.h"
#include "pgserver.h"

#include "store/demodata.h"
#include "store/tableio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qiantai;

namespace {

QByteArray ProductsCsv(int count)
{
    // The header names tbSpda columns in the order each line's fields follow; lines end in CRLF.
    QByteArray csv = "f_Spbm,f_Sphh,f_Spmc,f_Sptm,f_Jldw,f_Zhjj,f_Xsdj,f_Zdsj,f_Xxsl\r\n";
    // An estimate of the bytes per line, to avoid repeated growth of the array.
    csv.reserve(count * 72);
    for (int i = 0; i < count; ++i) {
        const host::GeneratedProduct g = host::DemoGeneratedProduct(i);
        // Prices follow i modulo 900, so row 905 gets 105, 155 and 125; the name embeds i, and the
        // last column is always 17.
        csv += QStringLiteral("%1,%2,通用商品%3,%4,台,%5,%6,%7,17\r\n")
                   .arg(g.code, g.itemNumber)
                   .arg(i)
                   .arg(g.barCode)
                   .arg(100 + i % 900)
                   .arg(150 + i % 900)
                   .arg(120 + i % 900)
                   .toUtf8();
    }
    return csv;
}

void ImportProducts(benchmark::State& state, bool postgres)
{
    const int count = bench::BenchProductCount(50000);
    const QByteArray csv = ProductsCsv(count);
    // Each iteration gets a fresh empty store, so the timed import only inserts and never updates.
    for (auto _ : state) {
        QTemporaryDir dir;
        QString store, centre, error;
        if (postgres) {
            host::test::PgServer* pg = host::test::PgServer::instance();
            if (!pg) {
                state.SkipWithError("no PostgreSQL server binaries");
                return;
            }
            store = pg->createDatabase();
        } else {
            store = dir.filePath(QStringLiteral("store.db"));
        }
        host::StoreHost* host =
            host::StoreHost::create(store, centre, nullptr, &error, host::OpenMode::Migrate);
        if (!host) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        QElapsedTimer took;
        // Only ImportTable is timed; creating and migrating the store happen before the clock
        // starts.
        took.start();
        const Result<int> loaded = host::ImportTable(host->context(), QStringLiteral("tbSpda"), csv);
        const double seconds = double(took.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        host->release();
        // A loaded count other than the CSV's row count also fails the run.
        if (!loaded || loaded.value() != count) {
            state.SkipWithError(loaded ? "rows missing" : loaded.error().toStdString().c_str());
            return;
        }
        state.counters["rows"] = count;
        state.counters["seconds"] = seconds;
        state.counters["rows_per_s"] = count / seconds;
    }
}

} // namespace

// One iteration per backend, timed manually through SetIterationTime and reported in seconds.
BENCHMARK_CAPTURE(ImportProducts, Sqlite, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ImportProducts, Postgres, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

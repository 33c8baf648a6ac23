/*
 * Builds the demo stores the benchmarks run on. create opens a StoreHost in migrate mode and fills
 * it with CreateDemoStore at minimal hash cost, timing the generation; OpenSqlite and OpenPostgres
 * choose where the store lives and call it. With QIANTAI_BENCH_DIR set, the SQLite files are
 * generated under .part names, closed and renamed, then reopened. A later run with the same
 * product count opens those files again and leaves generationSeconds at -1.
 */
#include "benchstore.h"

#include "pgserver.h"

#include "store/demodata.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace qiantai::bench {

int BenchProductCount(int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QIANTAI_BENCH_PRODUCTS", &ok);
    // A missing, unparsable or negative value falls back: "abc" or "-5" gives `fallback`, while 0
    // is accepted.
    return ok && n >= 0 ? n : fallback;
}

BenchStore::~BenchStore()
{
    // Released rather than deleted; the pointer is null after a failed create.
    if (host_)
        host_->release();
}

QString BenchStore::describe() const
{
    return QStringLiteral("%1, %2 generated products").arg(backend_).arg(products_);
}

bool BenchStore::create(const QString& store, const QString& centre, QString* error)
{
    host_ = host::StoreHost::create(store, centre, nullptr, error, host::OpenMode::Migrate);
    if (!host_)
        return false;
    location_ = store;
    host::DemoOptions options;
    options.generatedProducts = products_;
    // Minimal cost keeps password hashing of the demo employees to a small share of the timed
    // generation.
    options.hashCost = host::HashCost::Minimal;
    QElapsedTimer took;
    took.start();
    if (!host::CreateDemoStore(host_->context(), options, error))
        return false;
    generationSeconds_ = double(took.nsecsElapsed()) / 1e9;
    return true;
}

std::unique_ptr<BenchStore> BenchStore::OpenSqlite(int products, QString* error)
{
    std::unique_ptr<BenchStore> s(new BenchStore);
    s->backend_ = QStringLiteral("sqlite");
    s->products_ = products;
    const QString kept = qEnvironmentVariable("QIANTAI_BENCH_DIR");
    if (kept.isEmpty()) {
        // The QTemporaryDir is made with the object; when it is invalid, no folder could be
        // created.
        if (!s->dir_.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return nullptr;
        }
        if (!s->create(s->dir_.filePath(QStringLiteral("store.db")),
                       s->dir_.filePath(QStringLiteral("centre.db")), error))
            return nullptr;
        return s;
    }
    const QDir dir(kept);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create ") + kept;
        return nullptr;
    }
    // The file names carry the product count, so each size is generated once and kept on its own.
    const QString store = dir.filePath(QStringLiteral("store-%1.db").arg(products));
    const QString centre = dir.filePath(QStringLiteral("store-%1-centre.db").arg(products));
    if (!QFile::exists(store)) {
        // Made under other names and renamed when complete: an interrupted
        // run leaves nothing that looks finished.
        const QString partStore = store + QStringLiteral(".part"),
                      partCentre = centre + QStringLiteral(".part");
        // Removes the leftovers of an interrupted run, SQLite's -wal and -shm side files included.
        for (const QString& f : {partStore, partCentre})
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(f + suffix);
        if (!s->create(partStore, partCentre, error))
            return nullptr;
        const double seconds = s->generationSeconds_;
        // The host is closed before the rename so that the database files are no longer held open.
        s->host_->release();
        s->host_ = nullptr;
        // Centre first, store last: the store file's existence is the test for a finished
        // generation.
        if (!QFile::rename(partCentre, centre) || !QFile::rename(partStore, store)) {
            *error = QStringLiteral("cannot rename the generated store in ") + kept;
            return nullptr;
        }
        // Reports this run's generation time; a reused store keeps the initial -1.
        s->generationSeconds_ = seconds;
    }
    s->host_ = host::StoreHost::create(store, centre, nullptr, error);
    if (!s->host_)
        return nullptr;
    s->location_ = store;
    return s;
}

std::unique_ptr<BenchStore> BenchStore::OpenPostgres(int products, QString* error)
{
    host::test::PgServer* server = host::test::PgServer::instance();
    if (!server) {
        *error = QStringLiteral("no PostgreSQL server binaries");
        return nullptr;
    }
    std::unique_ptr<BenchStore> s(new BenchStore);
    s->backend_ = QStringLiteral("postgresql");
    s->products_ = products;
    // Two fresh databases, the first for the store and the second for its centre.
    if (!s->create(server->createDatabase(), server->createDatabase(), error))
        return nullptr;
    return s;
}

} // namespace qiantai::bench

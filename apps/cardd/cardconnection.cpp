/*
 * Keeps one open Database per thread and location in a thread_local map, so a Connection is a
 * light handle onto the calling thread's cached database. The constructor finds or opens that
 * database. A failure in begin(), commit() or Rows::exec() sets broken_, and the destructor then
 * drops the cached database so the next Connection opens a new one. Rows runs one statement on a
 * Connection and walks its result rows.
 */
#include "cardconnection.h"

#include "cardclock.h"

#include "store/database.h"

#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <memory>

namespace qiantai::cardd {

namespace {

// This thread's connections, by the key of their location.
std::map<QString, std::unique_ptr<host::Database>>& ThreadConnections()
{
    // thread_local: a database is never shared across threads, and each thread's map is destroyed
    // when that thread ends.
    thread_local std::map<QString, std::unique_ptr<host::Database>> connections;
    return connections;
}

QString Key(const StoreLocation& location)
{
    // The wait is part of the key, so the same URL with another waitMs gets its own connection.
    return LocationUrl(location) + QLatin1Char('|') + QString::number(location.waitMs);
}

// How long a statement may wait for a lock or run, set on every connection.
QStringList Waits(const StoreLocation& location, bool sqlite)
{
    // A wait of zero or below becomes 1 ms. SQLite gets a busy timeout; PostgreSQL gets a lock
    // timeout and a statement timeout of the same length.
    const int waitMs = qMax(1, location.waitMs);
    if (sqlite)
        return {QStringLiteral("PRAGMA busy_timeout = %1").arg(waitMs)};
    return {QStringLiteral("SET lock_timeout = %1").arg(waitMs),
            QStringLiteral("SET statement_timeout = %1").arg(waitMs)};
}

} // namespace

QString LocationUrl(const StoreLocation& location)
{
    // Any driver other than QPSQL is taken as SQLite, with the database as its file name.
    if (location.driver != QLatin1String("QPSQL"))
        return QStringLiteral("sqlite:") + location.database;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setPath(QLatin1Char('/') + location.database);
    QUrlQuery query;
    // A socket folder is no URL host: it goes in the query, as does the rest.
    url.setHost(location.host.isEmpty() || location.host.startsWith(QLatin1Char('/'))
                    ? QStringLiteral("localhost")
                    : location.host);
    // For a host starting with '/', the URL host is localhost and the folder goes in a host query
    // item.
    if (location.host.startsWith(QLatin1Char('/')))
        query.addQueryItem(QStringLiteral("host"), location.host);
    // A port of 0 or below and an empty user are left out of the URL.
    if (location.port > 0)
        url.setPort(location.port);
    if (!location.user.isEmpty())
        url.setUserName(location.user);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

Connection::Connection(const StoreLocation& location) : key_(Key(location))
{
    auto& connections = ThreadConnections();
    auto found = connections.find(key_);
    // Opened only when this thread has none for the key. A failed open is not cached, so ok() is
    // false and the next Connection tries again.
    if (found == connections.end()) {
        QString error;
        // The card server owns its database: it creates and upgrades it.
        host::Database::OpenOptions options;
        options.mode = host::OpenMode::Migrate;
        options.password = location.password;
        options.setup = Waits(location, location.driver != QLatin1String("QPSQL"));
        std::unique_ptr<host::Database> db = host::Database::open(
            LocationUrl(location), host::DatabaseKind::Cards, &CardClock(), &error, options);
        if (!db) {
            error_ = error;
            return;
        }
        found = connections.emplace(key_, std::move(db)).first;
    }
    // db_ points into the map, which owns the database.
    db_ = found->second.get();
}

Connection::~Connection()
{
    // A connection that failed is dropped from the map, which destroys the database.
    if (broken_)
        ThreadConnections().erase(key_);
}

bool Connection::sqlite() const
{
    return db_->backend() == host::SqlBackend::Sqlite;
}

void Connection::failed(const QString& error)
{
    error_ = error;
    broken_ = true;
}

bool Connection::begin()
{
    QString error;
    if (db_->begin(&error))
        return true;
    failed(error);
    return false;
}

bool Connection::commit()
{
    QString error;
    if (db_->commit(&error))
        return true;
    failed(error);
    // On failure the connection is marked broken and what is left of the transaction is rolled
    // back.
    db_->rollback();
    return false;
}

void Connection::rollback()
{
    // Does not mark the connection broken.
    db_->rollback();
}

void Connection::forget(const StoreLocation& location)
{
    // Drops this thread's cached database for the location, if it has one.
    ThreadConnections().erase(Key(location));
}

// Resets the rows, cursor and count first, so one Rows can run statements one after another.
bool Rows::exec(const QString& sql, const QVariantList& values, QString* error)
{
    rows_ = DataPacket();
    row_ = -1;
    affected_ = 0;
    // Only text that begins exactly with "SELECT", in capitals, is read for rows; anything else
    // goes through execCount() for the number of changed rows.
    const bool read = sql.startsWith(QLatin1String("SELECT"));
    const bool done =
        read ? c_.db().query(sql, values, &rows_, error) : c_.db().execCount(sql, values, &affected_, error);
    // Any failure marks the connection broken.
    if (!done)
        c_.failed(*error);
    return done;
}

} // namespace qiantai::cardd

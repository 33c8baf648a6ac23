// The card store's connections: one kept per thread and database, through
// the programs' one database layer (prepared statements kept, the schema
// from the db/cards migration files), and the rows of one statement.
#pragma once

#include "cardstore.h"

#include "qiantai/datapacket.h"

#include <QString>
#include <QVariantList>

namespace qiantai::host {
class Database;
}

namespace qiantai::cardd {

// The URL the database layer opens for `location`; the password goes
// beside it, never in a URL.
QString LocationUrl(const StoreLocation& location);

// The calling thread's connection to `location`, opened (and migrated) on
// first use and kept; a call that fails drops it, so that the next call
// opens a new one.
class Connection {
public:
    explicit Connection(const StoreLocation& location);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return db_ != nullptr; }
    const QString& error() const { return error_; }
    bool sqlite() const;
    host::Database& db() { return *db_; }

    // A write transaction: on SQLite the write lock is taken at once so that
    // two charges queue instead of failing on the upgrade.
    bool begin();
    bool commit();
    void rollback();
    // The text of the last failure.
    const QString& lastError() const { return error_; }
    // A failure: the connection is not kept past this call.
    void failed(const QString& error);

    // Closes the calling thread's connection to `location`, if it has one.
    static void forget(const StoreLocation& location);

private:
    QString key_;
    host::Database* db_ = nullptr;
    bool broken_ = false;
    QString error_;
};

// The outcome of one statement on a connection: the rows of a SELECT, or
// the number of rows another statement changed.
class Rows {
public:
    explicit Rows(Connection& c) : c_(c) {}
    // Runs `sql` with `values` for '?'; false with the reason in *error.
    bool exec(const QString& sql, const QVariantList& values, QString* error);
    bool next() { return ++row_ < rows_.rowCount(); }
    QVariant value(int column) const { return rows_.value(row_, column); }
    int numRowsAffected() const { return affected_; }
    void finish() {}

private:
    Connection& c_;
    DataPacket rows_;
    int row_ = -1;
    int affected_ = 0;
};

inline bool Exec(Rows& q, const QString& sql, const QVariantList& values, QString* error)
{
    return q.exec(sql, values, error);
}

} // namespace qiantai::cardd

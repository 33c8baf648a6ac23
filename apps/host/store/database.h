// One connection to a store or distribution-centre database: SQLite file or
// PostgreSQL server, opened by path or postgresql:// URL.
#pragma once

#include "hostclock.h"
#include "sqldialect.h"

#include "qiantai/datapacket.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <unordered_map>

namespace qiantai::host {

enum class DatabaseKind { Store, Centre, Cards };

// What opening may do to the schema. Tills and the reading commands use an
// existing database whose schema is current and change no structure; the
// owner's "migrate" (and the demo's set-up) creates a missing SQLite file
// and the schema, and applies the migrations not yet applied.
enum class OpenMode { Existing, Migrate };

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens `location` (a file path, "sqlite:PATH" or a postgresql:// URL)
    // and sets up the connection (SQLite: WAL, synchronous=FULL, foreign
    // keys, busy timeout, the host's SQL functions). `Existing` refuses a
    // missing SQLite file and a schema behind this program's, naming the
    // command that fixes it; `Migrate` creates a missing SQLite file
    // (readable by its owner only) and applies the migrations of `kind`.
    // Null with `error` set on failure.
    static std::unique_ptr<Database> open(const QString& location, DatabaseKind kind, const HostClock* clock,
                                          QString* error, OpenMode mode = OpenMode::Existing);

    // What a program that owns its database adds: the password a PostgreSQL
    // server asks for (read from a file of the program's, never from a URL)
    // and statements that set up each connection, run again whenever a
    // broken connection is opened anew.
    struct OpenOptions {
        OpenMode mode = OpenMode::Existing;
        QString password;
        QStringList setup;
    };
    static std::unique_ptr<Database> open(const QString& location, DatabaseKind kind, const HostClock* clock,
                                          QString* error, const OpenOptions& options);

    SqlBackend backend() const { return backend_; }
    DatabaseKind kind() const { return kind_; }
    const HostClock& clock() const { return *clock_; }
    QSqlDatabase& connection() { return db_; }

    // Native statements with bound values ('?' placeholders).
    bool exec(const QString& sql, const QVariantList& binds, QString* error);
    // The same, giving the number of rows changed.
    bool execCount(const QString& sql, const QVariantList& binds, int* affected, QString* error);
    bool query(const QString& sql, const QVariantList& binds, DataPacket* out, QString* error);
    // First column of the first row; `found` says whether there was a row.
    bool scalar(const QString& sql, const QVariantList& binds, QVariant* value, bool* found, QString* error);
    // One more than the number `sql` selects (a MAX over the rows numbered
    // so far; none: 1), for numbering a till's rows.
    bool nextNumber(const QString& sql, const QVariantList& binds, int* next, QString* error);

    // Statements in the module's dialect, rewritten for this backend.
    bool execDialect(const QString& sql, QString* error);
    bool queryDialect(const QString& sql, DataPacket* out, QString* error);

    // Write transaction (SQLite takes the write lock at once).
    bool begin(QString* error);
    bool commit(QString* error);
    void rollback();

    // A connection to a server can break (restart, network). A statement
    // that finds it broken marks it lost; the next statement opens it
    // again first. A read outside a transaction is repeated at once on a
    // new connection; anything else fails, and its caller repeats a write
    // transaction whole from its start or settles its outcome.
    bool connectionLost() const { return lost_; }
    // Counts the breaks seen: a caller compares it before and after a call.
    int connectionBreaks() const { return breaks_; }
    // The last COMMIT was sent and its answer lost: it may or may not have
    // taken effect. Cleared by begin().
    bool commitOutcomeUnknown() const { return commitUnknown_; }
    // Opens the connection again with the same location, a few attempts
    // within the reconnect time; drops the prepared statements and the
    // months known to exist. False with `error` (the driver's text) when
    // the server cannot be reached.
    bool reconnect(QString* error);
    // How long reconnect() keeps trying, for every connection of the
    // process (about ten seconds unless a test shortens it).
    static void setReconnectTime(int milliseconds);

    // Creates the monthly tables of `yyyymm` when they are missing.
    bool ensureMonth(const QString& yyyymm, QString* error);
    bool tableExists(const QString& name);

    // Runs a script of statements (no rewriting) in one transaction.
    bool runScript(const QString& script, QString* error);

    // Fault injection for tests: the hook runs before every statement of
    // every connection of the process; false fails that statement with
    // `error`. None is set unless a test sets one.
    using StatementHook = std::function<bool(Database& db, const QString& sql, QString* error)>;
    static void setStatementHook(StatementHook hook);

private:
    Database() = default;
    // Runs `sql`: with binds through a statement prepared once per text and
    // kept (a server parses it once, not per call), otherwise directly.
    // The query stays usable until the next run; finish() it when done.
    QSqlQuery* run(const QString& sql, const QVariantList& binds, QString* error);
    QSqlQuery* runOnce(const QString& sql, const QVariantList& binds, QString* error);
    // Sets up a newly opened connection (pragmas, functions, session
    // settings).
    bool prepareConnection(QString* error);
    // Logs the driver's text, tells the caller why, and notes a broken
    // connection.
    void failed(const QString& sql, const QSqlError& e, QString* error);
    bool migrate(QString* error);
    // Months made before their tables carried the sales screen's unique
    // index get it.
    bool addMonthIndexes(QString* error);
    // Whether every migration of this program has been applied.
    bool schemaCurrent(const QString& location, QString* error);

    struct QStringHash {
        std::size_t operator()(const QString& s) const { return qHash(s); }
    };
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>, QStringHash> statements_;
    std::unique_ptr<QSqlQuery> direct_;
    QSet<QString> months_; // monthly tables known to exist
    QString name_;
    QStringList setup_; // the owner's own statements for each new connection
    QSqlDatabase db_;
    SqlBackend backend_ = SqlBackend::Sqlite;
    DatabaseKind kind_ = DatabaseKind::Store;
    const HostClock* clock_ = nullptr;
    bool inTransaction_ = false;
    bool lost_ = false;
    bool commitUnknown_ = false;
    int breaks_ = 0;
    QElapsedTimer failedReconnect_; // since the last reconnect that gave up
    QString lastReconnectError_;
};

// A cashier-readable text for a failed statement; never without a reason.
QString DescribeSqlError(const QSqlError& e);
// Whether a PostgreSQL error says the connection itself is gone (server
// restarted or shut down, network broken), not that the statement failed.
bool IsConnectionBroken(const QSqlError& e);
// The cashier's text when a database cannot be reached.
QString UnreachableMessage(DatabaseKind kind, const QString& reason);

// Reads the schema file `path` below the db folder (e.g. "store/month.sql").
QString SchemaText(const QString& path);

// Ends a write transaction that was not committed.
class TransactionGuard {
public:
    explicit TransactionGuard(Database& db) : db_(db) {}
    ~TransactionGuard()
    {
        if (!done_)
            db_.rollback();
    }
    bool commit(QString* error)
    {
        done_ = db_.commit(error);
        return done_;
    }

private:
    Database& db_;
    bool done_ = false;
};

} // namespace qiantai::host

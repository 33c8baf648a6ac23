/*
 * Wraps one Qt SQL connection, to a SQLite file or a PostgreSQL server, behind statement calls
 * that report a readable error text. Opening builds the connection, runs its session set-up, and
 * then either applies the migrations or checks that all of them are recorded. Every statement
 * passes through run, runOnce and failed. runOnce applies the test hook and executes the
 * statement, either directly or through a prepared statement cached per text. failed logs the
 * error and, on PostgreSQL, marks the connection lost when the error shows it broke. run then
 * reconnects and repeats only reads outside a transaction; lost_, inTransaction_, commitUnknown_
 * and the caches tie these steps together, and reconnect clears them.
 */
#include "database.h"

#include "databaseurl.h"
#include "sqlitefunctions.h"

#include "base/logcategories.h"

#include <QAtomicInt>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qiantai::host {
namespace {

// Statements kept prepared per connection.
constexpr std::size_t MaxPreparedStatements = 256;

// Each connection needs a distinct name, because QSqlDatabase registers connections by name; the
// atomic counter keeps names distinct even when several threads open at once.
QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("qiantai-host-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Any type not listed, such as strings, byte arrays and times of day, becomes Text.
FieldType TypeOf(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    default:
        return FieldType::Text;
    }
}

// SQLite has no date-time type: the host's GetDate() gives this text, which
// comes back as a date-time like on a server.
const QRegularExpression& DateTimeText()
{
    // Anchored at both ends, so only a text of exactly this shape becomes a date-time; a date
    // alone or a time with fractions stays text.
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    return re;
}

QString KindFolder(DatabaseKind k)
{
    // Any kind other than Store or Centre maps to the cards folder.
    return k == DatabaseKind::Store    ? QStringLiteral("store")
           : k == DatabaseKind::Centre ? QStringLiteral("centre")
                                       : QStringLiteral("cards");
}

QString BackendFolder(SqlBackend b)
{
    return b == SqlBackend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

// Migration files of a database kind, in the order they apply: by number
// (a letter after it sorts after the plain number: 006_ before 006b_), the
// portable file before the backend's own of the same number.
QStringList MigrationFiles(DatabaseKind kind, SqlBackend backend)
{
    QStringList files;
    const QString base = QStringLiteral(":/db/") + KindFolder(kind);
    const QRegularExpression numbered(QStringLiteral("^\\d{3}[a-z]?_.*\\.sql$"));
    // The portable folder is scanned first, then the backend's own; entryList gives each folder's
    // files sorted by name, and files not named like 001_x.sql or 001a_x.sql are skipped.
    for (const QString& dir : {base, base + QLatin1Char('/') + BackendFolder(backend)})
        for (const QString& f : QDir(dir).entryList(QDir::Files, QDir::Name))
            if (numbered.match(f).hasMatch())
                files.append(QDir(dir).filePath(f).mid(5)); // without ":/db/"
    // Sorts by the text before the first underscore, so "006" comes before "006b". On a tie the
    // path with fewer slashes wins: store/006_a.sql (one slash) runs before store/sqlite/006_b.sql
    // (two). The stable sort keeps name order within one folder.
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const QString fa = a.section(QLatin1Char('/'), -1).section(QLatin1Char('_'), 0, 0),
                      fb = b.section(QLatin1Char('/'), -1).section(QLatin1Char('_'), 0, 0);
        if (fa != fb)
            return fa < fb;
        return a.count(QLatin1Char('/')) < b.count(QLatin1Char('/'));
    });
    return files;
}

QString PreviousMonth(const QString& yyyymm)
{
    // Month 01 wraps to 12 of the year before; the input is expected to have already passed
    // ensureMonth's format check.
    int y = yyyymm.left(4).toInt(), m = yyyymm.mid(4, 2).toInt() - 1;
    if (m == 0) {
        m = 12;
        --y;
    }
    return QStringLiteral("%1%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

// A SQLite file is created only by migrating, and then for its owner alone:
// it holds the employees' password hashes. SQLite gives its WAL and shared
// memory files the same permissions.
bool PrepareSqliteFile(const QString& path, OpenMode mode, QString* error)
{
    // An existing file is accepted in either mode; its permissions are left as they are.
    if (QFileInfo::exists(path))
        return true;
    if (mode == OpenMode::Existing) {
        *error = QStringLiteral("数据库文件不存在：") + QFileInfo(path).absoluteFilePath();
        return false;
    }
    // O_EXCL makes creation fail, rather than reuse the file, if it appeared since the check. Mode
    // 0600 is still narrowed by the umask. The descriptor is closed at once, and SQLite opens the
    // empty file later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("不能建立数据库文件%1：%2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    return true;
}

Database::StatementHook& Hook()
{
    // Empty by default, so runOnce runs statements without a hook until a test sets one.
    static Database::StatementHook hook;
    return hook;
}

QAtomicInt& ReconnectTime()
{
    static QAtomicInt ms(10000);
    return ms;
}

// Bounds for a server that does not answer or goes away: the connect
// time-out, TCP keepalives (a peer that vanished is noticed within
// seconds) and how long unacknowledged data may wait. Settings given in
// the location come later and win.
QString PostgresConnectOptions()
{
    return QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                          "keepalives_count=3;tcp_user_timeout=10000");
}

// The URL's own connection parameters, with the time-outs and keepalives
// above for those it does not name.
QString WithDefaultOptions(const QString& fromUrl)
{
    // Keeps the URL's settings and adds only the defaults it does not name. For example,
    // "connect_timeout=20" keeps 20 and gains the other five defaults.
    QStringList options = fromUrl.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList named;
    for (const QString& o : options)
        named.append(o.section(QLatin1Char('='), 0, 0).trimmed());
    for (const QString& d : PostgresConnectOptions().split(QLatin1Char(';'))) {
        if (!named.contains(d.section(QLatin1Char('='), 0, 0)))
            options.append(d);
    }
    return options.join(QLatin1Char(';'));
}

// Statements that may run again on a new connection when the old one broke
// under them: they change nothing, or nothing outside a transaction.
bool Repeatable(const QString& sql)
{
    // Only the first eight characters are examined, in upper case, so "select" counts; a statement
    // starting with WITH or any write is never repeated.
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("BEGIN")) ||
           head.startsWith(QLatin1String("SET "));
}

// The server's or the client library's own words, on one line.
QString DriverReason(const QSqlError& e)
{
    // Prefers the server's own text and falls back to the whole error text when the server gave
    // none.
    const QString database = e.databaseText().simplified();
    return database.isEmpty() ? e.text().simplified() : database;
}

QString FirstWord(const QString& sql)
{
    // The first space-separated word, at most 16 characters, so logs name the kind of statement
    // without its values.
    return sql.trimmed().section(QLatin1Char(' '), 0, 0).left(16).toUpper();
}

} // namespace

void Database::setStatementHook(StatementHook hook)
{
    Hook() = std::move(hook);
}

void Database::setReconnectTime(int milliseconds)
{
    ReconnectTime().storeRelaxed(milliseconds);
}

bool IsConnectionBroken(const QSqlError& e)
{
    // On PostgreSQL the native code is the SQLSTATE; when it is empty or unfamiliar, the error
    // text is searched for the phrases below.
    const QString state = e.nativeErrorCode();
    // Class 08 is the connection's; 57P01-57P03 a server shutting down or
    // not yet up.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return true;
    const QString lower = e.text().toLower();
    for (const char* sign :
         {"server closed the connection", "no connection to the server", "terminating connection",
          "could not receive data", "could not send data", "connection to server", "connection timed out",
          "ssl syscall", "broken pipe", "connection reset", "the database system is"})
        if (lower.contains(QLatin1String(sign)))
            return true;
    return false;
}

QString UnreachableMessage(DatabaseKind kind, const QString& reason)
{
    // Any kind other than Store gets the centre's wording, and an empty reason reads as the server
    // not answering.
    return (kind == DatabaseKind::Store ? QStringLiteral("连接不上门店数据库")
                                        : QStringLiteral("连接不上配送中心数据库")) +
           QStringLiteral("（") + (reason.isEmpty() ? QStringLiteral("服务器没有应答") : reason) +
           QStringLiteral("）。单据已保留，请检查网络和数据库服务器后按回车重试");
}

QString SchemaText(const QString& path)
{
    // An empty text means the resource was not found; migrate treats an empty script as a missing
    // file.
    QFile f(QStringLiteral(":/db/") + path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString DescribeSqlError(const QSqlError& e)
{
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("数据库没有给出原因（连接可能已断开）");
    const QString lower = text.toLower();
    // The checks run in this order and the first match wins, so a text mentioning both "busy" and
    // "connection" is reported as busy.
    if (lower.contains(QLatin1String("locked")) || lower.contains(QLatin1String("busy")))
        return QStringLiteral("数据库正忙（被其他收银台锁定），请稍后重试：") + text;
    if (lower.contains(QLatin1String("disk")) && lower.contains(QLatin1String("full")))
        return QStringLiteral("数据库所在磁盘已满，数据未保存：") + text;
    if (lower.contains(QLatin1String("no space")))
        return QStringLiteral("数据库所在磁盘已满，数据未保存：") + text;
    if (lower.contains(QLatin1String("connection")) || lower.contains(QLatin1String("server closed")) ||
        lower.contains(QLatin1String("terminat")))
        return QStringLiteral("与数据库的连接已断开：") + text;
    if (lower.contains(QLatin1String("readonly")) || lower.contains(QLatin1String("read-only")))
        return QStringLiteral("数据库只读，不能保存：") + text;
    return QStringLiteral("数据库执行出错：") + text;
}

Database::~Database()
{
    // The queries go first, then db_ is reset to a default handle, so nothing refers to the
    // connection when removeDatabase drops it by name.
    statements_.clear();
    direct_.reset();
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
}

std::unique_ptr<Database> Database::open(const QString& location, DatabaseKind kind, const HostClock* clock,
                                         QString* error, OpenMode mode)
{
    // Keeps the short form: only the mode is set, with no password and no extra set-up statements.
    OpenOptions options;
    options.mode = mode;
    return open(location, kind, clock, error, options);
}

std::unique_ptr<Database> Database::open(const QString& location, DatabaseKind kind, const HostClock* clock,
                                         QString* error, const OpenOptions& options)
{
    const OpenMode mode = options.mode;
    // Created with new because the constructor is private.
    std::unique_ptr<Database> d(new Database);
    d->setup_ = options.setup;
    d->name_ = NextConnectionName();
    d->kind_ = kind;
    d->clock_ = clock;
    if (IsPostgresUrl(location)) {
        const Result<PostgresLocation> pg = ReadPostgresUrl(location);
        if (!pg) {
            *error = pg.error();
            return nullptr;
        }
        d->backend_ = SqlBackend::Postgres;
        d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name_);
        // An empty host means localhost, and a port of zero or less leaves the driver's default
        // port.
        d->db_.setHostName(pg.value().host.isEmpty() ? QStringLiteral("localhost") : pg.value().host);
        if (pg.value().port > 0)
            d->db_.setPort(pg.value().port);
        d->db_.setDatabaseName(pg.value().database);
        d->db_.setUserName(pg.value().user);
        // The password comes only from the options; the URL is read for host, port, database, user
        // and options.
        d->db_.setPassword(options.password);
        d->db_.setConnectOptions(WithDefaultOptions(pg.value().connectOptions));
    } else {
        d->backend_ = SqlBackend::Sqlite;
        QString path = location;
        // A "sqlite:" prefix (seven characters) is dropped; any other location is taken as a plain
        // path.
        if (path.startsWith(QLatin1String("sqlite:")))
            path = path.mid(7);
        if (!PrepareSqliteFile(path, mode, error))
            return nullptr;
        d->db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name_);
        d->db_.setDatabaseName(path);
        // A locked database is waited on for up to 15000 ms before a statement fails as busy.
        d->db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    }
    // isValid is false when the driver plugin could not be loaded.
    if (!d->db_.isValid()) {
        *error = QStringLiteral("数据库驱动不可用：") + d->db_.lastError().text();
        return nullptr;
    }
    if (!d->db_.open()) {
        *error = QStringLiteral("打开数据库失败：") + d->db_.lastError().text();
        return nullptr;
    }
    if (!d->prepareConnection(error))
        return nullptr;
    // Migrate applies the missing migrations; Existing only checks that none is missing.
    if (mode == OpenMode::Migrate ? !d->migrate(error) : !d->schemaCurrent(location, error))
        return nullptr;
    return d;
}

bool Database::prepareConnection(QString* error)
{
    QStringList setup;
    if (backend_ == SqlBackend::Sqlite) {
        setup = {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
                 QStringLiteral("PRAGMA foreign_keys=ON")};
    } else {
        // No statement waits on the server for ever.
        setup = {QStringLiteral("SET client_min_messages TO WARNING"),
                 QStringLiteral("SET statement_timeout = 30000")};
    }
    // The owner's statements run after the built-in ones, so they can override those settings.
    setup += setup_;
    for (const QString& statement : setup) {
        // runOnce rather than run, because reconnect calls this function and run would try to
        // reconnect again.
        QSqlQuery* q = runOnce(statement, {}, error);
        if (!q)
            return false;
        q->finish();
    }
    return backend_ != SqlBackend::Sqlite || RegisterSqliteFunctions(db_, clock_, error);
}

bool Database::reconnect(QString* error)
{
    // What belonged to the old connection.
    statements_.clear();
    direct_.reset();
    months_.clear();
    inTransaction_ = false;
    QElapsedTimer elapsed;
    elapsed.start();
    int attempts = 0;
    // The pause doubles from 250 ms up to 2000 ms. If each open fails at once with the default
    // 10000 ms, attempts start at about 0, 250, 750, 1750, 3750, 5750, 7750 and 9750 ms, and the
    // eighth gives up because 9750 + 2000 passes 10000.
    int pause = 250;
    for (;;) {
        ++attempts;
        db_.close();
        // Cleared before each attempt, so a successful attempt leaves the connection usable; each
        // failure sets it again below.
        lost_ = false;
        QString why;
        if (db_.open()) {
            if (prepareConnection(&why)) {
                failedReconnect_.invalidate();
                qCInfo(lcHostStore).noquote() << "database connection opened again, attempt" << attempts;
                return true;
            }
        } else {
            why = DriverReason(db_.lastError());
        }
        lost_ = true;
        *error = why.isEmpty() ? QStringLiteral("服务器没有应答") : why;
        qCWarning(lcHostStore).noquote() << "reconnect attempt" << attempts << "failed:" << *error;
        if (elapsed.elapsed() + pause > ReconnectTime().loadRelaxed()) {
            // The reason and the moment are remembered, so run can fail quickly for the next
            // second instead of waiting again.
            lastReconnectError_ = *error;
            failedReconnect_.start();
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(pause));
        pause = std::min(pause * 2, 2000);
    }
}

QSqlQuery* Database::run(const QString& sql, const QVariantList& binds, QString* error)
{
    if (lost_) {
        // One wait for an unreachable server per call, not one per statement.
        QString why = lastReconnectError_;
        // Within 1000 ms of a reconnect that gave up, calls fail at once with the remembered
        // reason. After that, each call makes one full reconnect attempt.
        if ((failedReconnect_.isValid() && failedReconnect_.elapsed() < 1000) || !reconnect(&why)) {
            qCWarning(lcHostStore).noquote() << FirstWord(sql) << "not run, no connection:" << why;
            *error = UnreachableMessage(kind_, why);
            return nullptr;
        }
    }
    // Read before running, because failed() clears inTransaction_ when the connection breaks; this
    // copy tells whether the statement belonged to a transaction.
    const bool inTransaction = inTransaction_;
    QSqlQuery* q = runOnce(sql, binds, error);
    // Repeats only when the statement failed because the connection was lost, ran outside a
    // transaction and is a read, BEGIN or SET. SQLite never marks a connection lost, so its
    // statements are never repeated.
    if (q || !lost_ || inTransaction || !Repeatable(sql))
        return q;
    QString why;
    if (!reconnect(&why)) {
        *error = UnreachableMessage(kind_, why);
        return nullptr;
    }
    // One repeat at most; a second failure goes to the caller as it is.
    return runOnce(sql, binds, error);
}

QSqlQuery* Database::runOnce(const QString& sql, const QVariantList& binds, QString* error)
{
    // A hook that fails without a reason gets a generic text naming the statement.
    if (Hook() && !Hook()(*this, sql, error)) {
        if (error->isEmpty())
            *error = QStringLiteral("数据库执行出错：") + sql;
        return nullptr;
    }
    QSqlQuery* q = nullptr;
    if (binds.isEmpty()) {
        // Each unbound statement replaces the previous direct query, so a result read through it
        // must be finished before the next run.
        direct_ = std::make_unique<QSqlQuery>(db_);
        q = direct_.get();
        q->setForwardOnly(true);
        if (!q->exec(sql)) {
            failed(sql, q->lastError(), error);
            return nullptr;
        }
        return q;
    }
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        // The host's statements are a fixed set; texts built with other
        // values each time would only fill the cache.
        if (statements_.size() >= MaxPreparedStatements)
            statements_.clear();
        auto prepared = std::make_unique<QSqlQuery>(db_);
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql)) {
            failed(sql, prepared->lastError(), error);
            return nullptr;
        }
        it = statements_.emplace(sql, std::move(prepared)).first;
    }
    q = it->second.get();
    // An empty text from the module is a text, never NULL.
    for (const QVariant& v : binds)
        q->addBindValue(v.metaType().id() == QMetaType::QString && v.toString().isNull()
                            ? QVariant(QStringLiteral(""))
                            : v);
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        // The failed statement stays cached and is reused by the next call with the same text.
        q->finish();
        failed(sql, e, error);
        return nullptr;
    }
    return q;
}

void Database::failed(const QString& sql, const QSqlError& e, QString* error)
{
    // The SQLSTATE is appended in brackets when the driver gives one.
    qCWarning(lcHostStore).noquote() << FirstWord(sql) << "failed:" << e.text().simplified()
                                     << (e.nativeErrorCode().isEmpty()
                                             ? QString()
                                             : QStringLiteral("[%1]").arg(e.nativeErrorCode()));
    *error = DescribeSqlError(e);
    // Only PostgreSQL connection errors go further; any other error leaves the connection marked
    // usable.
    if (backend_ != SqlBackend::Postgres || !IsConnectionBroken(e))
        return;
    // The server ended any transaction of the old connection; a COMMIT
    // whose answer was lost may have taken effect.
    lost_ = true;
    // Counts every break; callers compare this before and after a call.
    ++breaks_;
    if (FirstWord(sql) == QLatin1String("COMMIT"))
        commitUnknown_ = true;
    inTransaction_ = false;
    *error = UnreachableMessage(kind_, DriverReason(e));
}

bool Database::exec(const QString& sql, const QVariantList& binds, QString* error)
{
    QSqlQuery* q = run(sql, binds, error);
    if (!q)
        return false;
    q->finish();
    return true;
}

bool Database::execCount(const QString& sql, const QVariantList& binds, int* affected, QString* error)
{
    QSqlQuery* q = run(sql, binds, error);
    if (!q)
        return false;
    *affected = q->numRowsAffected();
    q->finish();
    return true;
}

bool Database::query(const QString& sql, const QVariantList& binds, DataPacket* out, QString* error)
{
    QSqlQuery* found = run(sql, binds, error);
    if (!found)
        return false;
    QSqlQuery& q = *found;
    DataPacket p;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        p.addColumn(rec.fieldName(c), TypeOf(rec.field(c).metaType()));
    // Remembers which columns started as Text, since only those can turn into date-time columns
    // below.
    QList<bool> textColumn;
    for (const DataColumn& c : p.columns())
        textColumn.append(c.type == FieldType::Text);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c) {
            QVariant v = q.value(c);
            // On SQLite, a matching text becomes a QDateTime value here, but its column keeps the
            // Text type until the pass below.
            if (backend_ == SqlBackend::Sqlite && v.metaType().id() == QMetaType::QString &&
                DateTimeText().match(v.toString()).hasMatch())
                v = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            row.append(v);
        }
        p.appendRow(std::move(row));
    }
    // Errors while stepping through the rows show only in lastError after the loop.
    const QSqlError failed = q.lastError();
    q.finish();
    if (failed.isValid()) {
        *error = DescribeSqlError(failed);
        return false;
    }
    // A column whose values all came back as date-times is one.
    for (int c = 0; c < p.columnCount(); ++c) {
        // A column with no rows stays Text, since no value shows what it holds.
        if (!textColumn[c] || p.rowCount() == 0)
            continue;
        bool all = true;
        // A single value that is not a date-time, such as a NULL or a text that did not match,
        // keeps the whole column Text.
        for (int r = 0; r < p.rowCount() && all; ++r)
            all = p.value(r, c).metaType().id() == QMetaType::QDateTime;
        if (all) {
            // The packet is rebuilt because column types are fixed when the columns are added; the
            // rows are copied unchanged, and each column that qualifies rebuilds it once more.
            DataPacket typed;
            for (int k = 0; k < p.columnCount(); ++k)
                typed.addColumn(p.columns()[k].name, k == c ? FieldType::DateTime : p.columns()[k].type);
            for (int r = 0; r < p.rowCount(); ++r)
                typed.appendRow(p.row(r));
            p = typed;
        }
    }
    *out = std::move(p);
    return true;
}

bool Database::nextNumber(const QString& sql, const QVariantList& binds, int* next, QString* error)
{
    QVariant last;
    bool found = false;
    if (!scalar(sql, binds, &last, &found, error))
        return false;
    *next = last.toInt() + 1;
    return true;
}

bool Database::scalar(const QString& sql, const QVariantList& binds, QVariant* value, bool* found,
                      QString* error)
{
    QSqlQuery* q = run(sql, binds, error);
    if (!q)
        return false;
    *found = q->next();
    *value = *found ? q->value(0) : QVariant();
    const QSqlError failed = q->lastError();
    q->finish();
    if (failed.isValid()) {
        *error = DescribeSqlError(failed);
        return false;
    }
    return true;
}

bool Database::execDialect(const QString& sql, QString* error)
{
    return exec(RewriteSql(sql, backend_), {}, error);
}

bool Database::queryDialect(const QString& sql, DataPacket* out, QString* error)
{
    return query(RewriteSql(sql, backend_), {}, out, error);
}

bool Database::begin(QString* error)
{
    // Each begin clears the unknown-commit flag, and inTransaction_ is set only if BEGIN
    // succeeded. SQLite's IMMEDIATE takes the write lock now, waiting up to the busy timeout.
    commitUnknown_ = false;
    inTransaction_ =
        exec(backend_ == SqlBackend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {},
             error);
    return inTransaction_;
}

bool Database::commit(QString* error)
{
    const bool done = exec(QStringLiteral("COMMIT"), {}, error);
    // On failure the flag stays set, so TransactionGuard's rollback still sends ROLLBACK, unless
    // failed() already cleared it after a break.
    if (done)
        inTransaction_ = false;
    return done;
}

void Database::rollback()
{
    // The flag is cleared whatever happens, and ROLLBACK errors are ignored.
    inTransaction_ = false;
    // A broken connection took its transaction with it.
    if (lost_)
        return;
    QString ignored;
    exec(QStringLiteral("ROLLBACK"), {}, &ignored);
}

bool Database::tableExists(const QString& name)
{
    QVariant v;
    bool found = false;
    QString error;
    // SQLite compares names case-insensitively. PostgreSQL lowercases the name, matching how
    // unquoted names are stored, and looks only in the current schema.
    const QString sql =
        backend_ == SqlBackend::Sqlite
            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)")
            : QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND "
                             "tablename = lower(?)");
    // A failing query also counts as no table.
    return scalar(sql, {name}, &v, &found, &error) && found;
}

bool Database::runScript(const QString& script, QString* error)
{
    if (!begin(error))
        return false;
    // Any early return rolls the whole script back through the guard.
    TransactionGuard guard(*this);
    for (const QString& statement : SplitSqlScript(script))
        if (!exec(statement, {}, error))
            return false;
    return guard.commit(error);
}

bool Database::ensureMonth(const QString& yyyymm, QString* error)
{
    static const QRegularExpression month(QStringLiteral("^\\d{4}(0[1-9]|1[0-2])$"));
    if (!month.match(yyyymm).hasMatch()) {
        *error = QStringLiteral("年月") + yyyymm + QStringLiteral("不正确");
        return false;
    }
    // Kinds other than Store have no monthly tables, so a well-formed month is enough. A month
    // already seen skips the check entirely.
    if (kind_ != DatabaseKind::Store || months_.contains(yyyymm))
        return true;
    if (tableExists(QStringLiteral("tb") + yyyymm + QStringLiteral("_Xsmxzb"))) {
        months_.insert(yyyymm);
        return true;
    }
    // The first check ran without a lock. Repeating it inside the write transaction (a write lock
    // at once on SQLite) keeps two tills from both creating the tables.
    if (!begin(error))
        return false;
    TransactionGuard guard(*this);
    if (tableExists(QStringLiteral("tb") + yyyymm + QStringLiteral("_Xsmxzb")))
        return guard.commit(error); // another till made them meanwhile
    QString script = SchemaText(QStringLiteral("store/month.sql"));
    script.replace(QStringLiteral("${YYYYMM}"), yyyymm);
    for (const QString& statement : SplitSqlScript(script))
        if (!exec(statement, {}, error))
            return false;
    // Customers' accounts carry their closing balance into the new month.
    const QString prev = PreviousMonth(yyyymm);
    if (tableExists(QStringLiteral("tb") + prev + QStringLiteral("_mdkhwlyhj"))) {
        const QString carry =
            QStringLiteral("INSERT INTO tb%1_mdkhwlyhj (f_Khbm, f_Qcye, f_Skje, f_Sxje) "
                           "SELECT f_Khbm, f_Qcye + f_Skje - f_Sxje, 0, 0 FROM tb%2_mdkhwlyhj")
                .arg(yyyymm, prev);
        if (!exec(carry, {}, error))
            return false;
    }
    if (!guard.commit(error))
        return false;
    // Remembered only after the commit, so a creation that failed is attempted again on the next
    // call.
    months_.insert(yyyymm);
    return true;
}

bool Database::schemaCurrent(const QString& location, QString* error)
{
    const QString fix = QStringLiteral("，请由数据库的所有者运行：qiantai-host migrate --db ") + location;
    if (!tableExists(QStringLiteral("tbHostMigration"))) {
        *error = QStringLiteral("数据库还没有建立结构") + fix;
        return false;
    }
    DataPacket applied;
    if (!query(QStringLiteral("SELECT f_Name FROM tbHostMigration"), {}, &applied, error))
        return false;
    QSet<QString> done;
    for (int r = 0; r < applied.rowCount(); ++r)
        done.insert(applied.value(r, 0).toString());
    // Every migration file must be recorded; rows in the table that name no current file are
    // ignored.
    for (const QString& file : MigrationFiles(kind_, backend_))
        if (!done.contains(file)) {
            *error = QStringLiteral("数据库结构不是本程序的版本（缺少%1）").arg(file) + fix;
            return false;
        }
    return true;
}

bool Database::migrate(QString* error)
{
    // Created outside the transaction, so the table exists before it is locked and read.
    if (!exec(QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS tbHostMigration (f_Name VARCHAR(80) NOT NULL PRIMARY KEY)"),
              {}, error))
        return false;
    if (!begin(error))
        return false;
    TransactionGuard guard(*this);
    // On PostgreSQL the lock makes concurrent migrations wait and then see the rows the first one
    // recorded. On SQLite, BEGIN IMMEDIATE already holds the write lock.
    if (backend_ == SqlBackend::Postgres &&
        !exec(QStringLiteral("LOCK TABLE tbHostMigration IN EXCLUSIVE MODE"), {}, error))
        return false;
    DataPacket applied;
    if (!query(QStringLiteral("SELECT f_Name FROM tbHostMigration"), {}, &applied, error))
        return false;
    QStringList done;
    for (int r = 0; r < applied.rowCount(); ++r)
        done.append(applied.value(r, 0).toString());
    for (const QString& file : MigrationFiles(kind_, backend_)) {
        if (done.contains(file))
            continue;
        // All files and their records share one transaction, so a failure anywhere applies none of
        // this run's migrations.
        const QString script = SchemaText(file);
        if (script.isEmpty()) {
            *error = QStringLiteral("数据库结构文件缺失：") + file;
            return false;
        }
        for (const QString& statement : SplitSqlScript(script))
            if (!exec(statement, {}, error)) {
                *error = file + QStringLiteral(": ") + *error;
                return false;
            }
        if (!exec(QStringLiteral("INSERT INTO tbHostMigration (f_Name) VALUES (?)"), {file}, error))
            return false;
        qCInfo(lcHostStore).noquote() << "schema" << file << "applied";
    }
    // For a store, the month indexes are added in the same transaction before the commit.
    return (kind_ != DatabaseKind::Store || addMonthIndexes(error)) && guard.commit(error);
}

bool Database::addMonthIndexes(QString* error)
{
    static const QRegularExpression monthTable(QStringLiteral("^tb(\\d{6})_xsmxzb$"),
                                               QRegularExpression::CaseInsensitiveOption);
    DataPacket objects;
    if (!query(QStringLiteral("SELECT name FROM Sysobjects"), {}, &objects, error))
        return false;
    for (int r = 0; r < objects.rowCount(); ++r) {
        const QRegularExpressionMatch m = monthTable.match(objects.value(r, 0).toString());
        // The match ignores case, and the captured digits name the table and its index; IF NOT
        // EXISTS makes running it again harmless.
        if (m.hasMatch() &&
            !exec(
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS tb%1_Xsmxzb_Unique ON tb%1_Xsmxzb (f_Djh)")
                    .arg(m.captured(1)),
                {}, error))
            return false;
    }
    return true;
}

} // namespace qiantai::host

/*
 * Copies the store tables listed by CopiedTables() into the standby database. CopyStoreToStandby
 * opens one read transaction on the store, turns the standby's foreign-key checks off and calls
 * CopyInto. CopyInto runs inside a single standby transaction. It empties the standby tables, then
 * pages through each store table by its key with CopyTable, writing every page in insert
 * statements of up to InsertRows rows. It records the stamp and commits only when the store
 * connection did not break and no cancel was asked. RefreshStandby runs the copy and, only if it
 * succeeded, tops up the till's number leases.
 */
#include "standbycopy.h"

#include "hostcontext.h"

#include <algorithm>

namespace qiantai::host {

namespace {

// A page of 2000 rows takes 20 statements. A last page of 250 rows takes three: 100, 100 and 50.
constexpr int InsertRows = 100; // rows per insert statement

// A null pointer or an unset flag lets the copy go on. A set flag fills `error` and returns true,
// so the caller stops.
bool Cancelled(const std::atomic<bool>* cancelled, QString* error)
{
    if (!cancelled || !cancelled->load())
        return false;
    *error = QStringLiteral("备用数据库的更新已取消");
    return true;
}

// Writes `rows` of `page` starting at `from` with one statement.
bool InsertRowsOf(Database& standby, const QString& table, const DataPacket& page, int from, int count,
                  QString* error)
{
    // Column names come from the page in its own order, with one placeholder group per row. The
    // binds are laid out row by row in the same order. For example, 3 columns and 2 rows give
    // "(?,?,?),(?,?,?)" with 6 binds.
    QStringList columns;
    for (int c = 0; c < page.columnCount(); ++c)
        columns.append(page.columns()[c].name);
    const QString one = QLatin1Char('(') +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                  columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES ") +
                  QStringList(count, one).join(QLatin1Char(','));
    QVariantList binds;
    binds.reserve(count * columns.size());
    for (int r = from; r < from + count; ++r)
        for (int c = 0; c < columns.size(); ++c)
            binds.append(page.row(r)[c]);
    return standby.exec(sql, binds, error);
}

bool CopyTable(Database& store, Database& standby, const CopiedTable& t, int pageRows,
               const std::atomic<bool>* cancelled, qint64* rows, QString* error)
{
    // Keyset paging: the first page is ordered by the key columns. Each later page asks for rows
    // whose key tuple compares greater than the last row read, so no OFFSET is needed. The key
    // columns must order rows strictly, or rows sharing the last key would be passed over.
    const QString order = t.key.join(QStringLiteral(", "));
    const QString first =
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 LIMIT %3").arg(t.name, order).arg(pageRows);
    const QString next =
        QStringLiteral("SELECT * FROM %1 WHERE (%2) > (%3) ORDER BY %2 LIMIT %4")
            .arg(t.name, order, QStringList(t.key.size(), QStringLiteral("?")).join(QLatin1Char(',')))
            .arg(pageRows);
    QVariantList after;
    for (;;) {
        // Checked before each page's query, so a cancel is seen after at most one more page.
        if (Cancelled(cancelled, error))
            return false;
        DataPacket page;
        if (!store.query(after.isEmpty() ? first : next, after, &page, error))
            return false;
        for (int from = 0; from < page.rowCount(); from += InsertRows)
            if (!InsertRowsOf(standby, t.name, page, from, std::min(InsertRows, page.rowCount() - from),
                              error))
                return false;
        *rows += page.rowCount();
        // A short page ends the table. With pageRows 2000, a table of 4000 rows needs a third,
        // empty query to end.
        if (page.rowCount() < pageRows)
            return true;
        after.clear();
        for (const QString& k : t.key)
            after.append(page.value(page.rowCount() - 1, k));
    }
}

// The copy into the standby, inside the store's snapshot. A store
// connection that broke meanwhile (`breaks` before) may have read from two
// snapshots, so that copy is not kept.
bool CopyInto(Database& store, Database& standby, const QString& stamp, int breaks, int pageRows,
              const std::atomic<bool>* cancelled, StandbyCopyStats* stats, QString* error)
{
    const QList<CopiedTable>& tables = CopiedTables();
    if (!standby.begin(error))
        return false;
    // Every early return below leaves without guard.commit(), so none of the deletes or inserts
    // are committed.
    TransactionGuard guard(standby);
    // Runs in reverse order of CopiedTables(), which empties children before the parents they
    // refer to.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        if (!standby.exec(QStringLiteral("DELETE FROM ") + t->name, {}, error))
            return false;
    StandbyCopyStats counted;
    for (const CopiedTable& t : tables) {
        if (!CopyTable(store, standby, t, pageRows, cancelled, &counted.rows, error))
            return false;
        ++counted.tables;
    }
    if (!standby.exec(QStringLiteral("INSERT INTO tbStandbyInfo (f_Key, f_Value) VALUES ('copied', ?) "
                                     "ON CONFLICT (f_Key) DO UPDATE SET f_Value = excluded.f_Value"),
                      {stamp}, error))
        return false;
    // If the store connection broke during the copy, its pages may come from two snapshots. The
    // copy is then refused rather than committed.
    if (store.connectionBreaks() != breaks) {
        *error = QStringLiteral("复制门店数据时连接中断，备用数据库未更新");
        return false;
    }
    // `stats` is written only after the commit, so a failed or cancelled copy leaves the caller's
    // value as it was.
    if (Cancelled(cancelled, error) || !guard.commit(error))
        return false;
    *stats = counted;
    return true;
}

} // namespace

// The order of this list drives the order of the deletes (reversed) and the inserts. Each key
// gives the paging order of its table.
const QList<CopiedTable>& CopiedTables()
{
    static const QList<CopiedTable> tables = {
        {QStringLiteral("tbHostInfo"), {QStringLiteral("f_Key")}},
        {QStringLiteral("tbSysmsg"), {QStringLiteral("f_Csmc")}},
        {QStringLiteral("tbBmda"), {QStringLiteral("f_Bmbm")}},
        {QStringLiteral("tbSpjyztda"), {QStringLiteral("f_Jyztbm")}},
        {QStringLiteral("tbSpda"), {QStringLiteral("f_Spbm")}},
        {QStringLiteral("tbXsxl"), {QStringLiteral("f_Xlbh")}},
        {QStringLiteral("tbLsdkz"), {QStringLiteral("f_Spbm")}},
        {QStringLiteral("tbBmspdz"), {QStringLiteral("f_Bmbm"), QStringLiteral("f_Spbm")}},
        {QStringLiteral("tbZyda"), {QStringLiteral("f_Zybm")}},
        {QStringLiteral("tbZyqx"), {QStringLiteral("f_Zybm"), QStringLiteral("f_Qxbm")}},
        {QStringLiteral("tbGzkc"), {QStringLiteral("f_Gzbm"), QStringLiteral("f_Spbm")}},
        {QStringLiteral("tbReport"), {QStringLiteral("f_Category"), QStringLiteral("f_Reportname")}},
    };
    return tables;
}

bool CopyStoreToStandby(Database& store, Database& standby, const QString& stamp,
                        const std::atomic<bool>* cancelled, StandbyCopyStats* stats, QString* error,
                        int pageRows)
{
    // One snapshot of the store for every table.
    const int breaks = store.connectionBreaks();
    // On Postgres, a read-only REPEATABLE READ transaction makes every page of every table see one
    // snapshot. Other backends get a plain BEGIN.
    if (!store.exec(store.backend() == SqlBackend::Postgres
                        ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                        : QStringLiteral("BEGIN"),
                    {}, error))
        return false;
    // Foreign keys are the store's business; the copy writes parents and
    // children in one transaction.
    QString ignored;
    standby.exec(QStringLiteral("PRAGMA foreign_keys=OFF"), {}, &ignored);
    // The page size is clamped to at least 1. With LIMIT 0, every page would be empty, no page
    // would ever be short, and the loop would not end.
    const bool ok = CopyInto(store, standby, stamp, breaks, std::max(1, pageRows), cancelled, stats, error);
    standby.exec(QStringLiteral("PRAGMA foreign_keys=ON"), {}, &ignored);
    // The snapshot only read: its end changes nothing either way.
    store.exec(QStringLiteral("COMMIT"), {}, &ignored);
    return ok;
}

// A missing row yields an empty stamp and true. Only a failed query returns false.
bool StandbyCopyTime(Database& standby, QString* stamp, QString* error)
{
    QVariant v;
    bool found = false;
    if (!standby.scalar(QStringLiteral("SELECT f_Value FROM tbStandbyInfo WHERE f_Key = 'copied'"), {}, &v,
                        &found, error))
        return false;
    *stamp = found ? v.toString() : QString();
    return true;
}

// If reading the accounting month or topping up the leases fails, the function returns false, but
// the copy has already been committed.
bool RefreshStandby(Database& store, Database& standby, const QString& till, const LeaseSizes& sizes,
                    const QString& stamp, const std::atomic<bool>* cancelled, StandbyCopyStats* stats,
                    QString* error)
{
    if (!CopyStoreToStandby(store, standby, stamp, cancelled, stats, error))
        return false;
    QString month;
    return StoreAccountingMonth(store, &month, error) &&
           TopUpLeases(store, standby, till, month, sizes, stamp, error);
}

} // namespace qiantai::host

/*
 * Hands out document numbers from per-kind counters in tbHostCounter and formats them as text.
 * AllocateNumber checks the cashier and the group, reads the accounting month, then advances the
 * counter and formats its value. Pre-sales are keyed by month and sales by an empty key. A
 * candidate already present in that month's detail table is skipped, and the chosen number is
 * logged in tbHostDjhLog. Counters only grow, so a skipped number is not handed out again.
 */
#include "docnumbers.h"

#include "qiantai/hostcontract.h"

namespace qiantai::host {

QString CounterKind(NumberKind kind)
{
    // These codes are both the f_Lx of the counter row and the f_Lx written to the number log.
    return kind == NumberKind::Sale ? QStringLiteral("XS") : QStringLiteral("YXS");
}

qint64 LastNumber(NumberKind kind)
{
    // The largest value that fits the digit count: ten digits for sales, six for pre-sales.
    return kind == NumberKind::Sale ? 9999999999LL : 999999;
}

QString DocumentNumberText(NumberKind kind, const QString& month, qint64 n)
{
    // For example, n = 42 gives "0000000042" for a sale, and the month text followed by "000042"
    // for a pre-sale.
    if (kind == NumberKind::Sale)
        return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
    return month + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

bool NextCounter(Database& db, const QString& kind, const QString& key, qint64* value, QString* message)
{
    return AdvanceCounter(db, kind, key, 1, value, message);
}

bool AdvanceCounter(Database& db, const QString& kind, const QString& key, qint64 step, qint64* value,
                    QString* message)
{
    // A new (kind, key) row starts at `step` and an existing one grows by `step`, so with step 1
    // the first value is 1. With the counter at 10 and step 5, RETURNING gives 15 and the caller
    // owns 11 to 15.
    const QString sql = QStringLiteral("INSERT INTO tbHostCounter (f_Lx, f_Jz, f_Xh) VALUES (?, ?, ?) "
                                       "ON CONFLICT (f_Lx, f_Jz) DO UPDATE SET f_Xh = tbHostCounter.f_Xh + ? "
                                       "RETURNING f_Xh");
    QVariant v;
    bool found = false;
    if (!db.scalar(sql, {kind, key, step, step}, &v, &found, message))
        return false;
    // A statement that returns no row counts as a failure, so `value` is set only on success.
    if (!found) {
        *message = QStringLiteral("单据号计数器没有返回值");
        return false;
    }
    *value = v.toLongLong();
    return true;
}

bool AllocateNumber(HostContext& ctx, NumberKind kind, const QString& cashier, const QString& group,
                    QString* number, QString* message)
{
    QVariant v;
    bool found = false;
    if (!ctx.store->scalar(QStringLiteral("SELECT f_Zt FROM tbZyda WHERE f_Zybm = ?"), {cashier}, &v, &found,
                           message))
        return false;
    // The cashier must exist with f_Zt = 1; the message tells a disabled cashier (row found) from
    // a missing one.
    if (!found || v.toInt() != 1) {
        *message = QStringLiteral("收银员") + cashier +
                   (found ? QStringLiteral("已停用") : QStringLiteral("不存在")) +
                   QStringLiteral("，不能取单据号");
        return false;
    }
    if (!ctx.store->scalar(QStringLiteral("SELECT 1 FROM tbBmda WHERE f_Bmbm = ?"), {group}, &v, &found,
                           message))
        return false;
    if (!found) {
        *message = QStringLiteral("柜组") + group + QStringLiteral("在部门档案中不存在，不能取单据号");
        return false;
    }
    QString month;
    if (!ctx.accountingMonth(&month, message))
        return false;

    // A number already used (documents loaded from elsewhere) is skipped.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The attempts are bounded, and each one moves the counter on, so a run of 1000 used
        // numbers ends in the failure below.
        qint64 n = 0;
        QString candidate;
        if (kind == NumberKind::Sale) {
            if (!NextCounter(*ctx.store, CounterKind(kind), QStringLiteral(""), &n, message))
                return false;
            // The check comes after the increment, so once the counter has passed the limit every
            // later call fails here as well.
            if (n > LastNumber(kind)) {
                *message = QStringLiteral("销售单据号已用完");
                return false;
            }
        } else {
            if (!NextCounter(*ctx.store, CounterKind(kind), month, &n, message))
                return false;
            if (n > LastNumber(kind)) {
                *message = QStringLiteral("本月预销售单据号已用完（") + month + QStringLiteral("）");
                return false;
            }
        }
        candidate = DocumentNumberText(kind, month, n);
        // Only the current accounting month's detail table is searched for the candidate.
        const QString header = MonthlyTableName(month, kind == NumberKind::Sale ? QStringLiteral("Xsmxzb")
                                                                                : QStringLiteral("Yxsmxzb"));
        if (!ctx.store->scalar(QStringLiteral("SELECT 1 FROM ") + header + QStringLiteral(" WHERE f_Djh = ?"),
                               {candidate}, &v, &found, message))
            return false;
        if (found)
            continue;
        // The log insert is a separate statement from the counter update, so a failure here leaves
        // the counter advanced and the number unused.
        if (!ctx.store->exec(QStringLiteral("INSERT INTO tbHostDjhLog (f_Djh, f_Lx, f_Syybm, f_Gzbm, f_Sj) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                             {candidate, CounterKind(kind), cashier, group, ctx.stamp()}, message))
            return false;
        *number = candidate;
        return true;
    }
    *message = QStringLiteral("找不到可用的单据号");
    return false;
}

} // namespace qiantai::host

/*
 * Leases blocks of document numbers from the store's counter and spends them one at a time from
 * the standby. LeaseBlock advances the store counter and records the lease in one store
 * transaction. KeepBlock copies the block into tbStandbyLease with its next-unused pointer f_Xyh
 * set to the block's first number. LeasedNumbersLeft and TakeLeasedNumber read and advance that
 * pointer. TopUpLeases uses both databases and so needs the store to be reachable, while
 * TakeLeasedNumber needs only the standby.
 */
#include "numberleases.h"

#include <algorithm>

namespace qiantai::host {

namespace {

// Sale numbers use one counter for every month, so their key is empty; pre-sale numbers are
// counted per month.
QString MonthKey(NumberKind kind, const QString& month)
{
    return kind == NumberKind::Sale ? QString() : month;
}

QString KindName(NumberKind kind)
{
    return kind == NumberKind::Sale ? QStringLiteral("销售") : QStringLiteral("预销售");
}

} // namespace

bool LeaseBlock(Database& store, NumberKind kind, const QString& month, const QString& till, int count,
                const QString& stamp, NumberBlock* block, QString* message)
{
    if (count < 1) {
        *message = QStringLiteral("租用单据号的数量必须大于零");
        return false;
    }
    const QString key = MonthKey(kind, month);
    if (!store.begin(message))
        return false;
    TransactionGuard guard(store);
    qint64 last = 0;
    if (!AdvanceCounter(store, CounterKind(kind), key, count, &last, message))
        return false;
    // The counter now stands on the block's last number, so the block starts count-1 below it:
    // with count 200 and the counter advanced to 1150, the block is 951..1150.
    const qint64 first = last - count + 1;
    // When even the first number lies past the kind's last, nothing is left to lease; returning
    // before commit leaves the counter's advance uncommitted.
    if (first > LastNumber(kind)) {
        *message = KindName(kind) + QStringLiteral("单据号已用完，不能再租用离线单据号");
        return false;
    }
    // A block that crosses the end is cut short: if LastNumber were 1000, the block 951..1150
    // becomes 951..1000.
    last = std::min(last, LastNumber(kind));
    if (!store.exec(QStringLiteral("INSERT INTO tbHostNumberLease (f_Lx, f_Ny, f_Qsh, f_Zzh, f_Zd, f_Sj) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {CounterKind(kind), key, first, last, till, stamp}, message))
        return false;
    if (!guard.commit(message))
        return false;
    *block = {kind, key, first, last};
    return true;
}

bool KeepBlock(Database& standby, const NumberBlock& block, QString* message)
{
    // f_Xyh, the next unused number, starts at the block's first number; a block is used up once
    // f_Xyh passes f_Zzh.
    return standby.exec(
        QStringLiteral("INSERT INTO tbStandbyLease (f_Lx, f_Ny, f_Qsh, f_Zzh, f_Xyh) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {CounterKind(block.kind), MonthKey(block.kind, block.month), block.first, block.last, block.first},
        message);
}

bool LeasedNumbersLeft(Database& standby, NumberKind kind, const QString& month, qint64* left,
                       QString* message)
{
    QVariant v;
    bool found = false;
    // Sums what remains of each block that is not used up: a block 951..1000 with f_Xyh at 990
    // adds 11. With no such rows, COALESCE yields 0.
    if (!standby.scalar(QStringLiteral("SELECT COALESCE(SUM(f_Zzh - f_Xyh + 1), 0) FROM tbStandbyLease "
                                       "WHERE f_Lx = ? AND f_Ny = ? AND f_Xyh <= f_Zzh"),
                        {CounterKind(kind), MonthKey(kind, month)}, &v, &found, message))
        return false;
    *left = v.toLongLong();
    return true;
}

bool TopUpLeases(Database& store, Database& standby, const QString& till, const QString& month,
                 const LeaseSizes& sizes, const QString& stamp, QString* message)
{
    for (const NumberKind kind : {NumberKind::Sale, NumberKind::PreSale}) {
        const int size = kind == NumberKind::Sale ? sizes.sales : sizes.preSales;
        qint64 left = 0;
        if (!LeasedNumbersLeft(standby, kind, month, &left, message))
            return false;
        // Leases only when left is below size/lowWater, compared by multiplying so it stays in
        // integers. With 200 and 4, 50 left is enough, while 49 (196 < 200) leases another block;
        // a lowWater under 1 counts as 1.
        if (left * std::max(1, sizes.lowWater) >= size)
            continue;
        NumberBlock block;
        if (!LeaseBlock(store, kind, month, till, size, stamp, &block, message))
            return false;
        if (!KeepBlock(standby, block, message))
            return false;
    }
    return true;
}

bool TakeLeasedNumber(Database& standby, NumberKind kind, const QString& month, QString* number,
                      QString* message)
{
    if (!standby.begin(message))
        return false;
    TransactionGuard guard(standby);
    DataPacket rows;
    // The block with the lowest first number that still holds numbers is spent first.
    if (!standby.query(QStringLiteral("SELECT f_Qsh, f_Xyh FROM tbStandbyLease WHERE f_Lx = ? AND f_Ny = ? "
                                      "AND f_Xyh <= f_Zzh ORDER BY f_Qsh LIMIT 1"),
                       {CounterKind(kind), MonthKey(kind, month)}, &rows, message))
        return false;
    if (rows.rowCount() == 0) {
        *message = QStringLiteral("离线可用的") + KindName(kind) +
                   QStringLiteral("单据号已用完，不能开新单。请等门店数据库恢复连接后再开单");
        return false;
    }
    // The number handed out is the block's next unused one; it is read and advanced inside the
    // same standby transaction, so both commit together.
    const qint64 n = rows.value(0, 1).toLongLong();
    // A block is identified by its kind, key and first number.
    if (!standby.exec(
            QStringLiteral("UPDATE tbStandbyLease SET f_Xyh = f_Xyh + 1 WHERE f_Lx = ? AND f_Ny = ? "
                           "AND f_Qsh = ?"),
            {CounterKind(kind), MonthKey(kind, month), rows.value(0, 0)}, message))
        return false;
    if (!guard.commit(message))
        return false;
    *number = DocumentNumberText(kind, month, n);
    return true;
}

} // namespace qiantai::host

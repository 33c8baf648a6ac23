/*
 * Keeps cashier shifts per till in tbShift, where a shift is open while f_Jssj is empty, with
 * pay-ins and pay-outs in tbShiftCash and close reports in tbShiftZ. OpenShift, RecordCashMovement
 * and CloseShift each open a transaction, look up the cashier's open shift with FindOpenShift and
 * refuse when the shift is not in the state they need. ReadShiftLedger gathers the cashier's sales
 * from shift open up to a given time, the cash movements and the drawer openings, and expectedCash
 * combines them. CloseShift stores the Z report with its text and marks the shift closed with that
 * report's number.
 */
#include "shiftledger.h"

#include "drawerlog.h"
#include "shiftreporttext.h"

#include "base/money.h"

#include <QDateTime>

#include <cmath>

namespace qiantai::host {

namespace {

// The order matches the positions ShiftFrom reads.
const QString ShiftColumns = QStringLiteral("f_Zd, f_Bc, f_Syybm, f_Syymc, f_Byj, f_Kssj, f_Jssj, f_Zh");

// A stored time as written, "YYYY-MM-DD HH:MM:SS", whether the database
// gives it back as text or as a date-time.
QString TimeText(const QVariant& v)
{
    // Date-times are written in the same form as stored text, so both kinds of column value
    // compare and print alike.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

ShiftRow ShiftFrom(const DataPacket& rows, int r)
{
    ShiftRow s;
    s.till = rows.value(r, 0).toString();
    s.number = rows.value(r, 1).toInt();
    s.cashier = rows.value(r, 2).toString();
    s.cashierName = rows.value(r, 3).toString();
    s.openingFloat = rows.value(r, 4).toDouble();
    s.opened = TimeText(rows.value(r, 5));
    s.closed = TimeText(rows.value(r, 6));
    s.z = rows.value(r, 7).toInt();
    return s;
}

bool NoOpenShift(const QString& cashier, QString* error)
{
    *error = QStringLiteral("收银员%1在本机没有未交班的班次，请重新进入销售界面开班").arg(cashier);
    return false;
}

// Refuses NaN, infinities and magnitudes of 1e12 or more.
bool ValidAmount(double amount)
{
    return std::isfinite(amount) && std::fabs(amount) < 1e12;
}

// The order matches the positions ZFrom reads; the insert adds f_Nr as an eleventh value.
const QString ZColumns = QStringLiteral("f_Zd, f_Zh, f_Bc, f_Syybm, f_Kssj, f_Jssj, f_Ds, f_Yd, f_Ce, f_Kps");

ZReport ZFrom(const DataPacket& rows, int r)
{
    ZReport z;
    z.till = rows.value(r, 0).toString();
    z.number = rows.value(r, 1).toInt();
    z.shift = rows.value(r, 2).toInt();
    z.cashier = rows.value(r, 3).toString();
    z.opened = TimeText(rows.value(r, 4));
    z.closed = TimeText(rows.value(r, 5));
    z.counted = rows.value(r, 6).toDouble();
    z.expected = rows.value(r, 7).toDouble();
    z.difference = rows.value(r, 8).toDouble();
    z.cardSlips = rows.value(r, 9).toInt();
    return z;
}

} // namespace

// Float plus the cash to hand in plus pay-ins minus pay-outs, rounded; pay-outs are held positive.
// A float of 200, cash of 850.40, pay-ins of 50 and pay-outs of 30 give 1070.40.
double ShiftLedger::expectedCash() const
{
    return RoundMoney(shift.openingFloat + sales.cashToHandIn() + payIns - payOuts);
}

bool FindOpenShift(HostContext& ctx, const QString& cashier, ShiftRow* shift, QString* error)
{
    DataPacket rows;
    // A shift is open while its end time is empty; if a cashier has several, the highest shift
    // number wins.
    if (!ctx.store->query(
            QStringLiteral("SELECT %1 FROM tbShift WHERE f_Zd = ? AND f_Syybm = ? AND f_Jssj = '' "
                           "ORDER BY f_Bc DESC")
                .arg(ShiftColumns),
            {ctx.till, cashier.trimmed()}, &rows, error))
        return false;
    // With no open shift only the till is set; callers read number 0 as no open shift.
    ShiftRow none;
    none.till = ctx.till;
    *shift = rows.isEmpty() ? none : ShiftFrom(rows, 0);
    return true;
}

bool OpenShift(HostContext& ctx, const QString& cashier, const QString& cashierName, double openingFloat,
               ShiftRow* shift, QString* error)
{
    // Zero is accepted as a float; negative or out-of-range amounts are refused.
    if (!ValidAmount(openingFloat) || openingFloat < 0) {
        *error = QStringLiteral("备用金必须是不小于0的金额");
        return false;
    }
    if (cashier.trimmed().isEmpty()) {
        *error = QStringLiteral("收银员编码为空");
        return false;
    }
    Database& store = *ctx.store;
    // The open-shift check and the insert share one transaction, so two opens for one cashier
    // cannot both pass the check.
    if (!store.begin(error))
        return false;
    TransactionGuard guard(store);
    ShiftRow open;
    if (!FindOpenShift(ctx, cashier, &open, error))
        return false;
    if (open.number != 0) {
        *error = QStringLiteral("收银员%1在本机的第%2班尚未交班").arg(cashier.trimmed()).arg(open.number);
        return false;
    }
    ShiftRow s;
    // Shift numbers run per till, over all its cashiers.
    if (!store.nextNumber(QStringLiteral("SELECT MAX(f_Bc) FROM tbShift WHERE f_Zd = ?"), {ctx.till},
                          &s.number, error))
        return false;
    s.till = ctx.till;
    s.cashier = cashier.trimmed();
    s.cashierName = cashierName;
    s.openingFloat = RoundMoney(openingFloat);
    s.opened = ctx.nowText();
    if (!store.exec(QStringLiteral("INSERT INTO tbShift (f_Zd, f_Bc, f_Syybm, f_Syymc, f_Byj, f_Kssj) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {s.till, s.number, s.cashier, s.cashierName, s.openingFloat, s.opened}, error) ||
        !guard.commit(error))
        return false;
    *shift = s;
    return true;
}

bool RecordCashMovement(HostContext& ctx, const QString& cashier, double amount, const QString& reason,
                        const QString& authorizedBy, QString* error)
{
    // A positive amount is a pay-in and a negative one a pay-out; anything under half a fen either
    // way, such as 0.004, counts as zero and is refused.
    if (!ValidAmount(amount) || std::fabs(amount) < 0.005) {
        *error = QStringLiteral("存取款金额不能为0");
        return false;
    }
    if (reason.trimmed().isEmpty()) {
        *error = QStringLiteral("请输入存取款的原因");
        return false;
    }
    Database& store = *ctx.store;
    if (!store.begin(error))
        return false;
    TransactionGuard guard(store);
    ShiftRow open;
    if (!FindOpenShift(ctx, cashier, &open, error))
        return false;
    if (open.number == 0)
        return NoOpenShift(cashier.trimmed(), error);
    int number = 0;
    // Movements are numbered within the till's shift, and the insert and commit run only if every
    // earlier step succeeded.
    return store.nextNumber(QStringLiteral("SELECT MAX(f_Xh) FROM tbShiftCash WHERE f_Zd = ? AND f_Bc = ?"),
                            {open.till, open.number}, &number, error) &&
           store.exec(QStringLiteral("INSERT INTO tbShiftCash (f_Zd, f_Bc, f_Xh, f_Je, f_Yy, f_Sqr, f_Sj) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {open.till, open.number, number, RoundMoney(amount), reason.trimmed(),
                       authorizedBy.trimmed(), ctx.nowText()},
                      error) &&
           guard.commit(error);
}

bool ReadShiftLedger(Database& store, const ShiftRow& shift, const QString& until, ShiftLedger* ledger,
                     QString* error)
{
    ShiftLedger l;
    l.shift = shift;
    l.until = until;
    DayReport report;
    // Sales are taken by cashier over the span from the shift's opening to `until`.
    if (!ReadPeriodReport(store, shift.cashier, shift.opened, until, &report, error))
        return false;
    l.sales = report.total;
    l.sales.cashier = shift.cashier;
    l.sales.name = shift.cashierName;
    l.refunds = report.total.refunds;
    DataPacket cash;
    if (!store.query(QStringLiteral("SELECT f_Je FROM tbShiftCash WHERE f_Zd = ? AND f_Bc = ? ORDER BY f_Xh"),
                     {shift.till, shift.number}, &cash, error))
        return false;
    // Positive rows add to pay-ins; all others count as pay-outs, kept positive by subtracting.
    // Zero rows cannot occur through RecordCashMovement, which refuses them.
    for (int r = 0; r < cash.rowCount(); ++r) {
        const double amount = cash.value(r, 0).toDouble();
        if (amount > 0) {
            l.payIns += amount;
            ++l.payInCount;
        } else {
            l.payOuts -= amount;
            ++l.payOutCount;
        }
    }
    l.payIns = RoundMoney(l.payIns);
    l.payOuts = RoundMoney(l.payOuts);
    // Drawer openings are counted over the same till, cashier and span as the sales.
    if (!CountDrawerOpenings(store, shift.till, shift.cashier, shift.opened, until, &l.drawerOpenings, error))
        return false;
    *ledger = l;
    return true;
}

bool CloseShift(HostContext& ctx, const QString& cashier, double counted, int cardSlips, ZReport* z,
                QString* error)
{
    if (!ValidAmount(counted) || counted < 0) {
        *error = QStringLiteral("实点现金必须是不小于0的金额");
        return false;
    }
    Database& store = *ctx.store;
    if (!store.begin(error))
        return false;
    TransactionGuard guard(store);
    ShiftRow open;
    if (!FindOpenShift(ctx, cashier, &open, error))
        return false;
    if (open.number == 0)
        return NoOpenShift(cashier.trimmed(), error);
    // One time serves as both the ledger's end and the stored close time, so the report covers
    // exactly up to the close.
    const QString closed = ctx.nowText();
    ShiftLedger ledger;
    if (!ReadShiftLedger(store, open, closed, &ledger, error))
        return false;
    ZReport r;
    if (!store.nextNumber(QStringLiteral("SELECT MAX(f_Zh) FROM tbShiftZ WHERE f_Zd = ?"), {open.till},
                          &r.number, error))
        return false;
    r.till = open.till;
    r.shift = open.number;
    r.cashier = open.cashier;
    r.opened = open.opened;
    r.closed = closed;
    r.counted = RoundMoney(counted);
    r.expected = ledger.expectedCash();
    r.difference = RoundMoney(r.counted - r.expected);
    // Any negative card slip count is stored as -1, so -5 becomes -1.
    r.cardSlips = cardSlips < 0 ? -1 : cardSlips;
    // The report text is built before the insert and stored with it in f_Nr.
    r.text = ShiftZText(ledger, r.number, r.counted, r.cardSlips);
    if (!store.exec(QStringLiteral("INSERT INTO tbShiftZ (%1, f_Nr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(ZColumns),
                    {r.till, r.number, r.shift, r.cashier, r.opened, r.closed, r.counted, r.expected,
                     r.difference, r.cardSlips, r.text},
                    error))
        return false;
    int changed = 0;
    // The update changes the shift only while it is still open; if another close got there first,
    // nothing changes and the refusal leaves this Z row uncommitted.
    if (!store.execCount(QStringLiteral("UPDATE tbShift SET f_Jssj = ?, f_Zh = ? WHERE f_Zd = ? AND f_Bc = ? "
                                        "AND f_Jssj = ''"),
                         {closed, r.number, open.till, open.number}, &changed, error))
        return false;
    if (changed != 1) {
        *error = QStringLiteral("第%1班已经交班").arg(open.number);
        return false;
    }
    // The caller's report is filled only after the commit succeeds.
    if (!guard.commit(error))
        return false;
    *z = r;
    return true;
}

bool ReadZReport(Database& store, const QString& till, int number, ZReport* z, QString* error)
{
    DataPacket rows;
    if (!store.query(
            QStringLiteral("SELECT %1, f_Nr FROM tbShiftZ WHERE f_Zd = ? AND f_Zh = ?").arg(ZColumns),
            {till, number}, &rows, error))
        return false;
    if (rows.isEmpty()) {
        *error = QStringLiteral("收银台%1没有第%2号交班报表").arg(till).arg(number);
        return false;
    }
    *z = ZFrom(rows, 0);
    // f_Nr follows the ten ZColumns, at position 10.
    z->text = rows.value(0, 10).toString();
    return true;
}

bool ListZReports(Database& store, const QString& till, QList<ZReport>* reports, QString* error)
{
    DataPacket rows;
    // An empty till lists the reports of every till; the report text is not read in either case.
    const bool all = till.isEmpty();
    if (!store.query(QStringLiteral("SELECT %1 FROM tbShiftZ%2 ORDER BY f_Zd, f_Zh")
                         .arg(ZColumns, all ? QString() : QStringLiteral(" WHERE f_Zd = ?")),
                     all ? QVariantList{} : QVariantList{till}, &rows, error))
        return false;
    reports->clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        reports->append(ZFrom(rows, r));
    return true;
}

} // namespace qiantai::host

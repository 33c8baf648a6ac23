/*
 * Records and counts cash drawer openings in tbDrawerLog, which is keyed by till and a per-till
 * serial. Logging reads the till's highest serial and inserts the next one within one transaction,
 * so the read and the insert commit together. Counting filters by till, cashier and an inclusive
 * range of times kept as text.
 */
#include "drawerlog.h"

namespace qiantai::host {

bool LogDrawerOpening(HostContext& ctx, const DrawerOpening& opening, QString* error)
{
    Database& store = *ctx.store;
    // A reason made only of whitespace is refused before any transaction is opened.
    if (opening.reason.trimmed().isEmpty()) {
        *error = QStringLiteral("开钱箱的原因为空");
        return false;
    }
    if (!store.begin(error))
        return false;
    TransactionGuard guard(store);
    int number = 0;
    if (!store.nextNumber(QStringLiteral("SELECT MAX(f_Xh) FROM tbDrawerLog WHERE f_Zd = ?"), {ctx.till},
                          &number, error))
        return false;
    // The row stores the trimmed fields and the host clock's time in the "YYYY-MM-DD HH:MM:SS"
    // form that the count compares as text.
    return store.exec(
               QStringLiteral("INSERT INTO tbDrawerLog (f_Zd, f_Xh, f_Syybm, f_Yy, f_Djh, f_Sqr, f_Sj) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {ctx.till, number, opening.cashier.trimmed(), opening.reason.trimmed(),
                opening.document.trimmed(), opening.authorizedBy.trimmed(), ctx.nowText()},
               error) &&
           guard.commit(error);
}

bool CountDrawerOpenings(Database& store, const QString& till, const QString& cashier, const QString& from,
                         const QString& to, int* count, QString* error)
{
    QVariant v;
    bool found = false;
    // The times are compared as strings, which keeps their order because the fixed-width format
    // puts the year first and has leading zeros.
    if (!store.scalar(QStringLiteral("SELECT COUNT(*) FROM tbDrawerLog WHERE f_Zd = ? AND f_Syybm = ? AND "
                                     "f_Sj >= ? AND f_Sj <= ?"),
                      {till, cashier, from, to}, &v, &found, error))
        return false;
    *count = v.toInt();
    return true;
}

} // namespace qiantai::host

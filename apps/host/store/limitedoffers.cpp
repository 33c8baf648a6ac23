/*
 * Checks and reserves quantities of limited offers in tbXsxlqK. The reservations live in the store
 * and, when one is configured, the centre. QueryOffer finds the product's offer valid today,
 * totals what both databases already hold and, within one store transaction, either refuses, only
 * checks, or writes a pending reservation for the line. Pending rows can be listed, or released by
 * document or by till.
 */
#include "limitedoffers.h"

namespace qiantai::host {
namespace {

QString Qty(double v)
{
    // At most twelve significant digits, with no trailing zeros.
    return QString::number(v, 'g', 12);
}

// The oldest time a pending reservation still counts from.
QString CountsSince(HostContext& ctx)
{
    QVariant v;
    bool found = false;
    QString ignored;
    // The default is kept when the setting is missing, cannot be read, is not a number or is not
    // positive.
    int minutes = DefaultReservationLimitMinutes;
    if (ctx.store->scalar(QStringLiteral("SELECT f_Csz FROM tbSysmsg WHERE lower(f_Csmc) = ?"),
                          {QLatin1String(ReservationLimitKey)}, &v, &found, &ignored) &&
        found) {
        bool ok = false;
        const int stored = v.toString().trimmed().toInt(&ok);
        if (ok && stored > 0)
            minutes = stored;
    }
    // For example, a 30-minute limit at 10:00:00 gives 09:30:00 of the same day as text.
    return ctx.now().addSecs(-60LL * minutes).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Quantity reserved for an offer in one database, leaving out one line of
// one document; pending reservations count on the day they were made and
// from `since` on.
bool Reserved(Database& db, const QString& offer, const QString& today, const QString& since,
              const QString& document, int line, bool wholeDocument, double* sum, QString* message)
{
    QVariant v;
    bool found = false;
    // Confirmed rows (f_Zt = 1) always count; pending rows count only when made today at or after
    // `since`. The whole-document form leaves out every line of the document, and the other form
    // leaves out one line.
    const QString sql =
        wholeDocument ? QStringLiteral("SELECT COALESCE(SUM(f_Sl), 0) FROM tbXsxlqK WHERE f_Xlbh = ? AND "
                                       "(f_Zt = 1 OR (f_Rq = ? AND f_Sj >= ?)) AND f_Djh <> ?")
                      : QStringLiteral("SELECT COALESCE(SUM(f_Sl), 0) FROM tbXsxlqK WHERE f_Xlbh = ? AND "
                                       "(f_Zt = 1 OR (f_Rq = ? AND f_Sj >= ?)) AND NOT (f_Djh = ? AND "
                                       "f_Dnxh = ?)");
    QVariantList binds{offer, today, since, document};
    if (!wholeDocument)
        binds.append(line);
    if (!db.scalar(sql, binds, &v, &found, message))
        return false;
    *sum += v.toDouble();
    return true;
}

} // namespace

bool QueryOffer(HostContext& ctx, const OfferRequest& rq, OfferAnswer* answer, QString* message)
{
    // Only modes "0", "1" and "2" are accepted.
    if (rq.mode != QLatin1String("0") && rq.mode != QLatin1String("1") && rq.mode != QLatin1String("2")) {
        *message = QStringLiteral("限时限量查询方式") + rq.mode + QStringLiteral("不正确");
        return false;
    }
    if (rq.document.trimmed().isEmpty()) {
        *message = QStringLiteral("没有单据号，不能查询限时限量");
        return false;
    }
    // Reservations are written to the centre only when the request asks for it, and that requires
    // a configured centre.
    Database* reservations = rq.centre ? ctx.centre : ctx.store;
    if (!reservations) {
        *message = QStringLiteral("配送中心未配置，不能查询限时限量");
        return false;
    }
    const QString today = ctx.today();
    DataPacket offers;
    // Offers for the product valid today whose department code f_Bmbm is a prefix of the request's
    // department; the first by f_Xlbh is used.
    if (!ctx.store->query(
            QStringLiteral("SELECT f_Xlbh, f_Xlj, f_Xlsl, f_Tgj FROM tbXsxl WHERE f_Spbm = ? AND "
                           "f_Ksrq <= ? AND f_Jsrq >= ? AND "
                           "substr(CAST(? AS VARCHAR(20)), 1, length(f_Bmbm)) = f_Bmbm ORDER BY f_Xlbh"),
            {rq.product, today, today, rq.department}, &offers, message))
        return false;
    if (offers.rowCount() == 0) {
        *message = QStringLiteral("商品") + rq.product + QStringLiteral("今天没有限时限量活动");
        return false;
    }
    const QString offer = offers.value(0, 0).toString();
    const double limit = offers.value(0, 2).toDouble();
    QString ny;
    if (!ctx.accountingMonth(&ny, message))
        return false;

    // One till at a time counts and reserves an offer.
    if (!ctx.store->begin(message))
        return false;
    TransactionGuard guard(*ctx.store);
    // The offer row is locked for the rest of the transaction only on PostgreSQL, so concurrent
    // tills there count and reserve the same offer one after another.
    if (ctx.store->backend() == SqlBackend::Postgres &&
        !ctx.store->exec(QStringLiteral("SELECT 1 FROM tbXsxl WHERE f_Xlbh = ? FOR UPDATE"), {offer},
                         message))
        return false;

    double taken = 0;
    // Mode "2" checks the whole document against the limit and writes nothing; the other modes
    // reserve a single line.
    const bool shortfall = rq.mode == QLatin1String("2");
    const QString since = CountsSince(ctx);
    for (Database* db : {ctx.store, ctx.centre}) {
        if (db &&
            !Reserved(*db, offer, today, since, rq.document, rq.linePosition, shortfall, &taken, message))
            return false;
    }
    // For example, with a limit of 10, 7 taken and 4 wanted, 3 are left and the request is
    // refused. The 1e-6 margin absorbs rounding in the sums.
    const double wanted = shortfall ? rq.quantity + rq.otherLines : rq.quantity;
    const double left = limit - taken;
    if (wanted > left + 1e-6) {
        *message = QStringLiteral("限时限量商品") + rq.product + QStringLiteral("剩余") +
                   Qty(left < 0 ? 0 : left) + QStringLiteral("件，本次需要") + Qty(wanted);
        // For a line request, the line's earlier pending reservation is deleted and committed,
        // with errors ignored, so a refused line holds nothing.
        if (!shortfall) {
            QString ignored;
            reservations->exec(
                QStringLiteral("DELETE FROM tbXsxlqK WHERE f_Ny = ? AND f_Djh = ? AND f_Dnxh = ? "
                               "AND f_Zt = 0"),
                {ny, rq.document, rq.linePosition}, &ignored);
            guard.commit(&ignored);
        }
        return false;
    }
    if (!shortfall) {
        // The upsert on (month, document, line) replaces the line's quantity on a repeated query
        // instead of adding to it. The row stays pending (f_Zt = 0).
        const QString sql =
            QStringLiteral("INSERT INTO tbXsxlqK (f_Ny, f_Djh, f_Dnxh, f_Spbm, f_Xlbh, f_Sl, "
                           "f_Rq, f_Zt, f_Zd, f_Sj) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?) "
                           "ON CONFLICT (f_Ny, f_Djh, f_Dnxh) DO UPDATE SET f_Spbm = "
                           "excluded.f_Spbm, f_Xlbh = excluded.f_Xlbh, "
                           "f_Sl = excluded.f_Sl, f_Rq = excluded.f_Rq, f_Zd = excluded.f_Zd, "
                           "f_Sj = excluded.f_Sj");
        if (!reservations->exec(sql,
                                {ny, rq.document, rq.linePosition, rq.product, offer, rq.quantity, today,
                                 ctx.till, ctx.nowText()},
                                message))
            return false;
    }
    if (!guard.commit(message))
        return false;
    // The price and the value are filled in only after the commit succeeds.
    answer->price = offers.value(0, 1).toDouble();
    answer->value = offers.value(0, 3).toDouble();
    return true;
}

bool PendingReservations(HostContext& ctx, QList<Reservation>* out, QString* message)
{
    // Store rows come first, then centre rows, each sorted by day, time, document and line.
    out->clear();
    for (Database* db : {ctx.store, ctx.centre}) {
        if (!db)
            continue;
        DataPacket rows;
        if (!db->query(
                QStringLiteral("SELECT f_Ny, f_Djh, f_Dnxh, f_Spbm, f_Xlbh, f_Sl, f_Rq, f_Sj, f_Zd FROM "
                               "tbXsxlqK WHERE f_Zt = 0 ORDER BY f_Rq, f_Sj, f_Djh, f_Dnxh"),
                {}, &rows, message))
            return false;
        for (int r = 0; r < rows.rowCount(); ++r) {
            Reservation v;
            v.month = rows.value(r, 0).toString();
            v.document = rows.value(r, 1).toString();
            v.line = rows.value(r, 2).toInt();
            v.product = rows.value(r, 3).toString();
            v.offer = rows.value(r, 4).toString();
            v.quantity = rows.value(r, 5).toDouble();
            v.day = rows.value(r, 6).toString();
            const QVariant time = rows.value(r, 7);
            // A time returned as a date-time is normalized to the same text form, and any other
            // type is taken as it is.
            v.time = time.metaType().id() == QMetaType::QDateTime
                         ? time.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         : time.toString();
            v.till = rows.value(r, 8).toString();
            v.centre = db == ctx.centre;
            out->append(v);
        }
    }
    return true;
}

namespace {

// Deletes the pending rows `where` selects in both databases.
bool ReleasePending(HostContext& ctx, const QString& where, const QVariantList& binds, int* released,
                    QString* message)
{
    *released = 0;
    // The store is cleared before the centre; a centre failure returns false with the store's rows
    // already deleted.
    for (Database* db : {ctx.store, ctx.centre}) {
        int rows = 0;
        if (db && !db->execCount(QStringLiteral("DELETE FROM tbXsxlqK WHERE f_Zt = 0 AND ") + where, binds,
                                 &rows, message))
            return false;
        *released += rows;
    }
    return true;
}

} // namespace

bool ReleaseDocumentReservations(HostContext& ctx, const QString& document, int* released, QString* message)
{
    return ReleasePending(ctx, QStringLiteral("f_Djh = ?"), {document.trimmed()}, released, message);
}

bool ReleaseTillReservations(HostContext& ctx, int* released, QString* message)
{
    *released = 0;
    // A till with no name releases nothing and reports success with zero rows.
    if (ctx.till.isEmpty())
        return true;
    return ReleasePending(ctx, QStringLiteral("f_Zd = ?"), {ctx.till}, released, message);
}

} // namespace qiantai::host

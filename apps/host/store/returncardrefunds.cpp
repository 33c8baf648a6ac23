/*
 * Keeps a store-side register of bank card refunds made against an earlier sale, ahead of the
 * return document that will include them. RegisterCardRefund checks one terminal row against the
 * original sale's number log and its monthly card table, then inserts it into tbHostCardRefund. A
 * row whose f_Thdjh is null is pending. ReadPendingCardRefunds lists an original sale's pending
 * rows for building the return, and AttachCardRefunds later stamps them with the return's number.
 * Rows are matched by original number, original transaction serial, terminal serial and amount in
 * fen.
 */
#include "returncardrefunds.h"

#include "base/logcategories.h"
#include "qiantai/hostcontract.h"

namespace qiantai::host {
namespace {

// Terminal columns copied as sent, after the seven fixed values; their order must match the INSERT
// column list from f_Bmbm to f_zdxx.
const char* const RecordColumns[] = {"f_Bmbm", "f_Rzrq", "f_Jydm", "f_Khxx", "f_Jysk",
                                     "f_Jyrq", "f_2gxx", "f_3gxx", "f_zdxx"};

// Stores the refusal text and returns false, so callers can return its result directly.
bool Refuse(QString* message, const QString& text)
{
    *message = text;
    return false;
}

// Reads row 0 only, so it is used on the card packet after it is checked to hold exactly one row.
QString Text(const DataPacket& p, const char* column)
{
    return p.value(0, QString::fromLatin1(column)).toString().trimmed();
}

// The recorded return a registered refund is part of, empty while none;
// `found` whether it is registered.
bool AttachedTo(Database& store, const QVariantList& key, QString* number, bool* found, QString* message)
{
    QVariant v;
    if (!store.scalar(
            QStringLiteral("SELECT COALESCE(f_Thdjh, '') FROM tbHostCardRefund WHERE f_Ydjh = ? AND "
                           "f_YposLsh = ? AND f_Poslsh = ? AND f_Jyje = ?"),
            key, &v, found, message))
        return false;
    *number = v.toString();
    return true;
}

} // namespace

bool RegisterCardRefund(HostContext& ctx, const CardRefundRegistration& r, QString* message)
{
    const QString original = r.original.trimmed();
    if (r.card.rowCount() != 1)
        return Refuse(message, QStringLiteral("银行卡退款登记应有一行卡终端记录"));
    const QString serial = Text(r.card, "f_Poslsh"), transaction = Text(r.card, "f_YposLsh");
    bool ok = false;
    // The amount must be whole fen, so a text such as "-50.00" fails to parse and is refused.
    const qint64 fen = Text(r.card, "f_Jyje").toLongLong(&ok);
    if (serial.isEmpty())
        return Refuse(message, QStringLiteral("银行卡退款登记没有终端流水号"));
    // The card amount must be negative and may not exceed the whole refund: fen -5000 passes with
    // refundFen 8000 and is refused with refundFen 3000.
    if (!ok || fen >= 0 || r.refundFen < -fen)
        return Refuse(message, QStringLiteral("银行卡退款登记的金额必须是负数（分），且不超过整笔退款"));
    DataPacket log;
    if (!ctx.store->query(QStringLiteral("SELECT f_Lx, f_Ny FROM tbHostDjhLog WHERE f_Djh = ?"), {original},
                          &log, message))
        return false;
    // The number log must name the original as a sale (type XS) with a month, and that month picks
    // the monthly card table queried next.
    if (log.rowCount() == 0 || log.value(0, 0).toString() != QLatin1String("XS") ||
        log.value(0, 1).toString().isEmpty())
        return Refuse(message, QStringLiteral("单据") + original + QStringLiteral("不是本店的销售单"));
    QVariant count;
    bool found = false;
    if (!ctx.store->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_Djh = ? AND f_Poslsh = ?")
                               .arg(MonthlyTableName(log.value(0, 1).toString(), QStringLiteral("Xykmx"))),
                           {original, transaction}, &count, &found, message))
        return false;
    // The original terminal transaction must be one of the original sale's card rows in that
    // month.
    if (transaction.isEmpty() || count.toInt() == 0)
        return Refuse(message, QStringLiteral("银行卡退款的原交易流水号") + transaction +
                                   QStringLiteral("不是原单") + original + QStringLiteral("的交易"));
    if (!ctx.store->begin(message))
        return false;
    TransactionGuard guard(*ctx.store);
    QVariantList binds{
        serial, original, transaction, fen, r.refundFen, r.cashier.trimmed(), r.number.trimmed()};
    for (const char* c : RecordColumns)
        binds.append(Text(r.card, c));
    // The stamp fills f_Sj, which orders the pending rows when they are read.
    binds.append(ctx.stamp());
    // A row with the same key is left unchanged, so a repeated registration writes nothing and
    // still reaches the attachment check below.
    if (!ctx.store->exec(
            QStringLiteral(
                "INSERT INTO tbHostCardRefund (f_Poslsh, f_Ydjh, f_YposLsh, f_Jyje, f_Thje, f_Syybm, "
                "f_Djh, f_Bmbm, f_Rzrq, f_Jydm, f_Khxx, f_Jysk, f_Jyrq, f_2gxx, f_3gxx, f_zdxx, "
                "f_Sj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT "
                "(f_Ydjh, f_YposLsh, f_Poslsh, f_Jyje) DO NOTHING"),
            binds, message))
        return false;
    // A retry finds its own row, which may be part of a return already.
    QString attached;
    bool registered = false;
    if (!AttachedTo(*ctx.store, {original, transaction, serial, fen}, &attached, &registered, message))
        return false;
    if (!attached.isEmpty())
        return Refuse(message, QStringLiteral("终端流水号") + serial +
                                   QStringLiteral("的银行卡退款已记入退货单") + attached);
    if (!guard.commit(message))
        return false;
    qCInfo(lcHostStore).noquote() << "bank card refund" << serial << "of" << original << "fen" << fen
                                  << "registered by" << r.cashier.trimmed();
    return true;
}

bool ReadPendingCardRefunds(Database& store, const QString& original, DataPacket* rows, QString* message)
{
    // Only rows not yet in a return, oldest registration first, with the terminal serial breaking
    // ties.
    if (!store.query(QStringLiteral("SELECT f_Bmbm, f_Djh, f_Rzrq, f_Jydm, f_Khxx, f_Jyje, f_Jysk, f_Jyrq, "
                                    "f_2gxx, f_3gxx, f_zdxx, f_Poslsh, f_YposLsh, f_Syybm, f_Thje FROM "
                                    "tbHostCardRefund WHERE f_Ydjh = ? AND f_Thdjh IS NULL ORDER BY f_Sj, "
                                    "f_Poslsh"),
                     {original}, rows, message))
        return false;
    // Both amounts are rewritten as whole-number strings in fen for the returned packet.
    for (int r = 0; r < rows->rowCount(); ++r)
        for (const char* fen : {"f_Jyje", "f_Thje"})
            rows->setValue(r, QString::fromLatin1(fen),
                           QString::number(rows->value(r, QString::fromLatin1(fen)).toLongLong()));
    return true;
}

bool AttachCardRefunds(Database& store, const QString& original, const QString& returnNumber,
                       const DataPacket& cards, QString* message)
{
    for (int r = 0; r < cards.rowCount(); ++r) {
        const QString serial = cards.value(r, QStringLiteral("f_Poslsh")).toString().trimmed();
        const qint64 fen = cards.value(r, QStringLiteral("f_Jyje")).toString().trimmed().toLongLong();
        // Rows without a terminal serial are not registered refunds and are skipped.
        if (serial.isEmpty())
            continue;
        const QString transaction = cards.value(r, QStringLiteral("f_YposLsh")).toString().trimmed();
        const QVariantList key{original, transaction, serial, fen};
        int n = 0;
        // Only an unattached row is claimed, so a row already recorded in a return keeps its
        // return number.
        if (!store.execCount(
                QStringLiteral("UPDATE tbHostCardRefund SET f_Thdjh = ? WHERE f_Ydjh = ? AND "
                               "f_YposLsh = ? AND f_Poslsh = ? AND f_Jyje = ? AND f_Thdjh IS NULL"),
                QVariantList{returnNumber} + key, &n, message))
            return false;
        // Exactly one claimed row means this card refund now belongs to the return.
        if (n == 1)
            continue;
        // Not registered (the terminal's answer went straight into the
        // return): nothing to attach.
        QString attached;
        bool found = false;
        if (!AttachedTo(store, key, &attached, &found, message))
            return false;
        // Found but not claimed means the row already carries a return number, even if it is this
        // same return, so the attachment is refused.
        if (found)
            return Refuse(message,
                          QStringLiteral("银行卡退款") + serial + QStringLiteral("已记入退货单") + attached);
    }
    return true;
}

} // namespace qiantai::host

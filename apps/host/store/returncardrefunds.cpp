#include "returncardrefunds.h"

#include "base/logcategories.h"
#include "qiantai/hostcontract.h"

namespace qiantai::host {
namespace {

const char* const RecordColumns[] = {"f_Bmbm", "f_Rzrq", "f_Jydm", "f_Khxx", "f_Jysk",
                                     "f_Jyrq", "f_2gxx", "f_3gxx", "f_zdxx"};

bool Refuse(QString* message, const QString& text)
{
    *message = text;
    return false;
}

QString Text(const DataPacket& p, const char* column)
{
    return p.value(0, QString::fromLatin1(column)).toString().trimmed();
}

// The recorded return a registered refund is part of; empty when none.
bool AttachedTo(Database& store, const QString& serial, QString* number, DataPacket* row, QString* message)
{
    if (!store.query(QStringLiteral("SELECT f_Ydjh, f_YposLsh, f_Jyje, f_Syybm, f_Thdjh FROM "
                                    "tbHostCardRefund WHERE f_Poslsh = ?"),
                     {serial}, row, message))
        return false;
    *number = row->rowCount() ? row->value(0, 4).toString() : QString();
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
    const qint64 fen = Text(r.card, "f_Jyje").toLongLong(&ok);
    if (serial.isEmpty())
        return Refuse(message, QStringLiteral("银行卡退款登记没有终端流水号"));
    if (!ok || fen >= 0 || r.refundFen < -fen)
        return Refuse(message, QStringLiteral("银行卡退款登记的金额必须是负数（分），且不超过整笔退款"));
    DataPacket log;
    if (!ctx.store->query(QStringLiteral("SELECT f_Lx, f_Ny FROM tbHostDjhLog WHERE f_Djh = ?"), {original},
                          &log, message))
        return false;
    if (log.rowCount() == 0 || log.value(0, 0).toString() != QLatin1String("XS") ||
        log.value(0, 1).toString().isEmpty())
        return Refuse(message, QStringLiteral("单据") + original + QStringLiteral("不是本店的销售单"));
    QVariant count;
    bool found = false;
    if (!ctx.store->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_Djh = ? AND f_Poslsh = ?")
                               .arg(MonthlyTableName(log.value(0, 1).toString(), QStringLiteral("Xykmx"))),
                           {original, transaction}, &count, &found, message))
        return false;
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
    binds.append(ctx.stamp());
    if (!ctx.store->exec(
            QStringLiteral(
                "INSERT INTO tbHostCardRefund (f_Poslsh, f_Ydjh, f_YposLsh, f_Jyje, f_Thje, f_Syybm, "
                "f_Djh, f_Bmbm, f_Rzrq, f_Jydm, f_Khxx, f_Jysk, f_Jyrq, f_2gxx, f_3gxx, f_zdxx, "
                "f_Sj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT "
                "(f_Poslsh) DO NOTHING"),
            binds, message))
        return false;
    // A retry finds its own row; anything else under the serial refuses.
    QString attached;
    DataPacket stored;
    if (!AttachedTo(*ctx.store, serial, &attached, &stored, message))
        return false;
    if (stored.rowCount() != 1 || stored.value(0, 0).toString() != original ||
        stored.value(0, 1).toString() != transaction || stored.value(0, 2).toLongLong() != fen ||
        stored.value(0, 3).toString() != r.cashier.trimmed())
        return Refuse(message, QStringLiteral("终端流水号") + serial +
                                   QStringLiteral("已登记为另一笔银行卡退款，没有作任何修改"));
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
    if (!store.query(QStringLiteral("SELECT f_Bmbm, f_Djh, f_Rzrq, f_Jydm, f_Khxx, f_Jyje, f_Jysk, f_Jyrq, "
                                    "f_2gxx, f_3gxx, f_zdxx, f_Poslsh, f_YposLsh, f_Syybm, f_Thje FROM "
                                    "tbHostCardRefund WHERE f_Ydjh = ? AND f_Thdjh IS NULL ORDER BY f_Sj, "
                                    "f_Poslsh"),
                     {original}, rows, message))
        return false;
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
        if (serial.isEmpty())
            continue;
        int n = 0;
        if (!store.execCount(QStringLiteral("UPDATE tbHostCardRefund SET f_Thdjh = ? WHERE f_Poslsh = ? AND "
                                            "f_Ydjh = ? AND f_Jyje = ? AND f_Thdjh IS NULL"),
                             {returnNumber, serial, original, fen}, &n, message))
            return false;
        if (n == 1)
            continue;
        // Not registered (the terminal's answer went straight into the
        // return): nothing to attach.
        QString attached;
        DataPacket stored;
        if (!AttachedTo(store, serial, &attached, &stored, message))
            return false;
        if (stored.rowCount() == 0)
            continue;
        if (!attached.isEmpty())
            return Refuse(message,
                          QStringLiteral("银行卡退款") + serial + QStringLiteral("已记入退货单") + attached);
        return Refuse(message,
                      QStringLiteral("银行卡退款") + serial + QStringLiteral("登记的原单或金额与退货单不同"));
    }
    return true;
}

} // namespace qiantai::host

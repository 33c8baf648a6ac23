/*
 * Forwards a till's offline sales from the standby database's outbox into the store, oldest entry
 * first. Each entry is decoded, its leased number is logged, its card transactions are registered
 * and the sale is recorded with a clock fixed at the time of sale. The entry is then marked stored
 * or conflict in the standby. A refusal becomes a conflict noted in both databases. A lost
 * connection, or a failure with no reason, stops the pass and leaves the entry waiting.
 * ForwarderLock keeps two processes from forwarding the same standby at once.
 */
#include "forwarder.h"

#include "cardconsumption.h"
#include "docnumbers.h"
#include "outbox.h"
#include "recording.h"

#include "base/logcategories.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qiantai::host {
namespace {

// One outbox row: its serial f_Xh, the document number, the month the sale was booked in, its
// "yyyyMMddHHmmss" stamp and the encoded sale.
struct Entry {
    qint64 id = 0;
    QString number, month, stamp;
    QByteArray content;
};

bool NextWaiting(Database& standby, Entry* e, bool* found, QString* message)
{
    DataPacket rows;
    // Only the lowest waiting serial is fetched, so entries are handled strictly in outbox order.
    if (!standby.query(
            QStringLiteral("SELECT f_Xh, f_Djh, f_Ny, f_Sj, f_Nr FROM tbStandbyOutbox WHERE f_Zt = ? "
                           "ORDER BY f_Xh LIMIT 1"),
            {int(OutboxState::Waiting)}, &rows, message))
        return false;
    *found = rows.rowCount() == 1;
    if (*found)
        *e = {rows.value(0, 0).toLongLong(), rows.value(0, 1).toString(), rows.value(0, 2).toString(),
              rows.value(0, 3).toString(), rows.value(0, 4).toByteArray()};
    return true;
}

bool Settle(Database& standby, const Entry& e, OutboxState state, const QString& stamp, const QString& why,
            QString* message)
{
    // The reason is cut to 255 characters and left empty for a stored entry.
    return standby.exec(
        QStringLiteral("UPDATE tbStandbyOutbox SET f_Zt = ?, f_Fssj = ?, f_Xx = ? WHERE f_Xh = ?"),
        {int(state), stamp, why.left(255), e.id}, message);
}

// A conflict is kept in the store too, for the day report of every till's
// conflicts; the standby's outbox keeps the sale itself.
bool NoteConflict(Database& store, const Entry& e, const QString& cashier, const QString& till,
                  const QString& stamp, const QString& why, QString* message)
{
    // DO NOTHING on (f_Djh, f_Zd) makes noting the same conflict again after a break harmless.
    return store.exec(
        QStringLiteral("INSERT INTO tbHostOfflineConflict (f_Djh, f_Zd, f_Syybm, f_Lxsj, f_Fssj, f_Xx) "
                       "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (f_Djh, f_Zd) DO NOTHING"),
        {e.number, till, cashier, e.stamp.left(14), stamp, why.left(255)}, message);
}

// A number from the till's lease has no line in the store's number log
// yet: it gets one when the store's lease records say the block is this
// till's. A number the store gave the till online has its line already.
bool LogLeasedNumber(Database& store, const SaleDocument& doc, const QString& till, const QString& stamp,
                     QString* message)
{
    // Every kind but StorePickup is numbered as a pre-sale: the first six characters are the month
    // and the rest is the serial. For example, the month text followed by "000042" gives n = 42.
    const bool preSale = doc.kind != SaleKind::StorePickup;
    const NumberKind kind = preSale ? NumberKind::PreSale : NumberKind::Sale;
    const QString month = preSale ? doc.number.left(6) : QString();
    const qint64 n = (preSale ? doc.number.mid(6) : doc.number).toLongLong();
    // The row is inserted only when a lease row for this kind, month and till covers n (f_Qsh to
    // f_Zzh). Otherwise nothing is inserted and no error is raised, and DO NOTHING keeps a line
    // already logged online.
    return store.exec(
        QStringLiteral("INSERT INTO tbHostDjhLog (f_Djh, f_Lx, f_Syybm, f_Gzbm, f_Sj) SELECT ?, ?, ?, ?, ? "
                       "WHERE EXISTS (SELECT 1 FROM tbHostNumberLease WHERE f_Lx = ? AND f_Ny = ? AND "
                       "f_Qsh <= ? AND f_Zzh >= ? AND f_Zd = ?) ON CONFLICT (f_Djh) DO NOTHING"),
        {doc.number, CounterKind(kind), doc.cashier, doc.group, stamp.left(14), CounterKind(kind), month, n,
         n, till},
        message);
}

// The bank card transactions registered in the standby while offline are
// registered in the store (once: the store's row names the standby's
// serial), and the sale's card rows take the store's serials.
bool RegisterCards(HostContext& ctx, Database& standby, SaleDocument* doc, QString* message)
{
    DataPacket rows;
    if (!standby.query(QStringLiteral("SELECT f_Lsh, f_Klx, f_Bmbm, f_Djh, f_Jydm, f_Khxx, f_Jyje, f_Jysk, "
                                      "f_Jyrq FROM tbKxfls WHERE f_Djh = ? ORDER BY f_Lsh"),
                       {doc->number}, &rows, message))
        return false;
    namespace slot = contract::bundle;
    DataPacket cards = packetFromVariant(doc->bundle.value(slot::Cards));
    const int serialColumn = cards.columnIndex(QStringLiteral("f_Poslsh"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString provisional = rows.value(r, 0).toString();
        // The mark is written to f_Qt, so a row registered on an earlier pass is found again by
        // document and mark, and its serial is reused instead of registering the card a second
        // time.
        const QString mark = QStringLiteral("离线流水") + provisional;
        QVariant v;
        bool found = false;
        if (!ctx.store->scalar(QStringLiteral("SELECT f_Lsh FROM tbKxfls WHERE f_Djh = ? AND f_Qt = ?"),
                               {doc->number, mark}, &v, &found, message))
            return false;
        QString serial = v.toString();
        if (!found) {
            QVariantList request;
            // The request is columns 1 to 8 of the standby row (card type through date), followed
            // by the mark.
            for (int c = 1; c <= 8; ++c)
                request.append(rows.value(r, c));
            request.append(mark);
            if (!RecordConsumption(ctx, request, &serial, message))
                return false;
        }
        // Each card row in the sale that carries the provisional standby serial takes the store's
        // serial.
        for (int c = 0; c < cards.rowCount(); ++c)
            if (cards.value(c, serialColumn).toString() == provisional)
                cards.setValue(c, serialColumn, serial);
    }
    // The bundle is rewritten only when the standby held card rows for the document.
    if (rows.rowCount() > 0)
        doc->bundle[slot::Cards] = packetToVariant(cards);
    return true;
}

} // namespace

bool ForwardOutbox(Database& store, Database& standby, const QString& till, ForwardSummary* summary,
                   QString* message)
{
    for (;;) {
        Entry e;
        bool found = false;
        if (!NextWaiting(standby, &e, &found, message))
            return false;
        if (!found)
            return true;
        const QDateTime now = store.clock().now();
        const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
        SaleDocument doc;
        QString why;
        if (!DecodeSale(e.content, &doc, &why)) {
            if (!NoteConflict(store, e, QString(), till, stamp, why, message) ||
                !Settle(standby, e, OutboxState::Conflict, stamp, why, message))
                return false;
            ++summary->conflicts;
            continue;
        }
        // The sale is booked as it was made: its day, time and month.
        QDateTime soldAt = QDateTime::fromString(e.stamp, QStringLiteral("yyyyMMddHHmmss"));
        if (!soldAt.isValid())
            soldAt = now;
        // The fixed clock lives for this iteration, and ctx points to it, so ctx.today() and
        // ctx.stamp() give the time of the sale.
        const FixedHostClock clock(soldAt);
        HostContext ctx;
        ctx.store = &store;
        ctx.clock = &clock;
        ctx.sessionMonth = e.month;
        ctx.till = till;
        // Both callbacks capture doc, e, stamp and ctx by reference, which are valid only during
        // this iteration's recording.
        ctx.bookOverdrawn = [&](const QString& group, const QString& product, double quantity, QString* m) {
            return store.exec(
                QStringLiteral("INSERT INTO tbHostOverdrawn (f_Djh, f_Gzbm, f_Spbm, f_Sl, f_Rq) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT (f_Djh, f_Spbm) DO NOTHING"),
                {doc.number, group, product, quantity, ctx.today()}, m);
        };
        ctx.beforeSaleCommit = [&](const QString&, const QString&, QString* m) {
            return store.exec(
                QStringLiteral("INSERT INTO tbHostOfflineSale (f_Djh, f_Syybm, f_Zd, f_Lxsj, f_Fssj) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT (f_Djh) DO NOTHING"),
                {doc.number, doc.cashier, till, e.stamp, stamp}, m);
        };
        double points = 0;
        // The chain stops at the first step that fails, and `why` holds that step's reason.
        const bool stored = LogLeasedNumber(store, doc, till, stamp, &why) &&
                            RegisterCards(ctx, standby, &doc, &why) &&
                            RecordSaleDocument(ctx, doc, &points, &why);
        // A lost connection, or a failure with no reason, means the store could not be asked, so
        // the entry stays waiting and the pass ends. Any other failure is a refusal and is kept as
        // a conflict.
        if (!stored && (store.connectionLost() || why.isEmpty())) {
            *message = why;
            return false;
        }
        if (!stored && !NoteConflict(store, e, doc.cashier, till, stamp, why, message))
            return false; // the next pass meets the same refusal and notes it
        if (!Settle(standby, e, stored ? OutboxState::Stored : OutboxState::Conflict, stamp,
                    stored ? QString() : why, message))
            return false; // sent: the next pass finds it stored with this content
        if (stored) {
            ++summary->stored;
            qCInfo(lcHostStore).noquote() << "offline sale" << doc.number << "forwarded";
        } else {
            ++summary->conflicts;
            qCWarning(lcHostStore).noquote() << "offline sale" << doc.number << "kept as a conflict:" << why;
        }
    }
}

ForwarderLock::ForwarderLock(const QString& standbyPath) : path_(standbyPath + QStringLiteral(".forward")) {}

ForwarderLock::~ForwarderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Calling acquire again while the lock is held returns true without reopening the file.
bool ForwarderLock::acquire()
{
    if (fd_ >= 0)
        return true;
    // O_CLOEXEC keeps child processes from inheriting the descriptor and, with it, the lock.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The lock is non-blocking, so a second forwarder fails at once instead of waiting; closing
    // the descriptor releases it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

} // namespace qiantai::host

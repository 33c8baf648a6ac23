/*
 * Drives selling from the standby database while the store database is out of reach. open builds
 * the object around a standby connection. enter points the HostContext's store at the standby
 * after checking that it holds a complete copy, and leave points it back. While offline, allocate
 * hands out leased numbers and logs them, and record writes the sale through RecordSaleDocument
 * with an outbox row hooked into its commit. Sellable, offerRefusal and recordCardConsumption turn
 * away what needs the live store, and active_ is the flag that state reports.
 */
#include "offlineselling.h"

#include "cardconsumption.h"
#include "numberleases.h"
#include "outbox.h"
#include "standbycopy.h"
#include "standbystore.h"

#include "base/logcategories.h"

namespace qiantai::host {
namespace {

// Every kind other than store pickup is numbered as a pre-sale.
bool IsPreSale(SaleKind kind)
{
    return kind != SaleKind::StorePickup;
}

bool Refuse(QString* message, const QString& text)
{
    *message = text;
    return false;
}

} // namespace

std::unique_ptr<OfflineSelling> OfflineSelling::open(const QString& path, const HostClock* clock,
                                                     QString* error)
{
    // When OpenStandby yields null, error is already set and no object is created.
    std::unique_ptr<Database> standby = OpenStandby(path, clock, error);
    if (!standby)
        return nullptr;
    return std::unique_ptr<OfflineSelling>(new OfflineSelling(std::move(standby)));
}

bool OfflineSelling::enter(HostContext& ctx, QString* why)
{
    QString copied;
    // An empty copy time means no complete copy has been made yet.
    if (!StandbyCopyTime(*standby_, &copied, why))
        return false;
    if (copied.isEmpty())
        return Refuse(why, QStringLiteral("备用数据库还没有门店数据的完整副本"));
    Database* store = ctx.store;
    // The store is swapped before the month is read, so accountingMonth reads the standby. Each
    // failure puts the caller's store back, leaving ctx as it was.
    ctx.store = standby_.get();
    QString month;
    if (!ctx.accountingMonth(&month, why) || !standby_->ensureMonth(month, why)) {
        ctx.store = store;
        return false;
    }
    // active_ becomes true only after the month exists in the standby.
    active_ = true;
    qCWarning(lcHostStore).noquote() << "selling offline from the standby copied at" << copied << "in month"
                                     << month;
    return true;
}

void OfflineSelling::leave(HostContext& ctx, Database& store)
{
    // leave does not check active_: the context is pointed at `store` whatever state it was in.
    ctx.store = &store;
    active_ = false;
    qCInfo(lcHostStore).noquote() << "selling online again";
}

bool OfflineSelling::allocate(HostContext& ctx, NumberKind kind, const QString& cashier, const QString& group,
                              QString* number, QString* message)
{
    Database& s = *standby_;
    QVariant v;
    bool found = false;
    if (!s.scalar(QStringLiteral("SELECT f_Zt FROM tbZyda WHERE f_Zybm = ?"), {cashier}, &v, &found, message))
        return false;
    // Only a cashier whose f_Zt is 1 may take a number; the message tells a missing cashier from a
    // stopped one.
    if (!found || v.toInt() != 1)
        return Refuse(message, QStringLiteral("收银员") + cashier +
                                   (found ? QStringLiteral("已停用") : QStringLiteral("不存在")) +
                                   QStringLiteral("，不能取单据号"));
    // Any row for the group in tbBmda is enough.
    if (!s.scalar(QStringLiteral("SELECT 1 FROM tbBmda WHERE f_Bmbm = ?"), {group}, &v, &found, message))
        return false;
    if (!found)
        return Refuse(message,
                      QStringLiteral("柜组") + group + QStringLiteral("在部门档案中不存在，不能取单据号"));
    QString month;
    // The month picks the pre-sale lease to draw from; sale numbers are leased without a month.
    if (!ctx.accountingMonth(&month, message) || !TakeLeasedNumber(s, kind, month, number, message))
        return false;
    // A till that dies here only leaves a gap in its lease.
    return s.exec(QStringLiteral("INSERT INTO tbHostDjhLog (f_Djh, f_Lx, f_Syybm, f_Gzbm, f_Sj) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {*number, CounterKind(kind), cashier, group, ctx.stamp()}, message);
}

bool OfflineSelling::record(HostContext& ctx, const SaleDocument& doc, const QString& givenOnline,
                            double* pointsAmount, QString* message)
{
    Database& s = *standby_;
    QVariant v;
    bool logged = false;
    // logged is true when the number was allocated offline, or was learned here earlier.
    if (!s.scalar(QStringLiteral("SELECT 1 FROM tbHostDjhLog WHERE f_Djh = ?"), {doc.number}, &v, &logged,
                  message))
        return false;
    // The document was begun online: its number is the store's, logged
    // there already, and the standby learns it now.
    if (!logged && !doc.number.isEmpty() && doc.number == givenOnline &&
        !s.exec(QStringLiteral("INSERT INTO tbHostDjhLog (f_Djh, f_Lx, f_Syybm, f_Gzbm, f_Sj) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {doc.number, CounterKind(IsPreSale(doc.kind) ? NumberKind::PreSale : NumberKind::Sale),
                 doc.cashier, doc.group, ctx.stamp()},
                message))
        return false;
    const QString stamp = ctx.stamp();
    // The hook runs from RecordSaleDocument before it commits, so the outbox row gets the month
    // and digest that the recording computed and is committed along with the sale.
    ctx.beforeSaleCommit = [&](const QString& month, const QString& digest, QString* why) {
        return AddToOutbox(s, doc, month, digest, stamp, why);
    };
    const bool recorded = RecordSaleDocument(ctx, doc, pointsAmount, message);
    // The hook holds references to this call's locals, so it is cleared whether or not the
    // recording succeeded.
    ctx.beforeSaleCommit = nullptr;
    if (recorded)
        qCInfo(lcHostStore).noquote() << "sale" << doc.number << "recorded offline";
    return recorded;
}

bool OfflineSelling::Sellable(const SaleDocument& doc, QString* message)
{
    namespace slot = contract::bundle;
    namespace text = contract::offline;
    // Each check returns at once, so only the first reason found is reported.
    if (doc.kind == SaleKind::CentralDelivery)
        return Refuse(message, text::CentralDeliveryRefusal());
    const DataPacket pay = packetFromVariant(doc.bundle.value(slot::Payments));
    // The payment type column is found by name, then every payment row is checked; the first
    // refused type returns.
    const int type = pay.columnIndex(QStringLiteral("f_Zffs"));
    for (int r = 0; r < pay.rowCount(); ++r) {
        switch (pay.value(r, type).toInt()) {
        case paytype::CustomerAccount:
            return Refuse(message, text::CustomerAccountRefusal());
        case paytype::MemberCard:
            return Refuse(message, text::MemberCardRefusal());
        case paytype::Certificate:
            return Refuse(message, text::CertificateRefusal());
        default:
            break;
        }
    }
    // A collection list counts only when some entry is non-blank, so a list of empty strings is no
    // collection.
    const auto listed = [](const QVariant& v) {
        for (const QVariant& n : v.toList())
            if (!n.toString().trimmed().isEmpty())
                return true;
        return false;
    };
    // A non-zero suspend flag, or any listed collected sale or pre-sale, refuses the document.
    if (doc.bundle.value(slot::SuspendFlag).toInt() != 0 || listed(doc.bundle.value(slot::CollectedSales)) ||
        listed(doc.bundle.value(slot::CollectedPreSales)))
        return Refuse(message, text::CollectionRefusal());
    return true;
}

QString OfflineSelling::offerRefusal(HostContext& ctx, const QString& product, const QString& department)
{
    // An offer runs today when today lies between f_Ksrq and f_Jsrq, both inclusive.
    const QString today = ctx.today();
    QVariant v;
    bool found = false;
    QString message;
    // f_Bmbm matches as a prefix of the department, compared on the department's first
    // length(f_Bmbm) characters: an offer for "01" covers department "0103".
    if (!standby_->scalar(
            QStringLiteral("SELECT 1 FROM tbXsxl WHERE f_Spbm = ? AND f_Ksrq <= ? AND f_Jsrq >= ? "
                           "AND substr(CAST(? AS VARCHAR(20)), 1, length(f_Bmbm)) = f_Bmbm"),
            {product, today, today, department}, &v, &found, &message))
        return message;
    // A failed lookup returns the database's message as the refusal. Otherwise a product with an
    // offer today gets the offline offer text, and one without is told it has no offer today.
    return found ? contract::offline::OfferRefusal(product)
                 : QStringLiteral("商品") + product + QStringLiteral("今天没有限时限量活动");
}

bool OfflineSelling::recordCardConsumption(HostContext& ctx, const QVariantList& request, QString* serial,
                                           QString* message)
{
    // A request whose first field trims to "3" is refused with the certificate text.
    if (request.value(0).toString().trimmed() == QLatin1String("3"))
        return Refuse(message, contract::offline::CertificateRefusal());
    // The standby's own register holds only what was registered offline.
    return RecordConsumption(ctx, request, serial, message);
}

bool OfflineSelling::state(const QString& document, contract::GetOfflineState::Answer* answer,
                           QString* message)
{
    // The unsent count covers outbox rows still waiting.
    answer->offline = active_;
    if (!UnsentSales(*standby_, &answer->unsent, message))
        return false;
    // recordedOffline is reset first, so a blank document answers false without a lookup.
    answer->recordedOffline = false;
    return document.trimmed().isEmpty() ||
           RecordedOffline(*standby_, document.trimmed(), &answer->recordedOffline, message);
}

} // namespace qiantai::host

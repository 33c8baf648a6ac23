/*
 * Checks and stores the units a sale sells by serial number in tbXlhjl, one row per unit with its
 * document, line, kind and month, and the return that took it back in f_Thdjh, NULL while the
 * customer has it. A sale goes through ReadSoldSerials, then CheckSerialCounts against the line
 * quantities, then StoreSoldSerials inside the caller's transaction. A return reads the sale's
 * units with ReadDocumentUnits and its own with ReadReturnedUnits, matches them in
 * CheckReturnedUnits and books them with MarkSerialsReturned. HolderOf supplies the document named
 * when a unit still out blocks a sale, and FindSerial joins each record to its month's header for
 * lookups.
 */
#include "serials.h"

#include "base/serialnumber.h"
#include "qiantai/hostcontract.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <cmath>

namespace qiantai::host {
namespace {

// Sets the message and returns false, so each check can refuse with a single return statement.
bool Refuse(QString* message, const QString& text)
{
    *message = text;
    return false;
}

// The kind code "YXS" picks the Yxsmxzb tables of the month and every other kind picks Xsmxzb.
QString HeaderTable(const QString& kindCode, const QString& month)
{
    return MonthlyTableName(month, kindCode == QLatin1String("YXS") ? QStringLiteral("Yxsmxzb")
                                                                    : QStringLiteral("Xsmxzb"));
}

// The refusal names the serial, the product and the document that sold the unit and has not taken
// it back.
QString SoldRefusal(const QString& serial, const QString& product, const QString& document)
{
    return QStringLiteral("序列号") + serial + QStringLiteral("的商品") + product +
           QStringLiteral("已经售出（单据") + document + QStringLiteral("），尚未退货，不能再次销售");
}

// The document holding the unsold-again unit, if any.
bool HolderOf(Database& store, const QString& product, const QString& serial, QString* document, bool* found,
              QString* message)
{
    // Only rows with no return document count, so a unit sold and then returned never blocks a new
    // sale. When no row matches, found is false and the document is the empty text of an invalid
    // QVariant.
    QVariant v;
    if (!store.scalar(
            QStringLiteral("SELECT f_Djh FROM tbXlhjl WHERE f_Spbm = ? AND f_Xlh = ? AND f_Thdjh IS "
                           "NULL"),
            {product, serial}, &v, found, message))
        return false;
    *document = v.toString();
    return true;
}

// The packet has each of `columns`.
bool HasColumns(const DataPacket& p, std::initializer_list<const char*> columns, QString* message)
{
    // Refuses at the first missing column and names it.
    for (const char* c : columns)
        if (!p.hasColumn(QString::fromLatin1(c)))
            return Refuse(message, QStringLiteral("序列号明细缺少列：") + QString::fromLatin1(c));
    return true;
}

QString UnitRow(int r)
{
    return QStringLiteral("序列号明细第%1行").arg(r + 1);
}

// Row `r` of a units packet: its line (f_Dnxh), a whole number below
// `lines`, else refused with `badLine` after the row's name.
bool ReadUnitLine(const DataPacket& p, int r, int lines, const QString& badLine, int* line, QString* message)
{
    bool isNumber = false;
    const double place = p.value(r, QStringLiteral("f_Dnxh")).toDouble(&isNumber);
    if (!isNumber || !std::isfinite(place) || place != std::trunc(place) || place < 0 || place >= lines)
        return Refuse(message, UnitRow(r) + badLine);
    *line = int(place);
    return true;
}

// Row `r` of a units packet: its serial (f_Xlh), normalised and checked.
bool ReadUnitSerial(const DataPacket& p, int r, QString* serial, QString* message)
{
    *serial = NormalisedSerial(p.value(r, QStringLiteral("f_Xlh")).toString());
    // The serial is normalised before it is checked, so the stored and compared form is always the
    // normalised one.
    const SerialTextFault fault = CheckSerialText(*serial);
    if (fault != SerialTextFault::None)
        return Refuse(message, UnitRow(r) + QStringLiteral("：") + SerialTextFaultMessage(fault));
    return true;
}

} // namespace

bool ReadSoldSerials(const QVariant& packet, const DataPacket& lines, QList<SoldSerial>* out,
                     QString* message)
{
    // On a refusal `out` still holds the rows read before the failing one.
    out->clear();
    // An absent or null packet means the sale names no serials and succeeds with an empty list.
    if (!packet.isValid() || packet.isNull())
        return true;
    bool ok = false;
    const DataPacket p = packetFromVariant(packet, &ok);
    if (!ok)
        return Refuse(message, QStringLiteral("付款资料的第6项不是序列号明细"));
    if (!HasColumns(p, {"f_Dnxh", "f_Spbm", "f_Xlh"}, message))
        return false;
    // Keys join product and serial with a unit separator, so one serial may appear under two
    // products, and "A" with "BC" stays distinct from "AB" with "C".
    QSet<QString> seen;
    for (int r = 0; r < p.rowCount(); ++r) {
        SoldSerial s;
        if (!ReadUnitLine(p, r, lines.rowCount(), QStringLiteral("的行号不是销售明细中的一行"), &s.line,
                          message))
            return false;
        s.product = p.value(r, QStringLiteral("f_Spbm")).toString().trimmed();
        // Both sides are trimmed before comparison, so surrounding spaces in either packet do not
        // cause a refusal.
        if (s.product != lines.value(s.line, QStringLiteral("f_Spbm")).toString().trimmed())
            return Refuse(message, UnitRow(r) + QStringLiteral("的商品与销售明细第%1行不同").arg(s.line + 1));
        if (!ReadUnitSerial(p, r, &s.serial, message))
            return false;
        if (seen.contains(s.product + QLatin1Char('\x1f') + s.serial))
            return Refuse(message, QStringLiteral("序列号") + s.serial + QStringLiteral("在本单中重复"));
        seen.insert(s.product + QLatin1Char('\x1f') + s.serial);
        out->append(s);
    }
    return true;
}

bool CheckSerialCounts(const DataPacket& lines, const QList<bool>& tracked, const QList<SoldSerial>& serials,
                       QString* message)
{
    // Counts serials per line; each s.line must be below lines.rowCount(), which ReadSoldSerials
    // ensures, or the increment indexes past the list.
    QList<int> given(lines.rowCount(), 0);
    for (const SoldSerial& s : serials)
        ++given[s.line];
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString line = QStringLiteral("销售明细第%1行").arg(r + 1);
        // tracked.value(r) is false for a row beyond the tracked list, so such a line is treated
        // as untracked.
        if (!tracked.value(r)) {
            if (given[r] > 0)
                return Refuse(message, line + QStringLiteral("的商品不按序列号管理，不能带序列号"));
            continue;
        }
        const double q = lines.value(r, QStringLiteral("f_Xssl")).toDouble();
        // A tracked line needs a whole quantity of at least 1 and exactly that many serials:
        // quantity 2 with two serials passes, with one it is refused, and quantity 0.5 or 0 is
        // refused outright.
        if (q < 1 || q != std::trunc(q))
            return Refuse(message, line + QStringLiteral("的商品按序列号管理，数量必须是正整数"));
        if (given[r] != int(q))
            return Refuse(
                message,
                line + QStringLiteral("的商品按序列号管理：数量%1，序列号%2个").arg(int(q)).arg(given[r]));
    }
    return true;
}

bool StoreSoldSerials(Database& store, const QString& number, const QString& kindCode, const QString& month,
                      const QList<SoldSerial>& serials, QString* message)
{
    // The unique rule on units not returned decides between two tills: the
    // later insert adds nothing and is refused with the earlier's document.
    static const QString insert = QStringLiteral(
        "INSERT INTO tbXlhjl (f_Xlh, f_Spbm, f_Djh, f_Dnxh, f_Lx, f_Ny) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING");
    // Stops at the first unit that cannot be stored; units inserted before it stay in the caller's
    // transaction for it to undo.
    for (const SoldSerial& s : serials) {
        int added = 0;
        if (!store.execCount(insert, {s.serial, s.product, number, s.line, kindCode, month}, &added, message))
            return false;
        // An insert that adds no row hit an existing unit not yet returned.
        if (added == 1)
            continue;
        QString holder;
        bool found = false;
        if (!HolderOf(store, s.product, s.serial, &holder, &found, message))
            return false;
        // If no holder is visible, the refusal names this document itself.
        return Refuse(message, SoldRefusal(s.serial, s.product, found ? holder : number));
    }
    return true;
}

bool CheckSerialSellable(Database& store, const QString& product, const QString& serial, QString* message)
{
    // Normalises and checks the text the same way a sale's packet is read, and trims the product
    // for both the lookup and the message.
    const QString s = NormalisedSerial(serial);
    const SerialTextFault fault = CheckSerialText(s);
    if (fault != SerialTextFault::None)
        return Refuse(message, SerialTextFaultMessage(fault));
    QString holder;
    bool found = false;
    if (!HolderOf(store, product.trimmed(), s, &holder, &found, message))
        return false;
    // True when no unit is out; otherwise the refusal sets the message and yields false.
    return !found || Refuse(message, SoldRefusal(s, product.trimmed(), holder));
}

bool MarkSerialsReturned(Database& store, const QString& saleNumber, const QString& returnNumber,
                         const QStringList& serials, const QString& when, QString* message)
{
    // Refused before any row is touched.
    if (returnNumber.trimmed().isEmpty())
        return Refuse(message, QStringLiteral("退货单据号不能为空"));
    // Serials are compared after normalisation, so two spellings of one unit in one call are
    // refused as a repeat.
    QSet<QString> done;
    for (const QString& given : serials) {
        const QString s = NormalisedSerial(given);
        if (done.contains(s))
            return Refuse(message, QStringLiteral("序列号") + s + QStringLiteral("在本次退货中重复"));
        done.insert(s);
        int n = 0;
        // The update matches only this sale's unit that is still out; exactly one row must change,
        // so a serial the sale never sold or one already returned is refused.
        if (!store.execCount(QStringLiteral("UPDATE tbXlhjl SET f_Thdjh = ?, f_Thsj = ? WHERE f_Djh = ? AND "
                                            "f_Xlh = ? AND f_Thdjh IS NULL"),
                             {returnNumber.trimmed(), when, saleNumber.trimmed(), s}, &n, message))
            return false;
        if (n != 1)
            return Refuse(message, QStringLiteral("序列号") + s + QStringLiteral("不是单据") +
                                       saleNumber.trimmed() + QStringLiteral("售出且未退货的商品"));
    }
    return true;
}

// Columns are read by position; COALESCE turns a unit still out into an empty returnedBy.
bool ReadDocumentUnits(Database& store, const QString& saleNumber, QList<DocumentUnit>* out, QString* message)
{
    out->clear();
    DataPacket units;
    if (!store.query(
            QStringLiteral("SELECT f_Dnxh, f_Xlh, COALESCE(f_Thdjh, '') FROM tbXlhjl WHERE f_Djh = ? "
                           "ORDER BY f_Dnxh, f_Xlh"),
            {saleNumber}, &units, message))
        return false;
    for (int r = 0; r < units.rowCount(); ++r)
        out->append({units.value(r, 0).toInt(), units.value(r, 1).toString(), units.value(r, 2).toString()});
    return true;
}

bool ReadReturnedUnits(const DataPacket& packet, QList<ReturnedUnit>* out, QString* message)
{
    out->clear();
    // An empty packet succeeds without its columns being checked.
    if (packet.rowCount() == 0)
        return true;
    if (!HasColumns(packet, {"f_Dnxh", "f_Xlh"}, message))
        return false;
    for (int r = 0; r < packet.rowCount(); ++r) {
        ReturnedUnit u;
        // The original's lines are checked against the sale later.
        if (!ReadUnitLine(packet, r, 1000001, QStringLiteral("的原单行号不正确"), &u.line, message) ||
            !ReadUnitSerial(packet, r, &u.serial, message))
            return false;
        out->append(u);
    }
    return true;
}

bool CheckReturnedUnits(const QString& original, const QList<QPair<int, double>>& taken,
                        const QList<DocumentUnit>& sold, const QList<ReturnedUnit>& given, QString* message)
{
    // Maps each line taken back to its quantity; a line listed twice keeps the later quantity.
    QHash<int, double> quantity;
    for (const auto& [line, q] : taken)
        quantity.insert(line, q);
    // A line counts as tracked when the sale recorded at least one unit on it.
    QSet<int> tracked;
    for (const DocumentUnit& u : sold)
        tracked.insert(u.line);
    QSet<QString> seen;
    QHash<int, int> count;
    // Each named unit must, in this order, be on a line the return takes back, be on a tracked
    // line, not repeat an earlier serial and be a unit of that line still with the customer.
    for (const ReturnedUnit& g : given) {
        const QString line = QStringLiteral("原单第%1行").arg(g.line + 1);
        if (!quantity.contains(g.line))
            return Refuse(message, QStringLiteral("序列号") + g.serial + QStringLiteral("的") + line +
                                       QStringLiteral("不在本次退货中"));
        if (!tracked.contains(g.line))
            return Refuse(message, line + QStringLiteral("的商品不按序列号管理，不能带序列号"));
        if (seen.contains(g.serial))
            return Refuse(message, QStringLiteral("序列号") + g.serial + QStringLiteral("在本次退货中重复"));
        seen.insert(g.serial);
        // Both line and serial must match, so the right serial named under another line of the
        // same sale is refused.
        const bool out = std::any_of(sold.begin(), sold.end(), [&](const DocumentUnit& u) {
            return u.line == g.line && u.serial == g.serial && u.returnedBy.isEmpty();
        });
        if (!out)
            return Refuse(message, QStringLiteral("序列号") + g.serial + QStringLiteral("不是原单") +
                                       original + line + QStringLiteral("售出且未退货的商品"));
        ++count[g.line];
    }
    // Every tracked line taken back must name as many serials as its quantity, within 1e-6: taking
    // back 2 with one serial is refused, and so is taking back 2 with none. Untracked lines are
    // skipped, since any serial on them was refused above.
    for (const auto& [line, q] : taken) {
        if (!tracked.contains(line) || std::fabs(q - count.value(line)) < 1e-6)
            continue;
        return Refuse(message, QStringLiteral("原单第%1行的商品按序列号管理：退货数量%2，序列号%3个")
                                   .arg(line + 1)
                                   .arg(QString::number(q, 'g', 12))
                                   .arg(count.value(line)));
    }
    return true;
}

// The serial is normalised before lookup; a product with no tbSpda record gives an empty name, and
// rows come newest month first.
bool FindSerial(Database& store, const QString& serial, QList<SerialRecord>* out, QString* message)
{
    out->clear();
    DataPacket units;
    if (!store.query(
            QStringLiteral("SELECT x.f_Xlh, x.f_Spbm, COALESCE(s.f_Spmc, ''), x.f_Djh, x.f_Lx, x.f_Ny, "
                           "COALESCE(x.f_Thdjh, ''), COALESCE(x.f_Thsj, '') FROM tbXlhjl x LEFT JOIN "
                           "tbSpda s ON s.f_Spbm = x.f_Spbm WHERE x.f_Xlh = ? ORDER BY x.f_Ny DESC, "
                           "x.f_Djh DESC"),
            {NormalisedSerial(serial)}, &units, message))
        return false;
    for (int r = 0; r < units.rowCount(); ++r) {
        SerialRecord rec;
        rec.serial = units.value(r, 0).toString();
        rec.product = units.value(r, 1).toString();
        rec.productName = units.value(r, 2).toString();
        rec.document = units.value(r, 3).toString();
        rec.kindCode = units.value(r, 4).toString();
        rec.month = units.value(r, 5).toString();
        rec.returnDocument = units.value(r, 6).toString();
        rec.returnedAt = units.value(r, 7).toString();
        // The header is looked up only when the month's table exists; when it does not, or the
        // document has no single header row, date, group, cashier and customer stay empty.
        const QString header = HeaderTable(rec.kindCode, rec.month);
        if (!header.isEmpty() && store.tableExists(header)) {
            DataPacket h;
            if (!store.query(QStringLiteral("SELECT h.f_Rzrq, h.f_Bmbm, COALESCE(b.f_Bmmc, ''), h.f_Syybm, "
                                            "h.f_Syymc, h.f_Khxx FROM %1 h LEFT JOIN tbBmda b ON b.f_Bmbm = "
                                            "h.f_Bmbm WHERE h.f_Djh = ?")
                                 .arg(header),
                             {rec.document}, &h, message))
                return false;
            if (h.rowCount() == 1) {
                rec.date = h.value(0, 0).toString();
                rec.group = h.value(0, 1).toString();
                rec.groupName = h.value(0, 2).toString();
                rec.cashier = h.value(0, 3).toString();
                rec.cashierName = h.value(0, 4).toString();
                rec.customerInfo = h.value(0, 5).toString();
            }
        }
        out->append(rec);
    }
    return true;
}

} // namespace qiantai::host

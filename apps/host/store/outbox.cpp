/*
 * Keeps offline sales in the standby's outbox and turns a SaleDocument into bytes and back.
 * EncodeSale writes a version, the kind, twelve text fields in a fixed order, the amount, the line
 * packet and the bundle; DecodeSale reads the same order and refuses anything that does not match
 * it exactly. Packets and lists inside the bundle are written with tags, so they can nest. The
 * outbox functions insert rows as Waiting and read back the waiting count, the conflicts and
 * whether a number was recorded.
 */
#include "outbox.h"

#include <QDataStream>
#include <QIODevice>

namespace qiantai::host {
namespace {

// Version of the encoding, first in the bytes.
constexpr quint32 EncodingVersion = 1;

// A value's own tag: packets and lists nest; anything else is a plain
// QVariant the stream knows.
enum Tag : quint8 { PlainValue = 0, PacketValue = 1, ListValue = 2 };

void WriteValue(QDataStream& out, const QVariant& v);

void WritePacket(QDataStream& out, const DataPacket& p)
{
    // A packet is written as its column count, each column's name, type and size, the row count,
    // then each row's values in column order; ReadPacket reads exactly this layout.
    out << qint32(p.columnCount());
    for (const DataColumn& c : p.columns())
        out << c.name << qint32(c.type) << qint32(c.size);
    out << qint32(p.rowCount());
    for (int r = 0; r < p.rowCount(); ++r)
        for (const QVariant& v : p.row(r))
            WriteValue(out, v);
}

void WriteValue(QDataStream& out, const QVariant& v)
{
    bool isPacket = false;
    // A packet travels inside a QVariant, so it is recognised through packetFromVariant before the
    // list and plain cases are tried.
    const DataPacket p = packetFromVariant(v, &isPacket);
    if (isPacket) {
        out << quint8(PacketValue);
        WritePacket(out, p);
    } else if (v.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList list = v.toList();
        out << quint8(ListValue) << qint32(list.size());
        for (const QVariant& item : list)
            WriteValue(out, item);
    } else {
        out << quint8(PlainValue) << v;
    }
}

// Nesting deeper than a bundle's is not a sale.
constexpr int MaxDepth = 8;

bool ReadValue(QDataStream& in, QVariant* v, int depth);

bool ReadPacket(QDataStream& in, DataPacket* p, int depth)
{
    qint32 columns = 0;
    in >> columns;
    // A column count that is negative or over 1000 is refused before any column is read.
    if (in.status() != QDataStream::Ok || columns < 0 || columns > 1000)
        return false;
    QList<DataColumn> cols;
    for (qint32 i = 0; i < columns; ++i) {
        DataColumn c;
        qint32 type = 0, size = 0;
        in >> c.name >> type >> size;
        // A type outside Text..DateTime refuses the whole packet.
        if (type < int(FieldType::Text) || type > int(FieldType::DateTime))
            return false;
        c.type = FieldType(type);
        c.size = size;
        cols.append(c);
    }
    *p = DataPacket(cols);
    qint32 rows = 0;
    in >> rows;
    if (in.status() != QDataStream::Ok || rows < 0)
        return false;
    for (qint32 r = 0; r < rows; ++r) {
        QVariantList values;
        // Each row must supply exactly `columns` values, each read one level deeper.
        for (qint32 c = 0; c < columns; ++c) {
            QVariant v;
            if (!ReadValue(in, &v, depth + 1))
                return false;
            values.append(v);
        }
        p->appendRow(values);
    }
    return in.status() == QDataStream::Ok;
}

bool ReadValue(QDataStream& in, QVariant* v, int depth)
{
    // Depth grows by one for each list item or packet cell, so nesting deeper than 8 fails the
    // read instead of recursing further.
    if (depth > MaxDepth)
        return false;
    quint8 tag = 0;
    in >> tag;
    switch (tag) {
    case PlainValue:
        in >> *v;
        break;
    case PacketValue: {
        DataPacket p;
        if (!ReadPacket(in, &p, depth))
            return false;
        *v = packetToVariant(p);
        break;
    }
    case ListValue: {
        qint32 n = 0;
        in >> n;
        // The item count is checked before the loop; a negative count refuses the value.
        if (in.status() != QDataStream::Ok || n < 0)
            return false;
        QVariantList list;
        for (qint32 i = 0; i < n; ++i) {
            QVariant item;
            if (!ReadValue(in, &item, depth + 1))
                return false;
            list.append(item);
        }
        *v = list;
        break;
    }
    default:
        return false;
    }
    // A value read from a stream that ran short reports false, even when its tag was known.
    return in.status() == QDataStream::Ok;
}

QStringList Texts(const SaleDocument& d)
{
    // This order is the encoding's order: DecodeSale reads texts[0]..texts[11] by the same
    // positions, so changing one side needs the other side and the count check of 12 changed too.
    return {d.number, d.cashier,   d.cashierName, d.operatorTag, d.salesperson,   d.salespersonName,
            d.group,  d.warehouse, d.centre,      d.cardNo,      d.memberAccount, d.customerInfo};
}

} // namespace

QByteArray EncodeSale(const SaleDocument& doc)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Both directions fix the stream version, so the bytes do not depend on the running Qt's
    // default.
    out.setVersion(QDataStream::Qt_6_0);
    out << EncodingVersion << qint32(doc.kind) << Texts(doc) << doc.amount;
    WritePacket(out, doc.lines);
    WriteValue(out, doc.bundle);
    return bytes;
}

bool DecodeSale(const QByteArray& bytes, SaleDocument* doc, QString* error)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    qint32 kind = 0;
    QStringList texts;
    SaleDocument d;
    in >> version >> kind >> texts >> d.amount;
    QVariant bundle;
    // read is false for a wrong version, a text count other than 12, a bad packet or bundle, or
    // bytes left over after the bundle.
    const bool read = in.status() == QDataStream::Ok && version == EncodingVersion && texts.size() == 12 &&
                      ReadPacket(in, &d.lines, 0) && ReadValue(in, &bundle, 0) && in.atEnd();
    // kind must lie between StorePickup and CentralDelivery as integers.
    const bool knownKind = kind >= int(SaleKind::StorePickup) && kind <= int(SaleKind::CentralDelivery);
    // Every failure gets the same message, and *doc is left unchanged.
    if (!read || !knownKind || bundle.metaType() != QMetaType::fromType<QVariantList>()) {
        *error = QStringLiteral("离线单据的内容无法读取");
        return false;
    }
    d.kind = SaleKind(kind);
    d.number = texts[0];
    d.cashier = texts[1];
    d.cashierName = texts[2];
    d.operatorTag = texts[3];
    d.salesperson = texts[4];
    d.salespersonName = texts[5];
    d.group = texts[6];
    d.warehouse = texts[7];
    d.centre = texts[8];
    d.cardNo = texts[9];
    d.memberAccount = texts[10];
    d.customerInfo = texts[11];
    d.bundle = bundle.toList();
    *doc = d;
    return true;
}

bool AddToOutbox(Database& standby, const SaleDocument& doc, const QString& month, const QString& digest,
                 const QString& stamp, QString* message)
{
    // New rows start as Waiting; the encoded document is stored with its month and digest.
    return standby.exec(
        QStringLiteral("INSERT INTO tbStandbyOutbox (f_Djh, f_Lx, f_Syybm, f_Ny, f_Nrzy, f_Nr, "
                       "f_Sj, f_Zt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {doc.number, int(doc.kind), doc.cashier, month, digest, EncodeSale(doc), stamp,
         int(OutboxState::Waiting)},
        message);
}

bool UnsentSales(Database& standby, int* count, QString* message)
{
    QVariant v;
    bool found = false;
    if (!standby.scalar(QStringLiteral("SELECT COUNT(*) FROM tbStandbyOutbox WHERE f_Zt = ?"),
                        {int(OutboxState::Waiting)}, &v, &found, message))
        return false;
    *count = v.toInt();
    return true;
}

bool ReadOutboxReport(Database& standby, OutboxReport* report, QString* message)
{
    DataPacket rows;
    // waiting counts Waiting rows; conflicts are rows in the Conflict state, in f_Xh order.
    if (!UnsentSales(standby, &report->waiting, message) ||
        !standby.query(QStringLiteral("SELECT f_Djh, f_Syybm, f_Sj, f_Xx FROM tbStandbyOutbox WHERE f_Zt = ? "
                                      "ORDER BY f_Xh"),
                       {int(OutboxState::Conflict)}, &rows, message))
        return false;
    // The list is cleared before filling, so a reused report holds only this read.
    report->conflicts.clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        report->conflicts.append({rows.value(r, 0).toString(), rows.value(r, 1).toString(),
                                  rows.value(r, 2).toString(), rows.value(r, 3).toString()});
    return true;
}

bool RecordedOffline(Database& standby, const QString& number, bool* recorded, QString* message)
{
    QVariant v;
    // Any outbox row with the number counts, whatever its state; the found flag is written
    // straight into recorded.
    return standby.scalar(QStringLiteral("SELECT 1 FROM tbStandbyOutbox WHERE f_Djh = ?"), {number}, &v,
                          recorded, message);
}

} // namespace qiantai::host

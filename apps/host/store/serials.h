// Units sold by serial number (tbXlhjl): what the sale's serials packet
// holds, checking and storing it with the document, asking whether a unit
// may be sold, finding where a unit went and marking units returned.
#pragma once

#include "database.h"
#include "hostcontext.h"

#include "qiantai/datapacket.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qiantai::host {

struct SoldSerial {
    int line = 0; // place of the line in the lines packet, from 0
    QString product;
    QString serial; // normalised
};

// Reads the serials packet (null or absent: none). Refuses a packet that is
// not one, a row whose line is not in `lines` or names another product, a
// serial that the till would refuse, and a serial given twice for one
// product.
bool ReadSoldSerials(const QVariant& packet, const DataPacket& lines, QList<SoldSerial>* out,
                     QString* message);

// Each line of a tracked product (`tracked[r]`) needs a whole, positive
// quantity and one serial per unit; an untracked line takes none.
bool CheckSerialCounts(const DataPacket& lines, const QList<bool>& tracked, const QList<SoldSerial>& serials,
                       QString* message);

// Stores the units of document `number` (`kindCode` "XS"/"YXS", tables of
// `month`), inside the caller's transaction. A unit sold and not returned
// is refused, also when another till stored it a moment before.
bool StoreSoldSerials(Database& store, const QString& number, const QString& kindCode, const QString& month,
                      const QList<SoldSerial>& serials, QString* message);

// Whether the unit may be sold: refused with where it went when it is sold
// and not returned.
bool CheckSerialSellable(Database& store, const QString& product, const QString& serial, QString* message);

// The units of document `saleNumber` with these serials are taken back by
// document `returnNumber` at `when` (YYYY-MM-DD HH:MM:SS) and may be sold
// again. Every serial must be one of that document's units still with the
// customer, else it is refused; run it inside the return's transaction,
// which a refusal rolls back.
bool MarkSerialsReturned(Database& store, const QString& saleNumber, const QString& returnNumber,
                         const QStringList& serials, const QString& when, QString* message);

// A unit of a document's tracked line and the return that took it back,
// empty while the customer has it.
struct DocumentUnit {
    int line = 0; // the document's f_Dnxh
    QString serial, returnedBy;
};

// The units document `saleNumber` sold by serial, in line and serial order.
bool ReadDocumentUnits(Database& store, const QString& saleNumber, QList<DocumentUnit>* out,
                       QString* message);

// A unit a return names: the original's line and the serial (normalised).
struct ReturnedUnit {
    int line = 0;
    QString serial;
};

// Reads a return's units packet (f_Dnxh, f_Xlh); an empty packet names none.
bool ReadReturnedUnits(const DataPacket& packet, QList<ReturnedUnit>* out, QString* message);

// The units fit the lines taken back (`taken`: the original's line and its
// quantity): a line of `sold` units takes back one serial per unit, each a
// unit of that line still with the customer and named once; other lines
// take none. Each refusal has its own text.
bool CheckReturnedUnits(const QString& original, const QList<QPair<int, double>>& taken,
                        const QList<DocumentUnit>& sold, const QList<ReturnedUnit>& given, QString* message);

// Where a unit went: one record per sale of that serial, newest first.
struct SerialRecord {
    QString serial, product, productName;
    QString document, kindCode, month;
    QString date; // YYYYMMDD of the document's posting
    QString group, groupName;
    QString cashier, cashierName;
    QString customerInfo;
    QString returnDocument, returnedAt; // empty while the customer has it
};

bool FindSerial(Database& store, const QString& serial, QList<SerialRecord>* out, QString* message);

} // namespace qiantai::host

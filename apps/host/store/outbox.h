// The standby's outbox: each sale recorded while the store could not be
// reached, kept with its whole request so that it can be sent to the store
// later through the same save as online, oldest first.
#pragma once

#include "recording.h"

#include <QByteArray>

namespace qiantai::host {

// A sale document as bytes and back, every value with its type (numbers
// keep every bit, so the content digest is the same after the trip).
QByteArray EncodeSale(const SaleDocument& doc);
bool DecodeSale(const QByteArray& bytes, SaleDocument* doc, QString* error);

enum class OutboxState { Waiting = 0, Stored = 1, Conflict = 2 };

// Adds `doc` to the outbox, waiting; runs inside the transaction that
// records it in the standby, so both are kept or neither.
bool AddToOutbox(Database& standby, const SaleDocument& doc, const QString& month, const QString& digest,
                 const QString& stamp, QString* message);

// How many sales wait to be sent.
bool UnsentSales(Database& standby, int* count, QString* message);

// What the outbox holds for the store's staff: the sales waiting and the
// conflicts kept, oldest first.
struct OutboxReport {
    struct Conflict {
        QString number, cashier, recorded, reason;
    };
    int waiting = 0;
    QList<Conflict> conflicts;
};
bool ReadOutboxReport(Database& standby, OutboxReport* report, QString* message);

// Whether `number` was recorded offline (sent or not).
bool RecordedOffline(Database& standby, const QString& number, bool* recorded, QString* message);

} // namespace qiantai::host

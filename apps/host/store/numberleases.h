// Document numbers for selling while the store cannot be reached. While
// online a till leases blocks of numbers from the store (the store's
// counter passes them and tbHostNumberLease records the till), keeps them
// in its standby store, and while offline numbers each document from them
// alone. Online numbering is unchanged: it never reaches a leased number.
#pragma once

#include "docnumbers.h"

namespace qiantai::host {

struct NumberBlock {
    NumberKind kind = NumberKind::Sale;
    QString month; // pre-sales: the year-month of their numbers
    qint64 first = 0, last = 0;
};

// Store side: takes the next `count` numbers of `kind` (pre-sales: of
// `month`) from the store's counter and records them as leased to `till`,
// in one transaction. A block near the end of the numbers is shorter;
// none left is refused.
bool LeaseBlock(Database& store, NumberKind kind, const QString& month, const QString& till, int count,
                const QString& stamp, NumberBlock* block, QString* message);

// Standby side: keeps a leased block for offline use.
bool KeepBlock(Database& standby, const NumberBlock& block, QString* message);
// How many kept numbers of `kind` (pre-sales: of `month`) are unused.
bool LeasedNumbersLeft(Database& standby, NumberKind kind, const QString& month, qint64* left,
                       QString* message);

struct LeaseSizes {
    int sales = 200;   // sale numbers per block
    int preSales = 50; // pre-sale numbers per block
    int lowWater = 4;  // a block when fewer than sales/lowWater are left
};

// While online: leases another block of each kind (pre-sales of `month`)
// whose unused numbers in the standby have fallen below a quarter of a
// block (LeaseSizes::lowWater). The store commits the lease before the
// standby keeps it, so a till that dies between them only leaves a gap.
bool TopUpLeases(Database& store, Database& standby, const QString& till, const QString& month,
                 const LeaseSizes& sizes, const QString& stamp, QString* message);

// While offline: the next unused kept number of `kind` (pre-sales: of
// `month`), marked used in the same transaction. With none left the
// document is refused with a message that says so.
bool TakeLeasedNumber(Database& standby, NumberKind kind, const QString& month, QString* number,
                      QString* message);

} // namespace qiantai::host

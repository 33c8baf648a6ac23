// The copy of the store that the standby keeps: the tables selling reads
// (products with their bar codes and prices, trade statuses, departments
// and counter groups, the department-product map, stock by counter group,
// employees and their rights with their password hashes as stored, system
// parameters, report templates, the store's unit and accounting month).
#pragma once

#include "database.h"
#include "numberleases.h"

#include <QStringList>

#include <atomic>

namespace qiantai::host {

struct CopiedTable {
    QString name;
    QStringList key; // read in pages in this order
};
// Parents before the tables that refer to them.
const QList<CopiedTable>& CopiedTables();

struct StandbyCopyStats {
    qint64 rows = 0;
    int tables = 0;
};

// Copies CopiedTables() from one snapshot of the store in one standby
// transaction: the standby holds the whole earlier copy or the whole new
// one, and the time of the copy (`stamp`). `cancelled` (may be null) is
// asked between pages of `pageRows` rows; a cancelled or failed copy
// changes nothing.
constexpr int DefaultCopyPageRows = 2000;
bool CopyStoreToStandby(Database& store, Database& standby, const QString& stamp,
                        const std::atomic<bool>* cancelled, StandbyCopyStats* stats, QString* error,
                        int pageRows = DefaultCopyPageRows);

// The time of the last complete copy; empty when there has been none.
bool StandbyCopyTime(Database& standby, QString* stamp, QString* error);

// One refresh of a till's standby: the copy, then its number leases topped
// up for the store's accounting month.
bool RefreshStandby(Database& store, Database& standby, const QString& till, const LeaseSizes& sizes,
                    const QString& stamp, const std::atomic<bool>* cancelled, StandbyCopyStats* stats,
                    QString* error);

} // namespace qiantai::host

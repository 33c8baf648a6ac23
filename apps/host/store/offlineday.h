// The day report's offline section: the sales each cashier made while the
// till sold from its standby store, the stock they booked below what the
// stock check allows, and the offline sales the store kept as conflicts.
#pragma once

#include "database.h"

#include <QList>
#include <QMap>
#include <QString>

namespace qiantai::host {

struct OfflineDay {
    struct Overdrawn {
        QString document, group, product;
        double quantity = 0;
    };
    struct Conflict {
        QString document, till, cashier, reason;
    };
    QMap<QString, int> salesByCashier; // cashier code -> offline sales forwarded
    QList<Overdrawn> overdrawn;
    QList<Conflict> conflicts;

    bool empty() const { return salesByCashier.isEmpty() && overdrawn.isEmpty() && conflicts.isEmpty(); }
};

// What of `day` (YYYYMMDD, the day the sales were made) was sold offline,
// of `cashier` alone when not empty.
bool ReadOfflineDay(Database& store, const QString& day, const QString& cashier, OfflineDay* offline,
                    QString* error);

// The section under the day report, `width` columns wide, lines ending in
// "\n"; `names` maps cashier codes to names. Empty for a day without
// offline sales, overdrawn stock or conflicts: the section is left out.
QString OfflineDayText(const OfflineDay& offline, const QMap<QString, QString>& names, int width);
// The same after the CSV's rows: a blank line, then one line per entry
// under a header of its own; empty when the section is left out.
QString OfflineDayCsv(const OfflineDay& offline);

} // namespace qiantai::host

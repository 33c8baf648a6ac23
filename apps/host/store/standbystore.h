// The standby store: a SQLite file per till with the store's schema, a copy
// of what selling reads and the till's own tables (leased numbers), kept so
// that the till has what it needs while the store database cannot be
// reached. Only the till's user may read it (it holds password hashes).
#pragma once

#include "database.h"

#include <QString>

#include <memory>

namespace qiantai::host {

// Where the standby store lives when the station INI names none:
// $XDG_STATE_HOME/qiantai/standby.db (~/.local/state when unset), or the
// package's /var/lib/qiantai/standby.db for a user without a home.
QString DefaultStandbyPath();

// [Offline] Enabled, Store and Till of the station INI.
struct OfflineSettings {
    bool enabled = false;
    QString store; // the standby file
    QString till;  // this till's name in the store's lease records
    int refreshMinutes = 5;
    int retrySeconds = 5; // while offline, between attempts to forward
};
OfflineSettings ReadOfflineSettings();

// Opens (creating it with mode 0600, its folder 0700) the standby file at
// `path`: the store's schema and the standby's own tables.
std::unique_ptr<Database> OpenStandby(const QString& path, const HostClock* clock, QString* error);

} // namespace qiantai::host

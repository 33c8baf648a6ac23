// Starting the till while its store database server cannot be reached: a
// window says why, counts down to the next attempt and tries again until
// the server answers; Esc gives up.
#pragma once

#include "store/storehost.h"

#include <QString>

namespace qiantai::host {

// Opens the host over `store` and `centre`. A PostgreSQL store that cannot
// be opened shows the waiting window (object name frmDatabaseWait) instead
// of failing; null with `error` set when it cannot be opened and the
// cashier pressed Esc, or at once for a database file.
StoreHost* OpenStoreHostWaiting(const QString& store, const QString& centre, OpenMode mode, QString* error);

} // namespace qiantai::host

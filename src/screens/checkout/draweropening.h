// Opening the till's cash drawer: the pulse, then the opening logged with
// the host.
#pragma once

#include "sale/tilldrawer.h"

#include <QString>

namespace qiantai {

class HostService;
struct SaleSession;

// Opens s.Drawer for `reason` and logs the opening (cashier, reason,
// `document`, `authorizedBy`) with the host. Empty answer when it opened
// and was logged, or when the station has no drawer; otherwise what went
// wrong, for the cashier. A pulse that failed logs nothing.
QString OpenCashDrawer(SaleSession& s, HostService& host, DrawerReason reason, const QString& document,
                       const QString& authorizedBy = QString());

} // namespace qiantai

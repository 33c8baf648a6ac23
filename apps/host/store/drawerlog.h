// The log of a till's cash drawer openings.
#pragma once

#include "hostcontext.h"

#include <QString>

namespace qiantai::host {

struct DrawerOpening {
    QString cashier, reason, document, authorizedBy;
};

// Stores one opening at this host's till, numbered after the till's last.
bool LogDrawerOpening(HostContext& ctx, const DrawerOpening& opening, QString* error);

// The cashier's openings at `till` from `from` up to and including `to`
// (times "YYYY-MM-DD HH:MM:SS").
bool CountDrawerOpenings(Database& store, const QString& till, const QString& cashier, const QString& from,
                         const QString& to, int* count, QString* error);

} // namespace qiantai::host

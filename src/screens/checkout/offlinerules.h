// What the till refuses while its host sells from the standby store, before
// anything is asked or booked: the cashier chooses another way.
#pragma once

#include "sale/offlinestate.h"

#include <QString>
#include <QVariant>

namespace qiantai {

// The refusal of a payment of kind `kind` (paykind) while offline: customer
// account, member card and welfare certificate; empty when it may be used.
QString OfflinePaymentRefusal(const HostOfflineState& state, int kind);

// The refusal of sales method `xsfs` while offline: central delivery (3);
// empty when it may be used.
QString OfflineSalesMethodRefusal(const HostOfflineState& state, int xsfs);

// The refusal of suspending a document for, or collecting documents in, a
// unified collection while offline; empty online.
QString OfflineCollectionRefusal(const HostOfflineState& state);

// Whether the host's refusal of a limited offer says the product has one
// that cannot be used offline: the line is sold at its list price and the
// cashier is told why.
bool IsOfflineOfferRefusal(const QVariant& refusal);

} // namespace qiantai

// Asking the host whether it sells through an outage of the store database.
#pragma once

#include "sale/offlinestate.h"

#include <QString>

namespace qiantai {

class HostService;

// The host's answer; a host that refuses or lacks the operation sells
// online only. `document` (may be empty): whether it was recorded offline.
HostOfflineState AskOfflineState(HostService& host, const QString& document);

} // namespace qiantai

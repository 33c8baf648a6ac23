// What the host says about selling through an outage of the store
// database: the sales screen's header shows it and an offline sale's
// receipt says so.
#pragma once

namespace qiantai {

struct HostOfflineState {
    bool offline = false;         // the host sells from its standby store
    int unsent = 0;               // sales waiting to be sent to the store
    bool documentOffline = false; // the document asked about was recorded offline
};

} // namespace qiantai

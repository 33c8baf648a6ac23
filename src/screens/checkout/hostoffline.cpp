/*
 * Turns the host's offline-state answer into HostOfflineState; a call that fails gives the
 * default-constructed state.
 */
#include "screens/checkout/hostoffline.h"

#include "hostcalls/hostservice.h"

namespace qiantai {

HostOfflineState AskOfflineState(HostService& host, const QString& document)
{
    contract::GetOfflineState::Answer a;
    if (!host.GetOfflineState(document, a))
        return {};
    return {a.offline, a.unsent, a.recordedOffline};
}

} // namespace qiantai

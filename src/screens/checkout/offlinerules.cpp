/*
 * Maps the host's offline state to the refusal text a till screen shows, taking every text from
 * contract::offline. The three refusal functions answer an empty string while online, and callers
 * treat empty as allowed. IsOfflineOfferRefusal instead examines a refusal that the host itself
 * returned.
 */
#include "screens/checkout/offlinerules.h"

#include "qiantai/hostcontract.h"
#include "sale/saleitems.h"

namespace qiantai {

namespace text = contract::offline;

QString OfflinePaymentRefusal(const HostOfflineState& state, int kind)
{
    if (!state.offline)
        return {};
    switch (kind) {
    case paykind::CustomerAccount:
        return text::CustomerAccountRefusal();
    case paykind::MemberCard:
        return text::MemberCardRefusal();
    case paykind::Welfare:
        return text::CertificateRefusal();
    default:
        return {};
    }
}

QString OfflineSalesMethodRefusal(const HostOfflineState& state, int xsfs)
{
    constexpr int CentralDelivery = 3;
    return state.offline && xsfs == CentralDelivery ? text::CentralDeliveryRefusal() : QString();
}

QString OfflineCollectionRefusal(const HostOfflineState& state)
{
    return state.offline ? text::CollectionRefusal() : QString();
}

bool IsOfflineOfferRefusal(const QVariant& refusal)
{
    // A QVariant that does not hold a QString, an empty one included, answers false before any
    // text is compared.
    return refusal.metaType().id() == QMetaType::QString && text::IsOfferRefusal(refusal.toString());
}

} // namespace qiantai

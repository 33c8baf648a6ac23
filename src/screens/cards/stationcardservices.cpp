/*
 * Builds this station's card services: a factory that opens the front-end named by Yckqzj, and a
 * message callback parented to the owner.
 */
#include "screens/cards/stationcardservices.h"

#include "screens/lookups/showhostmessage.h"

#include <QPointer>
#include <QWidget>

namespace qiantai {

CardServices StationCardServices(const QString& yckqzj, QWidget* owner)
{
    QPointer<QWidget> parent(owner);
    return CardServices(
        [yckqzj](QString& error) -> std::unique_ptr<CardFrontEnd> {
            CardFrontEndSettings settings;
            if (!StationFrontEndSettings(yckqzj, settings, error))
                return nullptr;
            return std::make_unique<CardFrontEndClient>(settings);
        },
        [parent](const QVariant& message, const QString& caption, InfoKind kind) {
            return ShowHostMessage(message, caption, QString(), kind, parent.data());
        });
}

} // namespace qiantai

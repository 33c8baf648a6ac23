// Card services of this station: the card front-end named by the store's
// Yckqzj, with the port, time-outs and TLS of the station INI, and messages
// in the information box.
#pragma once

#include "devices/cardfrontend.h"
#include "devices/cardfrontendstation.h"
#include "screens/cards/cardservices.h"

class QWidget;

namespace qiantai {

// Messages are shown in the information box owned by `owner`.
CardServices StationCardServices(const QString& yckqzj, QWidget* owner);

} // namespace qiantai

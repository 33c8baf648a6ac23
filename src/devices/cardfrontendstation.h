// The station's settings of the card front-end: the [CardFrontEnd] keys of
// the station INI around the machine the store names.
#pragma once

#include "devices/cardfrontend.h"

#include <QString>

namespace qiantai {

// [CardFrontEnd] Port, ConnectTimeout, ReadTimeout, Tls, CaFile, TillKey,
// CertFile and KeyFile of the station INI around the machine `yckqzj`; false
// with `error` when the name gives no usable address.
bool StationFrontEndSettings(const QString& yckqzj, CardFrontEndSettings& settings, QString& error);

} // namespace qiantai

/*
 * Builds the card front-end settings from the [CardFrontEnd] section of the station ini. Each key
 * falls back to the struct's default, and then the address in yckqzj is applied.
 */
#include "devices/cardfrontendstation.h"

#include "base/inifile.h"

namespace qiantai {

bool StationFrontEndSettings(const QString& yckqzj, CardFrontEndSettings& settings, QString& error)
{
    const QString section = QStringLiteral("CardFrontEnd");
    CardFrontEndSettings s;
    s.port = StationIni::intValue(section, QStringLiteral("Port"), s.port);
    s.connectTimeoutSeconds =
        StationIni::intValue(section, QStringLiteral("ConnectTimeout"), s.connectTimeoutSeconds);
    s.readTimeoutSeconds = StationIni::intValue(section, QStringLiteral("ReadTimeout"), s.readTimeoutSeconds);
    s.tls = StationIni::boolValue(section, QStringLiteral("Tls"), s.tls);
    s.caFile = StationIni::value(section, QStringLiteral("CaFile"), s.caFile);
    s.tillKey = StationIni::value(section, QStringLiteral("TillKey"), s.tillKey);
    s.certFile = StationIni::value(section, QStringLiteral("CertFile"), s.certFile);
    s.keyFile = StationIni::value(section, QStringLiteral("KeyFile"), s.keyFile);
    // settings is assigned only on success, so a bad address leaves the caller's settings as they
    // were.
    if (!ApplyFrontEndAddress(yckqzj.trimmed(), &s)) {
        error = QStringLiteral("无效的卡前置机地址 ") + yckqzj;
        return false;
    }
    settings = s;
    return true;
}

} // namespace qiantai

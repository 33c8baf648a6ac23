/*
 * Reads the [Drawer] keys of the station INI, turns them into the ESC p pulse, pulses through a
 * PosPrinter and reads the drawer bit of a status byte. StationDrawerSettings keeps the default
 * for each key that is blank or out of range. It adds one message per bad key that has text.
 */
#include "devices/cashdrawer.h"

#include "base/inifile.h"
#include "devices/posprinter.h"

#include <QStringList>

namespace qiantai {

namespace {

const QString DrawerSection = QStringLiteral("Drawer");
constexpr int ShortestMs = 2;
constexpr int LongestMs = 510;

// Milliseconds in the pulse's 2 ms units, rounded up.
char Units(int ms)
{
    // Clamped first, then rounded up to whole units: 100 ms gives 50, 3 ms gives 2, and 600 ms
    // clamps to 510 and gives 255, which still fits the byte.
    return static_cast<char>((qBound(ShortestMs, ms, LongestMs) + 1) / 2);
}

} // namespace

DrawerSettings StationDrawerSettings(QString* problem)
{
    DrawerSettings s;
    QStringList problems;
    s.kick = StationIni::boolValue(DrawerSection, QStringLiteral("Kick"), true);
    // A key counts as given only when its value is not blank, so a missing or empty key keeps its
    // default without a message.
    const auto given = [](const char* key) {
        return !StationIni::value(DrawerSection, QString::fromLatin1(key)).trimmed().isEmpty();
    };
    bool ok = true;
    const int pin = StationIni::intValue(DrawerSection, QStringLiteral("Pin"), s.pin, &ok);
    // A pin that is not a number, or not 2 or 5, keeps the default 2. It is reported only when the
    // key had text.
    if (ok && (pin == 2 || pin == 5))
        s.pin = pin;
    else if (given("Pin"))
        problems.append(QStringLiteral("[Drawer] Pin must be 2 or 5"));
    // For example, "OnMs=600" keeps onMs at 100 and adds "[Drawer] OnMs must be 2 to 510
    // milliseconds".
    const auto time = [&](const char* key, int* into) {
        if (!given(key))
            return;
        bool fits = true;
        const int ms = StationIni::intValue(DrawerSection, QString::fromLatin1(key), *into, &fits);
        if (fits && ms >= ShortestMs && ms <= LongestMs)
            *into = ms;
        else
            problems.append(QStringLiteral("[Drawer] %1 must be %2 to %3 milliseconds")
                                .arg(QLatin1String(key))
                                .arg(ShortestMs)
                                .arg(LongestMs));
    };
    time("OnMs", &s.onMs);
    time("OffMs", &s.offMs);
    // Messages are joined with "; "; the text is empty when every key fits.
    if (problem)
        *problem = problems.join(QStringLiteral("; "));
    return s;
}

QByteArray DrawerPulseBytes(const DrawerSettings& settings)
{
    QByteArray bytes("\x1b\x70", 2); // ESC p
    // Any pin other than 5 gives m 0.
    bytes.append(settings.pin == 5 ? '\x01' : '\x00');
    bytes.append(Units(settings.onMs));
    bytes.append(Units(settings.offMs));
    return bytes;
}

long PulseDrawer(PosPrinter& printer, const DrawerSettings& settings)
{
    return printer.OpenDrawer(settings.pin, settings.onMs, settings.offMs);
}

bool DrawerOpenInStatus(unsigned char printerStatus)
{
    return (printerStatus & 0x04) != 0;
}

} // namespace qiantai

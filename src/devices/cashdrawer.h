// The cash drawer that hangs on the receipt printer: its settings in the
// station INI ([Drawer] Kick, Pin, OnMs, OffMs), the ESC p pulse that opens
// it and its state in the printer status byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace qiantai {

class PosPrinter;

struct DrawerSettings {
    bool kick = true; // [Drawer] Kick=0: never pulsed
    int pin = 2;      // the connector pin: 2 or 5
    int onMs = 100;   // pulse length, 2 to 510 ms in steps of 2
    int offMs = 500;  // pause after the pulse, 2 to 510 ms in steps of 2
};

// [Drawer] of the station INI; defaults for keys that are missing or do not
// fit (*problem then says which, for the station check).
DrawerSettings StationDrawerSettings(QString* problem = nullptr);

// ESC p m t1 t2 for `settings`: m 0 for pin 2, 1 for pin 5; the times in
// units of 2 ms, rounded up.
QByteArray DrawerPulseBytes(const DrawerSettings& settings);

// Pulses the drawer through `printer`; a UnifiedPOS result code
// (opos::EIllegal when the printer has no drawer connector).
long PulseDrawer(PosPrinter& printer, const DrawerSettings& settings);

// The drawer's state from the printer status byte (DLE EOT 1): bit 2 is the
// level of the connector's pin 3, high while the drawer is open.
bool DrawerOpenInStatus(unsigned char printerStatus);

} // namespace qiantai

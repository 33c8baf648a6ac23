// The customer's two-line pole display, spoken to with the ESC/POS
// customer-display commands over TCP or a device: each screen is ESC @,
// FF (clear), the top line, US $ 1 2 (cursor to the second line) and the
// bottom line, each cut or padded to its columns, in GBK for a display that
// takes Chinese and ASCII otherwise.
#pragma once

#include "devices/printerlink.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <memory>

namespace qiantai {

struct DisplaySettings {
    QString port;        // [Display] Port: tcp://HOST:PORT or a device path; empty: none
    bool chinese = true; // [Display] Encoding GBK (the default), or ASCII
};

DisplaySettings StationDisplaySettings();

// The display's address as a printer target: a bare path is a device.
PrinterTarget DisplayTarget(const QString& port);

// The bytes of one screen of `columns` columns per line.
QByteArray DisplayScreenBytes(const QString& top, const QString& bottom, bool chinese, int columns);

class CustomerDisplay {
public:
    explicit CustomerDisplay(DisplaySettings settings);
    bool chinese() const { return settings_.chinese; }
    // Sends one screen. A display that cannot be reached is tried again
    // only after RetryMs, so that the keys it follows never wait for it. A
    // UnifiedPOS result code.
    long Show(const QString& top, const QString& bottom, int columns);

    static constexpr int RetryMs = 30000;

private:
    DisplaySettings settings_;
    std::unique_ptr<PrinterLink> link_;
    QElapsedTimer sinceFailure_; // valid after a failure
};

} // namespace qiantai

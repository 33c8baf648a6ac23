/*
 * Reads the [Display] keys and sends screens to the customer display. DisplayScreenBytes frames
 * the two lines that Fitted cuts or pads. CustomerDisplay::Show opens the link only when it has
 * none. After a failed open or write it drops the link and returns EOffline without trying until
 * RetryMs has passed. Calls made while the display is down therefore return at once.
 */
#include "devices/customerdisplay.h"

#include "base/gbk.h"
#include "base/inifile.h"
#include "base/numbers.h"

namespace qiantai {

namespace {

// `text` cut or padded with blanks to `columns` display columns.
QByteArray Fitted(const QString& text, bool chinese, int columns)
{
    QString shown;
    if (chinese) {
        int width = 0;
        // Characters are taken while their GBK widths fit. The first one that would cross the last
        // column stops the loop, and blanks fill the rest. With widths 1, 1, 2 and 2 in 5 columns,
        // three characters fit and one blank follows.
        for (const QChar c : text) {
            const int w = GbkWidth(QString(c));
            if (width + w > columns)
                break;
            shown += c;
            width += w;
        }
        return ToGbk(shown + QString(columns - width, QLatin1Char(' ')));
    }
    // Each character outside printable ASCII becomes '?', so every character takes one byte and
    // one column.
    for (const QChar c : text)
        shown += c.unicode() >= 0x20 && c.unicode() < 0x7f ? c : QLatin1Char('?');
    shown = shown.left(columns);
    return (shown + QString(columns - shown.size(), QLatin1Char(' '))).toLatin1();
}

} // namespace

DisplaySettings StationDisplaySettings()
{
    const QString section = QStringLiteral("Display");
    DisplaySettings s;
    s.port = StationIni::value(section, QStringLiteral("Port")).trimmed();
    // Any Encoding other than "ASCII" (case ignored), including an unknown name, selects GBK.
    s.chinese = StationIni::value(section, QStringLiteral("Encoding"), QStringLiteral("GBK"))
                    .trimmed()
                    .compare(QLatin1String("ASCII"), Qt::CaseInsensitive) != 0;
    return s;
}

PrinterTarget DisplayTarget(const QString& port)
{
    // A leading '/' marks a device path; the "file:" prefix makes it a file target. Other ports
    // are parsed as given.
    if (port.startsWith(QLatin1Char('/')))
        return ParsePrinterTarget(QStringLiteral("file:") + port);
    return ParsePrinterTarget(port);
}

QByteArray DisplayScreenBytes(const QString& top, const QString& bottom, bool chinese, int columns)
{
    QByteArray bytes("\x1b\x40\x0c", 3); // ESC @, FF
    bytes += Fitted(top, chinese, columns);
    bytes += QByteArray("\x1f\x24\x01\x02", 4); // US $ 1 2
    bytes += Fitted(bottom, chinese, columns);
    return bytes;
}

CustomerDisplay::CustomerDisplay(DisplaySettings settings) : settings_(std::move(settings)) {}

long CustomerDisplay::Show(const QString& top, const QString& bottom, int columns)
{
    long code = opos::Success;
    if (!link_) {
        // During the retry window no connection is attempted.
        if (sinceFailure_.isValid() && !sinceFailure_.hasExpired(RetryMs))
            return opos::EOffline;
        PrinterLinkTimeouts timeouts;
        timeouts.connectMs = 1000;
        timeouts.writeMs = 1000;
        // The one-second limits keep a missing display from holding up the key that triggered the
        // screen.
        link_ = OpenPrinterLink(DisplayTarget(settings_.port), timeouts, &code);
        if (!link_) {
            sinceFailure_.start();
            return code;
        }
    }
    code = link_->Write(DisplayScreenBytes(top, bottom, settings_.chinese, columns));
    if (code != opos::Success) {
        // Dropping the link forces a fresh open once the wait is over.
        link_.reset();
        sinceFailure_.start();
    } else {
        // A success clears the timer, so the next failure starts a new window.
        sinceFailure_.invalidate();
    }
    return code;
}

} // namespace qiantai

/*
 * Sizes and encodes Code 128 bar codes as ESC/POS commands. EscPosBarcodeModuleWidth adds the
 * symbol's modules to the quiet zones and picks a module width for the roll. EscPosBarcodeBytes
 * calls it first, then rewrites code128's segments in the printer's "{B" and "{C" form. It wraps
 * them in alignment, height, width and text-position commands.
 */
#include "devices/escposbarcode.h"

#include "base/code128.h"

namespace qiantai {

namespace {

constexpr int QuietModules = 20; // ten modules blank on either side
constexpr int MinModuleDots = 2;
constexpr int MaxModuleDots = 3;

} // namespace

int EscPosBarcodeModuleWidth(const QByteArray& data, int maxWidthDots)
{
    const QList<int> symbols = code128::Symbols(data);
    if (symbols.isEmpty())
        return 0;
    int modules = QuietModules;
    for (const int width : code128::Modules(symbols))
        modules += width;
    // For example, 576 dots over 200 modules gives 2 dots per module; below 2 the code is rejected
    // as too wide.
    const int dots = qMin(MaxModuleDots, maxWidthDots / modules);
    return dots >= MinModuleDots ? dots : 0;
}

QByteArray EscPosBarcodeBytes(const QByteArray& data, int heightDots, int maxWidthDots)
{
    const int module = EscPosBarcodeModuleWidth(data, maxWidthDots);
    if (module == 0 || heightDots < 1 || heightDots > 255)
        return {};
    QByteArray body;
    for (const code128::Segment& s : code128::Segments(data)) {
        if (s.set == code128::CodeSet::C) {
            body += "{C";
            // Each digit pair becomes one byte: "47" is sent as 47. An odd last digit is not sent.
            for (qsizetype k = 0; k + 1 < s.data.size(); k += 2)
                body += char((s.data[k] - '0') * 10 + (s.data[k + 1] - '0'));
        } else {
            body += "{B";
            for (const char c : s.data)
                body += c == '{' ? QByteArray("{{") : QByteArray(1, c);
        }
    }
    // The length goes into the single byte n of GS k 73.
    if (body.size() > 255)
        return {};
    QByteArray out("\x1b\x61\x01", 3);                               // ESC a 1: centre
    out += QByteArray("\x1d\x68", 2) + char(heightDots);             // GS h
    out += QByteArray("\x1d\x77", 2) + char(module);                 // GS w
    out += QByteArray("\x1d\x48\x02", 3);                            // GS H 2: text below
    out += QByteArray("\x1d\x6b\x49", 3) + char(body.size()) + body; // GS k 73 n
    out += QByteArray("\x1b\x61\x00", 3);                            // ESC a 0: left
    return out;
}

} // namespace qiantai

// The ESC/POS bytes of a Code 128 bar code, centred, its text printed below.
//
// ESC a 1 (centre), GS h (height in dots), GS w (module width in dots), GS H 2
// (text below), GS k 73 n and the data: "{B" or "{C" before each code set's
// run, digit pairs of code set C as one byte each, "{" of the text as "{{"
// (the printer adds the check symbol); then ESC a 0 (left again).
#pragma once

#include <QByteArray>

namespace qiantai {

// Dots of a line of the 80 mm and the 58 mm receipt roll at 203 dpi.
constexpr int EscPosDots80 = 576;
constexpr int EscPosDots58 = 384;
constexpr int EscPosBarcodeHeight = 80; // 10 mm

// The module width (2 or 3 dots) at which `data`, with its quiet zones,
// fits `maxWidthDots`; 0 when it is not Code 128 text or does not fit.
int EscPosBarcodeModuleWidth(const QByteArray& data, int maxWidthDots);

// The bytes; empty when EscPosBarcodeModuleWidth is 0 or `heightDots` is
// outside 1..255.
QByteArray EscPosBarcodeBytes(const QByteArray& data, int heightDots, int maxWidthDots);

} // namespace qiantai

// Code 128 symbols of a text: the code sets it is written in (B for text, C
// for runs of digits packed two to a symbol), the symbol values with their
// check value, and the bars and spaces they print as.
#pragma once

#include <QByteArray>
#include <QList>

namespace qiantai::code128 {

enum class CodeSet { B, C };

struct Segment {
    CodeSet set = CodeSet::B;
    QByteArray data;
    bool operator==(const Segment& other) const { return set == other.set && data == other.data; }
};

// Symbol values with a meaning of their own.
constexpr int SwitchToC = 99;  // in code set B
constexpr int SwitchToB = 100; // in code set C
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int Stop = 106;

// Whether `data` can be written: 1 to 80 characters of printable ASCII
// (space to "~").
bool Encodable(const QByteArray& data);

// The code sets of `data`, in order: a run of digits is packed in code set
// C when that makes the symbol shorter (the whole text when it is an even
// number of digits; 4 or more digits at either end; 6 or more between
// text); an odd digit of a packed run is written in B beside it. Empty when
// `data` is not Encodable.
QList<Segment> Segments(const QByteArray& data);

// The symbol values: start, data with the code set switches, check, stop.
// Empty when `data` is not Encodable.
QList<int> Symbols(const QByteArray& data);

// The widths in modules of the bars and spaces of `symbols`, starting with a
// bar: six per symbol, seven for the stop.
QList<int> Modules(const QList<int>& symbols);

} // namespace qiantai::code128

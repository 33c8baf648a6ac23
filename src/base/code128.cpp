/*
 * Splits printable ASCII text into code set B and C segments, turns them into Code 128 symbol
 * values with a start, switches, a weighted check value and the stop, and expands those values
 * into bar and space widths. Segments feeds Symbols, whose output is what Modules expects.
 * Segments and Symbols return empty lists for text that Encodable rejects. Patterns is indexed by
 * symbol value, so its order must match the values in the header.
 */
#include "base/code128.h"

#include <algorithm>

namespace qiantai::code128 {

namespace {

constexpr int MaxLength = 80;
constexpr int CheckModulus = 103;

// Bar and space widths of the symbol values 0..105 and of the stop.
const char* const Patterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Merges into the last segment when it has the same set, so an odd digit split from a run joins
// the B text beside it; empty data adds nothing.
void append(QList<Segment>& out, CodeSet set, const QByteArray& data)
{
    if (data.isEmpty())
        return;
    if (!out.isEmpty() && out.back().set == set)
        out.back().data += data;
    else
        out.append(Segment{set, data});
}

} // namespace

bool Encodable(const QByteArray& data)
{
    return !data.isEmpty() && data.size() <= MaxLength &&
           std::all_of(data.begin(), data.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

QList<Segment> Segments(const QByteArray& data)
{
    QList<Segment> out;
    if (!Encodable(data))
        return out;
    qsizetype i = 0;
    while (i < data.size()) {
        qsizetype end = i;
        while (end < data.size() && isDigit(data[end]))
            ++end;
        const qsizetype run = end - i;
        if (run == 0) {
            while (end < data.size() && !isDigit(data[end]))
                ++end;
            append(out, CodeSet::B, data.mid(i, end - i));
            i = end;
            continue;
        }
        const bool atStart = i == 0, atEnd = end == data.size();
        // Text made only of digits packs when the run is even or at least 4 long; a run at one end
        // needs 4, and one between text needs 6. For example "12345" alone becomes C "1234" then B
        // "5", while "abc123" keeps 123 in B.
        const bool packed =
            (atStart && atEnd) ? run % 2 == 0 || run >= 4 : run >= ((atStart || atEnd) ? 4 : 6);
        if (!packed) {
            append(out, CodeSet::B, data.mid(i, run));
        } else if (run % 2 == 0) {
            append(out, CodeSet::C, data.mid(i, run));
        } else if (atStart) {
            // The odd digit goes with the text after the run.
            append(out, CodeSet::C, data.mid(i, run - 1));
            append(out, CodeSet::B, data.mid(end - 1, 1));
        } else {
            // At the end or between text, the leading odd digit joins the B text before it,
            // leaving an even count for C.
            append(out, CodeSet::B, data.mid(i, 1));
            append(out, CodeSet::C, data.mid(i + 1, run - 1));
        }
        i = end;
    }
    return out;
}

QList<int> Symbols(const QByteArray& data)
{
    const QList<Segment> segments = Segments(data);
    if (segments.isEmpty())
        return {};
    QList<int> symbols;
    for (const Segment& s : segments) {
        const bool c = s.set == CodeSet::C;
        if (symbols.isEmpty())
            symbols.append(c ? StartC : StartB);
        else
            symbols.append(c ? SwitchToC : SwitchToB);
        // C segments always hold an even number of digits, so the pairs cover them, and "07"
        // becomes 7; B values are offsets from space, so 'A' is 33.
        if (c)
            for (qsizetype k = 0; k + 1 < s.data.size(); k += 2)
                symbols.append((s.data[k] - '0') * 10 + (s.data[k + 1] - '0'));
        else
            for (const char ch : s.data)
                symbols.append(ch - ' ');
    }
    // The start value plus each later value times its position, switches included, reduced mod
    // 103; "A" gives (104 + 1*33) % 103 = 34.
    int check = symbols.front();
    for (qsizetype k = 1; k < symbols.size(); ++k)
        check = (check + int(k) * symbols[k]) % CheckModulus;
    symbols.append(check);
    symbols.append(Stop);
    return symbols;
}

QList<int> Modules(const QList<int>& symbols)
{
    QList<int> widths;
    for (const int value : symbols) {
        // Any value outside 0..106 discards the whole result.
        if (value < 0 || value > Stop)
            return {};
        for (const char* p = Patterns[value]; *p; ++p)
            widths.append(*p - '0');
    }
    return widths;
}

} // namespace qiantai::code128

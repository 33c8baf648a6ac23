/*
 * Turns template text into header, band and footer lists of segment lines. Parse splits the text
 * into lines and treats the [Band] and [EndBand] directive lines as steps of a forward-only walk
 * from header to band to footer. It hands every other line to parseLine, which cuts the line into
 * literal runs and bracketed fields that parseField checks against one pattern. The first error
 * stops parsing and is reported with its 1-based line number. *result is written only on success,
 * so a failed Parse leaves it as it was.
 */
#include "report/reporttemplate.h"

#include "report/numberformat.h"

#include <QRegularExpression>

#include <QStringList>
#include <algorithm>

namespace qiantai {

namespace {

// Widest padding a field may ask for: "[Name<200]" passes and "[Name<201]" fails.
constexpr int MaxWidth = 200;

const QString BandKeyword = QStringLiteral("Band");
const QString EndBandKeyword = QStringLiteral("EndBand");
const QString BarcodeFormat = QStringLiteral("Code128");

// The directive names are reserved as field names, so "[Band]" standing among other text on a line
// is reported as an error instead of being read as a variable.
bool isKeyword(const QString& name)
{
    return name.compare(BandKeyword, Qt::CaseInsensitive) == 0 ||
           name.compare(EndBandKeyword, Qt::CaseInsensitive) == 0;
}

// "[Band]" or "[EndBand]" alone on a line (blanks around allowed).
bool isDirective(const QString& line, const QString& keyword)
{
    const QString t = line.trimmed();
    // The length test comes first. With "Band" the trimmed line must be exactly 6 characters, so
    // "[Band] x" is not a directive; it falls through to parseLine, which then rejects the
    // keyword.
    return t.size() == keyword.size() + 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) &&
           t.mid(1, keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0;
}

// Parses the inside of "[...]" into a field; false with *error otherwise.
bool parseField(const QString& inside, ReportSegment* field, QString* error)
{
    // Group 1 is the name and group 2 the optional text after ":", which may not contain "<" or
    // ">". Group 3 is the alignment sign and group 4 everything after it, so "Amt:0.00>10" gives
    // Amt, 0.00, > and 10. The pattern is static and is compiled once.
    static const QRegularExpression shape(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?::([^<>]*))?(?:([<>])(.*))?$"));
    const QRegularExpressionMatch m = shape.match(inside);
    if (!m.hasMatch()) {
        *error = QStringLiteral("无法识别的标记“[%1]”").arg(inside);
        return false;
    }
    field->isField = true;
    field->text = m.captured(1);
    if (isKeyword(field->text)) {
        *error = QStringLiteral("“[%1]”须单独成行").arg(inside);
        return false;
    }
    // Only the format Code128, in any case, makes a bar code. Any other text after ":" is checked
    // below as a number format.
    field->barcode = m.captured(2).compare(BarcodeFormat, Qt::CaseInsensitive) == 0;
    if (field->barcode && m.capturedStart(3) >= 0) {
        *error = QStringLiteral("条码“[%1]”不能指定宽度").arg(inside);
        return false;
    }
    // Presence is tested through capturedStart, so "[Name:]" still passes an empty format to
    // IsNumberFormat.
    if (m.capturedStart(2) >= 0 && !field->barcode) {
        field->format = m.captured(2);
        if (!IsNumberFormat(field->format)) {
            *error = QStringLiteral("数字格式“%1”无效").arg(field->format);
            return false;
        }
    }
    if (m.capturedStart(3) >= 0) {
        bool ok = false;
        const QString widthText = m.captured(4);
        field->width = widthText.toInt(&ok);
        // An empty width fails toInt first, so front() is never reached on an empty string.
        // Requiring a leading digit also rules out a signed width such as "+5".
        if (!ok || !widthText.front().isDigit() || field->width < 1 || field->width > MaxWidth) {
            *error = QStringLiteral("宽度“%1”无效").arg(widthText);
            return false;
        }
        // "<" pads on the right (left-aligned) and ">" pads on the left.
        field->leftAligned = m.captured(3) == QLatin1String("<");
    }
    return true;
}

bool parseLine(const QString& line, ReportLine* out, QString* error)
{
    QString literal;
    QString barcodeInside; // the first bar code field's text
    int barcodes = 0;
    // Emits the collected literal text as one segment. It is called before each field and once at
    // the end, so literal runs and fields keep their order on the line.
    auto flush = [&] {
        if (!literal.isEmpty())
            out->append(ReportSegment{false, literal, {}, 0, false});
        literal.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // A doubled "[" writes one "[" and skips the second. A "]" outside a field is ordinary
        // text.
        if (i + 1 < line.size() && line[i + 1] == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // A field ends at the first "]" after its "[", so a field cannot contain "]". For example,
        // "a[X]b" gives literal a, field X, literal b.
        const qsizetype close = line.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            *error = QStringLiteral("“[”缺少对应的“]”");
            return false;
        }
        ReportSegment field;
        const QString inside = line.mid(i + 1, close - i - 1);
        if (!parseField(inside, &field, error))
            return false;
        // inside is never empty here, because parseField needs a name, so barcodeInside also
        // serves as the has-a-bar-code flag below. barcodes counts every bar code field, but only
        // the first one's text is kept for the message.
        if (field.barcode && barcodes++ == 0)
            barcodeInside = inside;
        flush();
        out->append(field);
        i = close;
    }
    flush();
    // A bar code takes its line alone.
    if (!barcodeInside.isEmpty()) {
        // The line may hold only bar code fields and blank literal text. After this check the
        // blanks are removed, leaving the single bar code segment.
        const bool alone = std::all_of(out->begin(), out->end(), [](const ReportSegment& s) {
            return s.barcode || (!s.isField && s.text.trimmed().isEmpty());
        });
        if (!alone || barcodes > 1) {
            *error = QStringLiteral("条码“[%1]”须单独成行").arg(barcodeInside);
            return false;
        }
        out->removeIf([](const ReportSegment& s) { return !s.barcode; });
    }
    return true;
}

QString lineError(int lineNo, const QString& what)
{
    return QStringLiteral("报表模板第%1行：%2").arg(lineNo).arg(what);
}

} // namespace

bool ReportTemplate::Parse(const QString& text, ReportTemplate* result, QString* error)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // For "a\nb\n" the split gives a, b and an empty third entry, and dropping that entry keeps
    // the count at 2. A text that splits into a single empty entry keeps that entry.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the final line break ends the last line
    ReportTemplate t;
    // part only moves forward, from Header to InBand to Footer, which is what limits a template to
    // one band.
    enum { Header, InBand, Footer } part = Header;
    int bandLine = 0;
    QString what;
    // error may be null. fail still returns false so that callers can return its result directly.
    auto fail = [&](int lineNo, const QString& message) {
        if (error)
            *error = lineError(lineNo, message);
        return false;
    };
    // A text made only of blanks and line breaks counts as empty.
    if (text.trimmed().isEmpty())
        return fail(1, QStringLiteral("模板为空"));
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const int lineNo = n + 1;
        if (isDirective(line, BandKeyword)) {
            if (part != Header)
                return fail(lineNo, part == InBand ? QStringLiteral("“[Band]”不能嵌套")
                                                   : QStringLiteral("只能有一个“[Band]”"));
            part = InBand;
            bandLine = lineNo;
            t.hasBand_ = true;
            continue;
        }
        if (isDirective(line, EndBandKeyword)) {
            if (part != InBand)
                return fail(lineNo, QStringLiteral("“[EndBand]”前没有“[Band]”"));
            part = Footer;
            continue;
        }
        // Every ordinary line, an empty one included, is added to the current part; an empty line
        // becomes an empty segment list.
        ReportLine parsed;
        if (!parseLine(line, &parsed, &what))
            return fail(lineNo, what);
        (part == Header ? t.header_ : part == InBand ? t.band_ : t.footer_).append(parsed);
    }
    // An unclosed band is reported at its [Band] line, not at the end of the text.
    if (part == InBand)
        return fail(bandLine, QStringLiteral("“[Band]”缺少对应的“[EndBand]”"));
    *result = std::move(t);
    return true;
}

} // namespace qiantai

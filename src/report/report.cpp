/*
 * Renders a parsed report template as plain monospaced text: header lines once, the band once per
 * row of rows_, then the footer. A field name is resolved to a column of the current row first,
 * then to a report variable, and its value is formatted as text and padded to the segment's width.
 * Each line ends up as GBK-printable text; HTML and QTextDocument output wrap that same text with
 * the report's fixed-pitch font. A failed Load leaves an empty template, so the report then
 * renders only what an empty template yields.
 */
#include "report/report.h"

#include <algorithm>

#include "base/code128.h"
#include "base/gbk.h"
#include "base/numbers.h"
#include "report/numberformat.h"
#include "report/rollpaper.h"

#include <QDateTime>
#include <QFont>
#include <QTextDocument>

namespace qiantai {

namespace {

constexpr int NoRow = -1;

// Numeric types count, and so do strings that parse after trimming, e.g. " 12.5 " gives 12.5.
// Bools and dates are not numbers here.
bool isNumber(const QVariant& v, double* number)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        *number = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *number = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

QString valueText(const QVariant& v, const QString& format)
{
    // Null or invalid values, including unknown names, print as empty text.
    if (!v.isValid() || v.isNull())
        return {};
    double number = 0;
    // A format applies only to values that pass isNumber; other values fall through to the
    // type-based text below.
    if (!format.isEmpty() && isNumber(v, &number))
        return FormatNumber(number, format);
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Unformatted doubles use 15 significant digits, so a sum such as 0.1 + 0.2 prints as
        // "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

} // namespace

bool Report::Load(const QString& text, QString* error)
{
    ReportTemplate parsed;
    loaded_ = ReportTemplate::Parse(text, &parsed, error);
    // On a parse failure the earlier template is dropped instead of being kept.
    layout_ = loaded_ ? std::move(parsed) : ReportTemplate();
    return loaded_;
}

void Report::SetVariable(const QString& name, const QVariant& value)
{
    // Names are stored lowercased, so SetVariable("Total") is found by Variable("TOTAL").
    variables_.insert(name.toLower(), value);
}

bool Report::HasVariable(const QString& name) const
{
    return variables_.contains(name.toLower());
}

QVariant Report::Variable(const QString& name) const
{
    return variables_.value(name.toLower());
}

QVariant Report::lookup(const QString& name, int row) const
{
    // Header and footer lines pass NoRow and so see only variables. For band lines a column of the
    // same name hides a variable.
    if (row != NoRow) {
        const int column = rows_.columnIndex(name);
        if (column >= 0)
            return rows_.value(row, column);
    }
    return Variable(name);
}

QString Report::renderLine(const ReportLine& line, int row) const
{
    // A bar code line: the roll's bar code lines, or the value as text where
    // no bar code can carry it, or nothing for an empty value.
    if (line.size() == 1 && line.front().barcode) {
        // The bar code value ignores any format and is trimmed before encoding.
        const QString value = valueText(lookup(line.front().text, row), QString()).trimmed();
        if (value.isEmpty())
            return {};
        // A value Code 128 cannot encode is printed as a plain text line instead of being dropped.
        if (code128::Encodable(value.toUtf8()))
            return RollBarcodeText(value);
        return GbkPrintable(value) + QLatin1Char('\n');
    }
    QString out;
    for (const ReportSegment& s : line) {
        if (!s.isField) {
            out += s.text;
            continue;
        }
        QString value = valueText(lookup(s.text, row), s.format);
        // CRLF is folded to LF before padding, so each line break counts as one character for the
        // width.
        value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out += s.width > 0 ? PadText(value, s.width, s.leftAligned ? 1 : 0) : value;
    }
    // Printed as the text receipt prints it: what GBK cannot carry becomes
    // its look-alike or "?", as the widths above counted it.
    return GbkPrintable(out) + QLatin1Char('\n');
}

QString Report::RenderText() const
{
    QString out;
    for (const ReportLine& line : layout_.header())
        out += renderLine(line, NoRow);
    // A band line of fields alone, all empty for a row, is an optional
    // detail that row does not have: it is left out.
    const auto onlyFields = [](const ReportLine& line) {
        return std::all_of(line.begin(), line.end(), [](const ReportSegment& s) { return s.isField; });
    };
    // The band is skipped entirely when the template has none or when there are no rows.
    for (int row = 0; row < rows_.rowCount() && layout_.hasBand(); ++row)
        for (const ReportLine& line : layout_.band()) {
            const QString text = renderLine(line, row);
            // A band line holding literal text is always printed. A line made only of fields is
            // dropped for a row where all of them come out blank.
            if (!onlyFields(line) || !text.trimmed().isEmpty())
                out += text;
        }
    for (const ReportLine& line : layout_.footer())
        out += renderLine(line, NoRow);
    return out;
}

QString Report::RenderHtml() const
{
    // The text is escaped and set inside pre, so spacing and line breaks stay as in RenderText.
    return QStringLiteral("<html><body><pre style=\"font-family: '%1', monospace;\">%2</pre></body></html>")
        .arg(Font().family(), RenderText().toHtmlEscaped());
}

void Report::RenderDocument(QTextDocument& document) const
{
    document.setDefaultFont(Font());
    // A zero margin keeps the document's columns aligned with the text receipt.
    document.setDocumentMargin(0);
    document.setPlainText(RenderText());
}

QFont Report::Font()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

} // namespace qiantai

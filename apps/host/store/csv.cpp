/*
 * Writes and reads comma-separated text. CsvField and CsvLine build one output line, quoting only
 * the values that need it. DecodeCsvBytes turns a file's bytes into text, and ParseCsv splits that
 * text into records of fields, each tagged with the line it starts on. ParseCsv reads one
 * character at a time, tracking whether it is inside quotes and whether the current field has
 * begun.
 */
#include "csv.h"

#include <QStringDecoder>

namespace qiantai::host {

QString CsvField(const QString& text)
{
    // A value with no comma, quote or line break is written bare; for example, abc stays abc while
    // a,b becomes "a,b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted.append(CsvField(f));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString DecodeCsvBytes(const QByteArray& bytes)
{
    // With a byte order mark the rest is taken as UTF-8 unchecked; any invalid bytes become
    // replacement characters and GB18030 is not tried.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Reached only when the bytes fail as UTF-8; GB18030 decodes GBK text as well.
    QStringDecoder gbk("GB18030");
    return gbk.decode(bytes);
}

Result<QList<CsvRecord>> ParseCsv(const QString& text)
{
    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false, fieldStarted = false;
    int line = 1, quoteLine = 0;
    record.line = 1;
    // The pending field and record are kept only if something was seen, so an empty line yields no
    // record, while a line holding just a comma yields two empty fields.
    const auto endRecord = [&] {
        if (fieldStarted || !record.fields.isEmpty()) {
            record.fields.append(field);
            records.append(record);
        }
        record = CsvRecord();
        field.clear();
        fieldStarted = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote; a single quote closes the
            // quoting, and anything after it up to the next comma is appended to the same field.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field.append(c);
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; in a field that already has text, a
        // quote is kept as an ordinary character.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = fieldStarted = true;
            quoteLine = line;
        } else if (c == QLatin1Char(',')) {
            record.fields.append(field);
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end, and a lone CR or LF ends a record too.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
            // The next record begins on the line after this one; line breaks inside quotes were
            // already counted.
            record.line = ++line;
        } else {
            field.append(c);
            fieldStarted = true;
        }
    }
    if (quoted)
        return Failure{QStringLiteral("第%1行：引号没有结束").arg(quoteLine)};
    endRecord();
    return records;
}

} // namespace qiantai::host

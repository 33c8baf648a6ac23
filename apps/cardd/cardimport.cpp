/*
 * Parses a CSV upload of member cards or certificates into a CardImport without touching the
 * store. ParseCardImport decodes the bytes and checks the header against the kind's required and
 * optional columns. It then splits each non-empty line with SplitLine and hands it to ReadMember
 * or ReadCertificate, wrapped in a Row that looks fields up by column name. The first bad field,
 * field count or repeated number ends the parse with its line and column.
 */
#include "cardimport.h"

#include "base/gbk.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <cmath>

namespace qiantai::cardd {

namespace {

// The fields of one CSV line: commas between, double quotes around a field
// that holds commas or quotes ("" is one quote). False on an open quote.
bool SplitLine(const QString& line, QStringList* fields)
{
    // Quotes may open or close anywhere in a field. Each field is trimmed after unquoting, so
    // spaces inside quotes at either end are lost too. For example, a, "b,""c"  gives a and b,"c.
    // An empty line gives one empty field.
    fields->clear();
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote and a single quote closes the
            // quoting.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
                field += line[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            *fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    *fields << field.trimmed();
    // A quote left open fails the line.
    return !quoted;
}

QString Decode(const QByteArray& bytes)
{
    // Stateless: the whole buffer is checked in one pass, so any invalid UTF-8 sequence anywhere
    // sends all of it to GBK.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? FromGbk(bytes) : text;
}

// One row's fields by column name.
class Row {
public:
    // Holds references to the column map and the fields, so it must not outlive them;
    // ParseCardImport builds a new one for each line after that line's fields are split.
    Row(int line, const QHash<QString, int>& columns, const QStringList& fields)
        : line_(line), columns_(columns), fields_(fields)
    {
    }
    QString text(const char* name) const
    {
        // An absent column, or one beyond the fields, gives empty text.
        const int at = columns_.value(QLatin1String(name), -1);
        return at >= 0 ? fields_.value(at) : QString();
    }
    // A number of yuan as fen, at most two decimals, from `low` up.
    bool fen(const char* name, qint64 low, qint64* out, QString* error) const
    {
        // An empty field means 0, which fails as missing only when `low` is above zero: face_value
        // must be given, while balance may be left empty.
        const QString t = text(name);
        if (t.isEmpty()) {
            *out = 0;
            return low <= 0 || fail(name, QStringLiteral("missing"), error);
        }
        bool ok = false;
        const double yuan = t.toDouble(&ok);
        const double fen = yuan * 100;
        // Example: "12.34" is 1234 fen, while "12.345" is 1234.5 and fails. The 1e-6 slack absorbs
        // binary rounding in values such as 0.29 × 100. Amounts above 1e10 yuan are refused, which
        // keeps the fen well inside qint64.
        if (!ok || !std::isfinite(yuan) || std::fabs(fen - std::round(fen)) > 1e-6 || std::fabs(yuan) > 1e10)
            return fail(name, QStringLiteral("not an amount of yuan with at most two decimals: %1").arg(t),
                        error);
        *out = std::llround(fen);
        // Negative amounts parse but fail here, since every caller passes a `low` of zero or more.
        return *out >= low || fail(name, QStringLiteral("too small: %1").arg(t), error);
    }
    // An empty field takes the first allowed value as its default.
    bool oneOf(const char* name, const QStringList& allowed, QString* out, QString* error) const
    {
        *out = text(name).isEmpty() ? allowed.first() : text(name);
        return allowed.contains(*out) ||
               fail(name, QStringLiteral("not one of %1: %2").arg(allowed.join(QLatin1Char(' ')), *out),
                    error);
    }
    // Always returns false, so checks can end in `|| fail(...)`. The message carries the file's
    // line number and the column name.
    bool fail(const char* name, const QString& reason, QString* error) const
    {
        *error = QStringLiteral("line %1, column %2: %3").arg(line_).arg(QLatin1String(name), reason);
        return false;
    }
    // A card or certificate number: 1 to 32 ASCII letters, digits or '-'.
    bool number(const char* name, QString* out, QString* error) const
    {
        *out = text(name);
        if (out->isEmpty())
            return fail(name, QStringLiteral("missing"), error);
        const bool plain = out->size() <= 32 && std::all_of(out->cbegin(), out->cend(), [](QChar c) {
                               return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-'));
                           });
        return plain ||
               fail(name, QStringLiteral("not letters and digits (at most 32): %1").arg(*out), error);
    }

private:
    int line_;
    const QHash<QString, int>& columns_;
    const QStringList& fields_;
};

// Appends to into->members only when every field passes.
bool ReadMember(const Row& row, CardImport* into, QString* error)
{
    ImportedMember m;
    if (!row.number("card_no", &m.card.cardNo, error) ||
        !row.number("member_account", &m.card.memberAccount, error))
        return false;
    const QString password = row.text("password");
    if (password.isEmpty())
        return row.fail("password", QStringLiteral("missing"), error);
    // Kept as UTF-8 bytes.
    m.password = password.toStdString();
    qint64 points = 0;
    if (!row.fen("balance", 0, &m.card.balanceFen, error) || !row.fen("points", 0, &points, error) ||
        !row.oneOf("status", {QStringLiteral("active"), QStringLiteral("frozen"), QStringLiteral("lost")},
                   &m.card.status, error))
        return false;
    // Points are parsed by fen(), so 5 becomes 500 and gives 5 points, while 5.5 becomes 550 and
    // is refused.
    if (points % 100 != 0)
        return row.fail("points", QStringLiteral("not a whole number"), error);
    m.card.points = points / 100;
    into->members << m;
    return true;
}

bool ReadCertificate(const Row& row, CardImport* into, QString* error)
{
    // The face value must be at least 1 fen; deduction defaults to 0 and state to unused.
    Certificate c;
    if (!row.number("certificate_no", &c.certificateNo, error) ||
        !row.fen("face_value", 1, &c.faceValueFen, error) ||
        !row.fen("deduction", 0, &c.deductionFen, error) ||
        !row.oneOf("state", {QStringLiteral("unused"), QStringLiteral("used"), QStringLiteral("void")},
                   &c.state, error))
        return false;
    into->certificates << c;
    return true;
}

} // namespace

Result<CardImport> ParseCardImport(const QByteArray& bytes, ImportKind kind)
{
    const bool members = kind == ImportKind::Members;
    const auto names = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    const QStringList required =
        names(members ? "card_no member_account password balance" : "certificate_no face_value");
    const QStringList optional = names(members ? "points status" : "deduction state");
    QString text = Decode(bytes);
    // A leading byte-order mark is dropped after decoding.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Each line is trimmed later, which also removes the '\r' of CRLF line ends.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList fields;
    if (!SplitLine(lines.value(0).trimmed(), &fields))
        return Failure{QStringLiteral("line 1: an open quote")};
    QHash<QString, int> columns;
    for (int i = 0; i < fields.size(); ++i) {
        // An unknown header name fails, and the message lists every accepted column.
        if (!required.contains(fields[i]) && !optional.contains(fields[i]))
            return Failure{QStringLiteral("line 1, column %1: not a column (%2)")
                               .arg(i + 1)
                               .arg((required + optional).join(QLatin1Char(' ')))};
        columns.insert(fields[i], i);
    }
    // Required columns may come in any order, but all of them must be present.
    for (const QString& name : required)
        if (!columns.contains(name))
            return Failure{QStringLiteral("line 1: no column %1").arg(name)};
    CardImport result;
    QSet<QString> seen;
    // n counts from 0 while messages count lines from 1, so n + 1 is the file's line. Empty lines
    // are skipped but still counted.
    for (int n = 1; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        if (!SplitLine(line, &fields))
            return Failure{QStringLiteral("line %1: an open quote").arg(n + 1)};
        // Every row needs exactly as many fields as the header mapped.
        if (fields.size() != columns.size())
            return Failure{QStringLiteral("line %1: %2 fields, the header has %3")
                               .arg(n + 1)
                               .arg(fields.size())
                               .arg(columns.size())};
        const Row row(n + 1, columns, fields);
        QString error;
        if (!(members ? ReadMember(row, &result, &error) : ReadCertificate(row, &result, &error)))
            return Failure{error};
        // The row just read is the last one appended. Its number must not repeat within the file,
        // and a repeat is reported under the kind's first required column.
        const QString number =
            members ? result.members.last().card.cardNo : result.certificates.last().certificateNo;
        if (seen.contains(number))
            return Failure{QStringLiteral("line %1, column %2: %3 comes twice in the file")
                               .arg(n + 1)
                               .arg(required.first(), number)};
        seen.insert(number);
        // lines stays parallel to members or certificates, with one line number per accepted row.
        result.lines << n + 1;
    }
    return result;
}

} // namespace qiantai::cardd

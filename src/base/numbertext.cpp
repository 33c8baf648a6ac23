#include "base/numbertext.h"

#include "base/money.h"

#include <cmath>

namespace qiantai {

namespace {

constexpr int ShownTextLength = 32;

// Digits with at most one "." and at least one digit, after an optional sign
// when `signAllowed`; the value finite.
bool ReadNumber(const QString& text, bool signAllowed, double& value)
{
    const QString t = text.trimmed();
    int i = 0;
    if (signAllowed && !t.isEmpty() && (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    int points = 0;
    // Any character other than a digit or "." fails here, e.g. "1e5", "1 000" or a second sign.
    for (; i < t.size(); ++i) {
        if (IsDigitChar(t.at(i)))
            ++digits;
        else if (t.at(i) == QLatin1Char('.'))
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    bool ok = false;
    // The character checks cannot catch a value too large to be finite, such as a very long run of
    // digits; this catches it.
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

} // namespace

QString FormatFixed(double value, int decimals)
{
    double shown = RoundTo(value, decimals);
    // Comparing -0.0 with 0 is true, so assigning 0 turns it into +0 and no "-0.00" is shown.
    if (shown == 0)
        shown = 0; // drops the sign of -0
    return QString::number(shown, 'f', decimals);
}

bool IsNumberChar(QChar c)
{
    return IsDigitChar(c) || c == QLatin1Char('.');
}

bool IsDigitChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text as a failure shows it: cut when long, never within a surrogate
// pair.
static QString ShownText(const QString& text)
{
    if (text.size() <= ShownTextLength)
        return text;
    // If the 32nd character is a high surrogate, cutting at 32 would split it from its low
    // surrogate, so only 31 are kept.
    const int cut = text.at(ShownTextLength - 1).isHighSurrogate() ? ShownTextLength - 1 : ShownTextLength;
    return text.left(cut) + QStringLiteral("…");
}

QString NotANumberText(const QString& text)
{
    return QStringLiteral("“%1”不是有效的数字").arg(ShownText(text));
}

QString NotAnIntegerText(const QString& text)
{
    return QStringLiteral("“%1”不是有效的整数").arg(ShownText(text));
}

bool TextToInteger(const QString& text, int& value, QString& error)
{
    bool ok = false;
    // Base-10 toInt accepts a leading sign; trimming first lets blanks around the number pass.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        error = NotAnIntegerText(text);
        return false;
    }
    value = n;
    return true;
}

bool ReadTypedNumber(const QString& text, double& value, QString& error)
{
    if (ReadNumber(text, false, value))
        return true;
    error = NotANumberText(text);
    return false;
}

bool TextToFloat(const QString& text, double& value, QString& error)
{
    if (ReadNumber(text, true, value))
        return true;
    error = NotANumberText(text);
    return false;
}

} // namespace qiantai

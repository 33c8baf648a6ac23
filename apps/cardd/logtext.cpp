/*
 * Makes a value fit one log line: it first cuts the value to `longest` characters, then copies
 * each character or writes it as an escape, and marks a cut with "...".
 */
#include "logtext.h"

namespace qiantai::cardd {

QString LogText(const QString& value, int longest)
{
    QString text;
    // The limit counts input characters, so escapes can make the result longer: 64 newlines give
    // 128 characters.
    const QString cut = value.left(longest);
    text.reserve(cut.size());
    for (const QChar c : cut) {
        if (c == QLatin1Char('\\'))
            text += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            text += QLatin1String("\\r");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                 c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    if (value.size() > longest)
        text += QLatin1String("...");
    return text;
}

} // namespace qiantai::cardd

/*
 * Normalises appliance serial numbers, checks them and maps each fault to a cashier message.
 * Callers normalise before checking, because CheckSerialText neither trims nor upper-cases.
 */
#include "base/serialnumber.h"

namespace qiantai {

QString NormalisedSerial(const QString& text)
{
    QString s = text.trimmed();
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

SerialTextFault CheckSerialText(const QString& serial)
{
    if (serial.isEmpty())
        return SerialTextFault::Empty;
    for (const QChar c : serial) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        if (!allowed)
            return SerialTextFault::BadCharacter;
    }
    // Characters are checked before length, so a long text with a bad character reports
    // BadCharacter, not TooLong.
    if (serial.size() > SerialMaxLength)
        return SerialTextFault::TooLong;
    return SerialTextFault::None;
}

QString SerialTextFaultMessage(SerialTextFault fault)
{
    switch (fault) {
    case SerialTextFault::None:
        break;
    case SerialTextFault::Empty:
        return QStringLiteral("序列号不能为空");
    case SerialTextFault::BadCharacter:
        return QStringLiteral("序列号只能由字母、数字和“-”组成");
    case SerialTextFault::TooLong:
        return QStringLiteral("序列号不能超过%1个字符").arg(SerialMaxLength);
    }
    return QString();
}

} // namespace qiantai

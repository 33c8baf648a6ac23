/*
 * Reads the station's [Shift] switches and checks the amounts and counts the cashier types for
 * shift operations. It also builds the counted-cash prompt of the close.
 */
#include "screens/shift/shiftrules.h"

#include "base/inifile.h"
#include "base/money.h"
#include "base/numbertext.h"

namespace qiantai {

ShiftSettings StationShiftSettings()
{
    const QString section = QStringLiteral("Shift");
    ShiftSettings s;
    // Each switch that is missing from the INI reads as false.
    s.enabled = StationIni::boolValue(section, QStringLiteral("Enabled"), false);
    s.blind = StationIni::boolValue(section, QStringLiteral("Blind"), false);
    s.cardSlips = StationIni::boolValue(section, QStringLiteral("CardSlips"), false);
    return s;
}

bool ReadShiftAmount(const QString& text, double* amount, QString* error)
{
    double value = 0;
    // error is dereferenced, so the caller must pass a non-null pointer. amount is written only on
    // success.
    if (!ReadTypedNumber(text, value, *error))
        return false;
    *amount = RoundMoney(value);
    return true;
}

bool ReadShiftCount(const QString& text, int* count, QString* error)
{
    bool ok = false;
    // The text is trimmed first: " 3 " gives 3, while "-1" and "2.5" are rejected with the
    // message.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0) {
        *error = QStringLiteral("“%1”不是张数，请输入0或正整数").arg(text.trimmed());
        return false;
    }
    *count = value;
    return true;
}

QString CountedCashPrompt(bool blind, double expected)
{
    if (blind)
        return QStringLiteral("请点清钱箱，输入实点现金:");
    return QStringLiteral("应有现金%1，请输入实点现金:").arg(MoneyText(expected));
}

} // namespace qiantai

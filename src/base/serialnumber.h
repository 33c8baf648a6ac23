// The text of an appliance's serial number, as the till takes it and the
// store keeps it: trimmed, ASCII letters in upper case, then letters,
// digits and "-" only, at most SerialMaxLength characters.
#pragma once

#include <QString>

namespace qiantai {

constexpr int SerialMaxLength = 40;

enum class SerialTextFault {
    None,
    Empty,
    BadCharacter,
    TooLong,
};

// `text` trimmed, with a-z upper-cased; nothing else changes.
QString NormalisedSerial(const QString& text);

// What is wrong with a normalised serial, if anything.
SerialTextFault CheckSerialText(const QString& serial);

// The cashier's message for a fault; empty for None.
QString SerialTextFaultMessage(SerialTextFault fault);

} // namespace qiantai

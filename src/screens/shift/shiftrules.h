// The cashier's shift at the till, without a window: the station's
// [Shift] settings, the amounts the cashier types and the prompts.
#pragma once

#include <QString>

namespace qiantai {

struct ShiftSettings {
    bool enabled = false;   // [Shift] Enabled: float, pay-in/out and counted close
    bool blind = false;     // [Shift] Blind: the close does not show the expected cash
    bool cardSlips = false; // [Shift] CardSlips: the close also counts card slips
};

ShiftSettings StationShiftSettings();

// An amount the cashier typed (float, pay-in/out, counted cash): a number
// as ReadTypedNumber reads it, rounded to the fen; false with the reason.
bool ReadShiftAmount(const QString& text, double* amount, QString* error);

// A count the cashier typed (card slips): a whole number, 0 or more.
bool ReadShiftCount(const QString& text, int* count, QString* error);

// The close's prompt for the counted cash: with the expected figure, or
// without it for a blind close.
QString CountedCashPrompt(bool blind, double expected);

} // namespace qiantai

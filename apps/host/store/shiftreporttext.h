// The X report (中班报表) and the Z report (交班报表) of a shift as text for
// the receipt printer, both from the shift's ledger.
#pragma once

#include "shiftledger.h"

#include <QString>

namespace qiantai::host {

// GBK columns of the shift reports (a Chinese character counts two).
constexpr int ShiftReportWidth = 40;

// The ledger's figures up to its `until`; lines end in "\n".
QString ShiftXText(const ShiftLedger& ledger);

// The ledger's figures at the close, then counted, expected and difference
// of the cash (and the card slips counted, when `cardSlips` is not -1).
QString ShiftZText(const ShiftLedger& ledger, int zNumber, double counted, int cardSlips);

} // namespace qiantai::host

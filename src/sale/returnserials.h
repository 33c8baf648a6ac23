// Units of serial-tracked lines in a return: the units of a line still with
// the customer, the check of a serial typed or scanned for a line, whether
// every tracked line names the units it takes back, and the packet that
// takes them to the host. No widget.
#pragma once

#include "base/result.h"
#include "qiantai/datapacket.h"
#include "sale/saleitems.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qiantai {

struct ReturnDraftLine;
class ReturnDraft;

// The serials of the original's line `line` in the load's units packet
// (ReturnSerialColumns), in the packet's order.
QStringList ReturnUnitsOfLine(const DataPacket& units, int line);

// A line whose units are named: one with units still out.
bool ReturnLineTracked(const ReturnDraftLine& line);

// The serial typed for draft row `row` as kept (trimmed, upper-cased), or
// why it cannot be one of the units that line takes back.
Result<QString> CheckReturnSerial(const ReturnDraft& draft, int row, const QString& text);

// One serial per unit taken back, each a unit of the line still out, none
// twice; an untracked line takes none.
Result<QStringList> CheckReturnSerials(const ReturnDraftLine& line, const QString& original,
                                       const QStringList& serials);

// The first row of a tracked line without one serial per unit taken back;
// -1 for none.
int FirstReturnLineMissingSerials(const QList<ReturnDraftLine>& lines);
QString ReturnSerialsMissingMessage(const QList<ReturnDraftLine>& lines, int row);

// The units taken back (ReturnSerialColumns); no rows when none.
DataPacket ReturnSerialsPacket(const QList<ReturnDraftLine>& lines);

// The line as the serials dialog shows it: product, one box per unit taken
// back, the serials named so far.
TSaleRecord ReturnSerialRecord(const ReturnDraftLine& line);

} // namespace qiantai

// Serial numbers of tracked lines: how many a line needs, when the till
// asks for them, the rules of the boxes that take them and how they print.
// No widget: the serials dialog only wires its keys to SerialEntryRules.
#pragma once

#include "base/result.h"
#include "sale/saleitems.h"

#include <QStringList>

#include <functional>

namespace qiantai {

// The serials a tracked line needs: its quantity when that is a whole number
// of at least one, else -1 (no serials can fit it). 0 for a line that is not
// tracked.
int SerialUnits(const TSaleRecord& line);

// An untracked line, or a tracked one with one serial per unit.
bool SerialsComplete(const TSaleRecord& line);

// The first line that cannot go to checkout for its serials; -1 for none.
int FirstLineMissingSerials(const TSaleRecords& lines);

// Why line `index` cannot go to checkout.
QString MissingSerialsMessage(const TSaleRecords& lines, int index);

// Why a tracked line's quantity takes no serials.
QString WholeUnitsMessage(const TSaleRecord& line);

// After the quantity cell of a line was confirmed (it was `quantityBefore`):
// a changed quantity drops the line's serials; true when the line is
// tracked and its serials must be taken.
bool SerialsWanted(TSaleRecord& line, double quantityBefore);

// The boxes of the serials dialog for line `lineIndex`, one per unit.
class SerialEntryRules {
public:
    // Whether the store may sell the unit; the host's refusal otherwise.
    using HostCheck = std::function<Result<>(const QString& product, const QString& serial)>;

    SerialEntryRules(const TSaleRecords& lines, int lineIndex, HostCheck check);

    int Units() const { return int(taken_.size()); }

    // Box `position` confirmed with `text`: the serial as kept (trimmed,
    // a-z upper-cased), or the refusal: empty, characters other than
    // letters, digits and "-", too long, already in another box or on
    // another line of the document for the same product, sold at this
    // store and not returned.
    Result<QString> Take(int position, const QString& text);

    // Every box at the end, in order (a box may have changed since it was
    // taken): the serials, or the first refusal with its box in `failed`.
    Result<QStringList> TakeAll(const QStringList& texts, int* failed);

private:
    const TSaleRecords& lines_;
    int lineIndex_;
    HostCheck check_;
    QStringList taken_; // by box; empty until taken
};

// The receipt lines under a line: "序列号: " and the serials separated by
// ", ", continued on further lines indented as far, none wider than `width`
// columns unless one serial alone is. Empty without serials.
QStringList SerialReceiptLines(const QStringList& serials, int width);

} // namespace qiantai

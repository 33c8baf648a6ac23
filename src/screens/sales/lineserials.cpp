/*
 * Takes the serials of tracked lines through the entry prompts. It does this when the quantity
 * cell is left and again before checkout, and stores them on the line only when one serial per
 * unit came back.
 */
#include "screens/sales/lineserials.h"

#include "sale/salesession.h"
#include "sale/serialrules.h"

#include <cmath>

namespace qiantai {

namespace {

QString Caption()
{
    return QStringLiteral("序列号");
}

} // namespace

bool ConfirmLineSerials(SaleSession& session, EntryPrompts& prompts, int row, double quantityBefore,
                        bool confirmed)
{
    // Rows outside the lines, such as the entry row, have nothing to confirm and let the cursor
    // move.
    if (row < 1 || row > session.SaleLines().Count())
        return true;
    SaleDocument::LineEdit edit(session);
    TSaleRecord& line = edit.Lines()[row - 1];
    // The tolerance of 0.005 ignores rounding noise. For example, 2 to 2.004 is no change, while 2
    // to 2.01 is one.
    const bool changed = std::fabs(line.Quantity - quantityBefore) > 0.005;
    if (!SerialsWanted(line, quantityBefore) || (!changed && !confirmed))
        return true;
    if (SerialUnits(line) < 0) {
        prompts.ShowMessage(WholeUnitsMessage(line), Caption(), InfoKind::Statement);
        return false;
    }
    QStringList serials;
    // A dialog that returns a different count than the line's units is treated like going back,
    // and the line's serials stay as they were.
    if (!prompts.TakeSerials(row - 1, serials) || serials.size() != SerialUnits(line))
        return false;
    line.Serials = serials;
    return true;
}

int RowMissingSerials(SaleSession& session, EntryPrompts& prompts)
{
    const int missing = FirstLineMissingSerials(session.SaleLines());
    if (missing < 0)
        return 0;
    prompts.ShowMessage(MissingSerialsMessage(session.SaleLines(), missing), Caption(), InfoKind::Statement);
    // Converts the 0-based line index into its grid row, where row n holds line n.
    return missing + 1;
}

} // namespace qiantai

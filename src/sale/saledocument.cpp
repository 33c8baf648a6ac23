/*
 * Keeps the document's totals in step with its lines. Every change runs inside a LineEdit, and the
 * outermost one, when it ends, sums quantity and amount again and calls the listener once. The
 * edit counter lives in the Listener, whose moves leave the target untouched.
 */
#include "sale/saledocument.h"

#include "base/money.h"
#include "sale/linesums.h"

namespace qiantai {

SaleDocument::LineEdit::LineEdit(SaleDocument& document) : document_(document)
{
    ++document_.listener_.openEdits;
}

SaleDocument::LineEdit::~LineEdit()
{
    if (--document_.listener_.openEdits == 0)
        document_.linesChanged();
}

void SaleDocument::linesChanged()
{
    double qty = 0;
    double amount = 0;
    for (const TSaleRecord& line : lines_) {
        qty += line.Quantity;
        amount += LineAmount(line);
    }
    totalQty_ = qty;
    totalAmount_ = amount;
    if (listener_.openEdits == 0 && listener_.notify)
        listener_.notify();
}

void SaleDocument::AppendLine(const TSaleRecord& line)
{
    LineEdit edit(*this);
    edit.Lines().Add() = line;
}

void SaleDocument::RemoveLine(int index)
{
    LineEdit edit(*this);
    edit.Lines().Delete(index);
}

void SaleDocument::ClearLines()
{
    LineEdit edit(*this);
    edit.Lines().Clear();
}

double SaleDocument::ApplyRounding(RoundingMode mode)
{
    // The edit scope makes the totals and the listener run after rounding, on the early returns as
    // well.
    LineEdit edit(*this);
    if (lines_.IsEmpty())
        return 0;
    double amount = 0;
    for (const TSaleRecord& line : lines_)
        amount += LineAmount(line);
    const double d = DocumentRoundingDifference(mode, amount);
    if (d == 0)
        return 0;
    // The whole difference lands on the last line, split into a net part and a tax part by that
    // line's tax rate.
    TSaleRecord& last = lines_.Item(lines_.Count() - 1);
    const double c = NetOfTax(d, last.TaxRate);
    last.NetAmount = RoundMoney(last.NetAmount - c);
    last.TaxAmount = RoundMoney(last.TaxAmount - (d - c));
    last.AutoDiscount = RoundMoney(last.AutoDiscount + d);
    return d;
}

void SaleDocument::Renew()
{
    *this = SaleDocument();
    linesChanged();
}

} // namespace qiantai

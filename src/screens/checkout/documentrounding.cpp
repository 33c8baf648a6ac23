/*
 * Books the document's rounding difference on the last sale line, so the amounts, tax and discount
 * of the lines still add up to the rounded total.
 */
#include "screens/checkout/documentrounding.h"

#include "base/money.h"
#include "sale/lineamount.h"
#include "sale/linesums.h"
#include "sale/salesession.h"

namespace qiantai {

double ApplyDocumentRounding(SaleSession& s)
{
    // Totals are summed before the empty check, so DocTotalQty and DocTotalAmount are current even
    // when the function returns 0 for a document without lines.
    SumDocumentTotals(s);
    const double amount = s.DocTotalAmount;
    if (s.SaleLines.IsEmpty())
        return 0;
    const double d = DocumentRoundingDifference(s.Xsfkz, amount);
    if (d == 0)
        return 0;
    s.DocTotalAmount = RoundMoney(amount - d);
    TSaleRecord& last = s.SaleLines.Item(s.SaleLines.Count() - 1);
    const double c = NetOfTax(d, last.TaxRate);
    last.NetAmount = RoundMoney(last.NetAmount - c);
    last.TaxAmount = RoundMoney(last.TaxAmount - (d - c));
    last.AutoDiscount = RoundMoney(last.AutoDiscount + d);
    return d;
}

} // namespace qiantai

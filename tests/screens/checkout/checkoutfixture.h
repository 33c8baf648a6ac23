// A session with the payment-method table and a few sale lines, for the
// checkout rules.
#pragma once

#include "sale/paymenttable.h"
#include "sale/salesession.h"

namespace qiantai::test {

inline void AddLine(SaleSession& s, const QString& code, double net, double tax, double taxRate)
{
    TSaleRecord l;
    l.ProductCode = code;
    l.ProductName = QStringLiteral("商品") + code;
    l.NetAmount = net;
    l.TaxAmount = tax;
    l.TaxRate = taxRate;
    s.AppendLine(l);
}

// Makes the document's total `amount` with one line of it, for rules that
// read the total and not the lines.
inline void GiveDocumentTotal(SaleSession& s, double amount)
{
    s.ClearLines();
    AddLine(s, QStringLiteral("T"), amount, 0, 0);
}

// Index of a method in the payment table by code.
inline int MethodIndex(const SaleSession& s, const QString& code)
{
    for (int i = 0; i < s.PaymentMethods.Count(); ++i)
        if (s.PaymentMethods[i].Code == code)
            return i;
    return -1;
}

inline void PrepareCheckoutSession(SaleSession& s, const QString& xyklx = QStringLiteral("0"))
{
    s = SaleSession();
    s.Xyklx = xyklx;
    BuildPaymentMethods(s);
}

} // namespace qiantai::test

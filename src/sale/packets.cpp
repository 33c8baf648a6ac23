/*
 * Turns a sale session into the packets the host records: sale lines, payments, card transactions
 * and serials. Each packet is built on a column set from the host contract, and PaymentBundle
 * gathers them. Payment rows carry the type number looked up by code in the session's payment
 * methods. The bundle gains its sixth entry only when some line has serials.
 */
#include "sale/packets.h"

#include "base/variantarray.h"
#include "qiantai/hostcontract.h"
#include "sale/paymenttable.h"
#include "sale/salesession.h"

namespace qiantai {

DataPacket SaleLinesPacket(const TSaleRecords& lines)
{
    DataPacket p = contract::PacketWithColumns(contract::SaleLineColumns);
    // The values must follow the order of SaleLineColumns. The eighth value is the line amount,
    // net plus tax.
    for (const TSaleRecord& l : lines)
        p.appendRow({l.ProductCode, l.Quantity, l.NetAmount, l.TaxAmount, l.AutoDiscount, l.ManualDiscount,
                     l.TaxRate, l.NetAmount + l.TaxAmount, l.ProductName, l.RebateProduct, l.Unit,
                     l.SoldThenPurchased, l.LastPurchasePrice, l.OfferValue, l.PackingRate});
    return p;
}

DataPacket PaymentPacket(const SaleSession& s)
{
    DataPacket p = contract::PacketWithColumns(contract::PaymentColumns);
    for (const TPayDetail& e : s.PaymentEntries) {
        QString cardNo, account;
        // Member card payments send the card number and account. Customer account and welfare
        // payments send the customer code in both places, and other kinds send empty strings.
        if (e.Kind == paykind::MemberCard) {
            cardNo = e.CardNo;
            account = e.MemberAccount;
        } else if (e.Kind == paykind::CustomerAccount || e.Kind == paykind::Welfare) {
            cardNo = e.CustomerCode;
            account = e.CustomerCode;
        }
        // An entry whose code is not among PaymentMethods gets type number 0.
        p.appendRow({PaymentTypeNo(s.PaymentMethods, e.Code), e.Amount, cardNo, account, 0});
    }
    // The change row is appended for every payment packet, even when its amount is 0.
    p.appendRow({int(paytype::Change), s.AmountPaid - s.AmountDue, QVariant(), QVariant(), 0});
    // Collected documents are balanced by a cash row of minus the unified total.
    if (!s.CollectedSales.isEmpty() || !s.CollectedPreSales.isEmpty())
        p.appendRow({int(paytype::Cash), -s.UnifiedTotal, QVariant(), QVariant(), 0});
    return p;
}

DataPacket CardPacket(const TAllXyk& transactions)
{
    DataPacket p = contract::PacketWithColumns(contract::CardColumns);
    for (const TXykDetail& t : transactions)
        p.appendRow({t.f_Bmbm, t.f_Djh, t.f_Rzrq, t.f_Jydm, t.f_Khxx, t.f_Jyje, t.f_Jysk, t.f_Jyrq, t.f_2gxx,
                     t.f_3gxx, t.f_zdxx, t.f_Poslsh, t.f_YposLsh});
    return p;
}

DataPacket SerialsPacket(const TSaleRecords& lines)
{
    DataPacket p = contract::PacketWithColumns(contract::SerialColumns);
    // i is the line's index from 0, so the serials of the third line carry 2.
    for (int i = 0; i < lines.Count(); ++i)
        for (const QString& serial : lines[i].Serials)
            p.appendRow({i, lines[i].ProductCode, serial});
    return p;
}

QVariant PaymentBundle(const SaleSession& s)
{
    const DataPacket serials = SerialsPacket(s.SaleLines());
    // When no line has serials the sixth element is left out entirely, not sent as an empty
    // packet.
    if (serials.rowCount() > 0)
        return contract::bundle::Make(PaymentPacket(s), CardPacket(s.CardTransactions), s.SuspendFlag,
                                      ListToVariantArray(s.CollectedSales),
                                      ListToVariantArray(s.CollectedPreSales), serials);
    return contract::bundle::Make(PaymentPacket(s), CardPacket(s.CardTransactions), s.SuspendFlag,
                                  ListToVariantArray(s.CollectedSales),
                                  ListToVariantArray(s.CollectedPreSales));
}

} // namespace qiantai

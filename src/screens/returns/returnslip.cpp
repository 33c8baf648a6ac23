/*
 * Builds a return slip's content from a ReturnSlip value: either a text slip of fixed-width lines,
 * or the variables and line table fed to a template. The text slip and the summary both total
 * refunds by kind over the same SlipKinds list, so they share order and sums.
 */
#include "screens/returns/returnslip.h"

#include "base/gbk.h"
#include "base/numbers.h"
#include "base/numbertext.h"
#include "sale/serialrules.h"
#include "screens/checkout/receipttext.h"

namespace qiantai {

const char* const ReturnSlipCategory = "销货退单";

namespace {

// The kinds a slip names, in the order of the payment table.
const int SlipKinds[] = {paytype::Cash,           paytype::Transfer,   paytype::Coupon,
                         paytype::BankCard,       paytype::MemberCard, paytype::Certificate,
                         paytype::CustomerAccount};

// Several refunds of one kind add up: bank card refunds of 100.00 and 50.00 give 150.00. A kind
// with no refund gives 0.
double RefundOf(const QList<ReturnRefund>& refunds, int type)
{
    double sum = 0;
    for (const ReturnRefund& r : refunds)
        if (r.type == type)
            sum += r.amount;
    return sum;
}

} // namespace

QString RefundSummaryText(const QList<ReturnRefund>& refunds)
{
    // Every kind in SlipKinds appears, even at 0.00, with single spaces between.
    QStringList items;
    for (const int type : SlipKinds)
        items.append(ReturnKindName(type) + QStringLiteral("金额:") + MoneyText(RefundOf(refunds, type)));
    return items.join(QLatin1Char(' '));
}

QString BuildReturnSlipText(const ReturnSlip& slip, const QDateTime& now)
{
    QString out;
    const auto line = [&out](const QString& text) { out += text + QStringLiteral("\r\n"); };
    // The label, then the amount ending in the last column.
    const auto amount = [&](const QString& label, double value) {
        // The amount is padded to the width left after the label's GBK width, so it ends at
        // ReceiptWidth.
        line(label + PadText(MoneyText(value), ReceiptWidth - GbkWidth(label), 0));
    };
    const QString title = slip.storeName + QString::fromUtf8(ReturnSlipCategory);
    // The title is centred by GBK width: a 20-column title on a 40-column slip gets 10 leading
    // spaces, and a title wider than the slip gets none.
    line(QString(qMax(0, (ReceiptWidth - GbkWidth(title)) / 2), QLatin1Char(' ')) + title);
    line(QString());
    line(QStringLiteral("退货单号：") + slip.number);
    line(QStringLiteral("原单号：") + slip.original);
    line(QString());
    for (const ReturnDraftLine& l : slip.lines) {
        line(QStringLiteral("商品编码：") + l.product);
        line(QStringLiteral("商品名称：") + l.name);
        line(QStringLiteral("退货数量：") + MoneyText(l.quantity));
        line(QStringLiteral("退款金额：") + MoneyText(l.refund()));
        // SerialReceiptLines wraps the serials to ReceiptWidth, and each wrapped line becomes one
        // slip line.
        for (const QString& serials : SerialReceiptLines(l.serials, ReceiptWidth))
            line(serials);
    }
    line(QString());
    amount(QStringLiteral("退款合计:"), slip.total);
    for (const int type : SlipKinds) {
        const double refund = RefundOf(slip.refunds, type);
        // Unlike the summary, the text slip leaves off kinds whose sum is below half a cent.
        if (refund > 0.005)
            amount(QStringLiteral("退") + ReturnKindName(type) + QLatin1Char(':'), refund);
    }
    line(QString());
    line(QStringLiteral("收银员编码：") + slip.cashier);
    line(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    line(QStringLiteral("顾客签字："));
    return out;
}

QList<QPair<QString, QVariant>> ReturnSlipVariables(const ReturnSlip& slip, const QDateTime& now)
{
    // f_Qkje and f_Stje both carry the slip total, and f_Djje is always 0.0.
    return {
        {QStringLiteral("f_Djh"), slip.number},
        {QStringLiteral("f_Ydjh"), slip.original},
        {QStringLiteral("f_Thlx"), QStringLiteral("实物退货")},
        {QStringLiteral("f_Thrq"), now.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("f_Thsj"), now.toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("f_Bmbm"), slip.storeDepartment},
        {QStringLiteral("f_BMmc"), slip.storeName},
        {QStringLiteral("f_Gzbm"), slip.group},
        {QStringLiteral("f_Gzmc"), slip.groupName},
        {QStringLiteral("f_Yyybm"), slip.salesperson},
        {QStringLiteral("f_Yyymc"), slip.salespersonName},
        {QStringLiteral("f_Syybm"), slip.cashier},
        {QStringLiteral("f_Syymc"), slip.cashierName},
        {QStringLiteral("f_Qkje"), slip.total},
        {QStringLiteral("f_Djje"), 0.0},
        {QStringLiteral("f_Stje"), slip.total},
        {QStringLiteral("f_Zffs"), RefundSummaryText(slip.refunds)},
    };
}

DataPacket ReturnSlipLines(const ReturnSlip& slip)
{
    DataPacket p({{QStringLiteral("f_Spbm"), FieldType::Text, 15},
                  {QStringLiteral("f_Spmc"), FieldType::Text, 60},
                  {QStringLiteral("f_Xssl"), FieldType::Float},
                  {QStringLiteral("f_Ssje"), FieldType::Float},
                  {QStringLiteral("f_Xlh"), FieldType::Text, 255}});
    for (const ReturnDraftLine& l : slip.lines)
        p.appendRow({l.product, l.name, l.quantity, l.refund(),
                     SerialReceiptLines(l.serials, ReceiptWidth).join(QLatin1Char('\n'))});
    return p;
}

} // namespace qiantai

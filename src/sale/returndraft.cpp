/*
 * Prepares a return against an original sale and works out how its refund goes back. FromOriginal
 * reads the host's answer into lines and payment kinds. setQuantity and setSerials keep each line
 * within what is left to return. total sums the lines' refunds, and refunds spreads that total
 * over the paid kinds, folding kinds moved to cash into one cash row. linesPacket and RefundPacket
 * turn the result into request packets.
 */
#include "sale/returndraft.h"

#include "base/linerefund.h"
#include "base/money.h"
#include "sale/returnserials.h"

#include <cmath>

namespace qiantai {

namespace {

// Tolerance for comparing double quantities, so 2.0000001 counts as whole and tiny positive values
// count as zero.
constexpr double QuantityEpsilon = 1e-6;

QString Quantity(double v)
{
    // Up to 12 significant digits with no trailing zeros, so messages show 2.5 and 3 rather than
    // 2.500000 and 3.000000.
    return QString::number(v, 'g', 12);
}

} // namespace

double ReturnDraftLine::refund() const
{
    return LineRefund(paid, sold, paidLeft, returnable, quantity);
}

double ReturnDraftLine::unitPrice() const
{
    // A line sold with quantity 0 gives price 0 instead of dividing by zero; paid 99.9 for 3 gives
    // 33.3.
    return sold > QuantityEpsilon ? RoundMoney(paid / sold) : 0;
}

Result<ReturnDraft> ReturnDraft::FromOriginal(const contract::LoadReturnOriginal::Answer& a)
{
    // Exactly one header row is needed; none or several fail before any line is read.
    if (a.header.rowCount() != 1)
        return Failure{QStringLiteral("主机没有返回原销售单")};
    ReturnDraft d;
    d.original_ = a.header.value(0, QStringLiteral("f_Djh")).toString();
    d.group_ = a.header.value(0, QStringLiteral("f_Bmbm")).toString();
    for (int r = 0; r < a.lines.rowCount(); ++r) {
        const auto value = [&](const char* column) { return a.lines.value(r, QString::fromLatin1(column)); };
        ReturnDraftLine l;
        l.line = value("f_Dnxh").toInt();
        l.product = value("f_Spbm").toString();
        l.name = value("f_Spmc").toString();
        l.unit = value("f_Jldw").toString();
        l.taxRate = value("f_Sl").toDouble();
        l.sold = value("f_Xssl").toDouble();
        l.returnable = value("f_Ktsl").toDouble();
        l.paid = value("f_Ssje").toDouble();
        l.paidLeft = value("f_Ktje").toDouble();
        l.wholeOnly = value("f_Xskz").toInt() == 1;
        l.quantity = l.returnable;
        l.unitsOut = ReturnUnitsOfLine(a.serials, l.line);
        // Lines whose returnable quantity or amount is not finite, or with nothing left to return,
        // are dropped, so every kept line has a positive returnable quantity.
        if (!std::isfinite(l.returnable) || !std::isfinite(l.paidLeft) || l.returnable <= QuantityEpsilon)
            continue;
        d.lines_.append(l);
    }
    if (d.lines_.isEmpty())
        return Failure{QStringLiteral("原销售单") + d.original_ + QStringLiteral("没有可退的商品")};
    for (int r = 0; r < a.payments.rowCount(); ++r) {
        ReturnPaymentKind k;
        k.type = a.payments.value(r, QStringLiteral("f_Zffs")).toInt();
        k.card = a.payments.value(r, QStringLiteral("f_Hykh")).toString();
        k.account = a.payments.value(r, QStringLiteral("f_Hyzh")).toString();
        k.cardType = a.payments.value(r, QStringLiteral("f_Hyklx")).toInt();
        k.paid = a.payments.value(r, QStringLiteral("f_Zfje")).toDouble();
        // A negative refundable amount from the host counts as 0, so take() skips that kind.
        k.refundable = std::max(0.0, a.payments.value(r, QStringLiteral("f_Ktje")).toDouble());
        d.payments_.append(k);
    }
    d.cards_ = a.cards;
    return d;
}

Result<> ReturnDraft::setQuantity(int row, double quantity)
{
    if (row < 0 || row >= lines_.size())
        return Failure{QStringLiteral("没有这一行")};
    ReturnDraftLine& l = lines_[row];
    if (!std::isfinite(quantity) || quantity <= QuantityEpsilon)
        return Failure{QStringLiteral("退货数量必须大于0，不退的商品请按F4删除")};
    if (quantity > l.returnable + QuantityEpsilon)
        return Failure{QStringLiteral("退货数量不能大于可退数量") + Quantity(l.returnable)};
    // Whole-only products and serial-tracked lines refuse fractions: 2.5 fails, while 2.0000001
    // passes as 2.
    if ((l.wholeOnly || ReturnLineTracked(l)) && std::fabs(quantity - std::round(quantity)) > QuantityEpsilon)
        return Failure{QStringLiteral("该商品只能按整数退货")};
    // Other units taken back are named again.
    if (std::fabs(quantity - l.quantity) > QuantityEpsilon)
        l.serials.clear();
    l.quantity = quantity;
    return {};
}

Result<> ReturnDraft::setSerials(int row, const QStringList& serials)
{
    if (row < 0 || row >= lines_.size())
        return Failure{QStringLiteral("没有这一行")};
    ReturnDraftLine& l = lines_[row];
    l.serials.clear();
    // The check needs the line's quantity to be whole and equal to the serial count, so set the
    // quantity first; changing it afterwards clears the serials.
    const Result<QStringList> kept = CheckReturnSerials(l, original_, serials);
    if (!kept)
        return Failure{kept.error()};
    l.serials = kept.value();
    return {};
}

void ReturnDraft::removeLine(int row)
{
    if (row >= 0 && row < lines_.size())
        lines_.removeAt(row);
}

double ReturnDraft::total() const
{
    double sum = 0;
    for (const ReturnDraftLine& l : lines_)
        sum += l.refund();
    return RoundMoney(sum);
}

QList<ReturnRefund> ReturnDraft::refunds(bool couponsAsCash) const
{
    // left is the part of the total not yet assigned; take() lowers it kind by kind in the order
    // below, and what remains at the end goes to cash.
    double left = total();
    QList<ReturnRefund> out;
    double cash = 0;
    const auto take = [&](const ReturnPaymentKind& k, int as) {
        // Total 100, bank card refundable 60, member card 70: the bank card takes 60 and the
        // member card 40, leaving 0. Amounts at or below MoneyEpsilon add no row.
        const double amount = RoundMoney(std::min(left, k.refundable));
        if (amount <= MoneyEpsilon)
            return;
        left = RoundMoney(left - amount);
        // Cash, and any kind moved to cash, adds to one cash sum instead of its own row, yet still
        // uses up that kind's refundable amount.
        if (as == paytype::Cash || movedToCash(k.type, k.card))
            cash += amount;
        else
            out.append({as, amount, k.card, k.account, k.cardType});
    };
    for (const int type : {int(paytype::BankCard), int(paytype::MemberCard), int(paytype::CustomerAccount),
                           int(paytype::Cash), int(paytype::Transfer)})
        for (const ReturnPaymentKind& k : payments_)
            if (k.type == type)
                take(k, type);
    // With couponsAsCash, coupons and certificates are not taken, so their share stays in left and
    // ends up in cash.
    if (!couponsAsCash)
        for (const int type : {int(paytype::Coupon), int(paytype::Certificate)})
            for (const ReturnPaymentKind& k : payments_)
                if (k.type == type)
                    take(k, type);
    // What is left of the total joins the cash taken so far; the single cash row is appended last.
    cash = RoundMoney(cash + left);
    if (cash > MoneyEpsilon)
        out.append({paytype::Cash, cash, QString(), QString(), 0});
    return out;
}

Result<> ReturnDraft::moveToCash(int type, const QString& card)
{
    if (type == paytype::Cash)
        return Failure{QStringLiteral("现金退款不用改退现金")};
    for (const ReturnPaymentKind& k : payments_)
        if (k.type == type && k.card == card.trimmed()) {
            if (!movedToCash(type, k.card))
                movedToCash_.append({type, k.card});
            return {};
        }
    return Failure{QStringLiteral("原单没有这种付款方式")};
}

bool ReturnDraft::movedToCash(int type, const QString& card) const
{
    return movedToCash_.contains(std::pair<int, QString>{type, card.trimmed()});
}

Result<> CheckMoveToCashGrant(const QString& cashier, const QString& grantedBy)
{
    const QString by = grantedBy.trimmed();
    if (by.isEmpty())
        return Failure{QStringLiteral("改退现金需要主管授权")};
    // Both names are trimmed, so a grant that differs from the cashier's name only by blanks still
    // fails.
    if (by == cashier.trimmed())
        return Failure{QStringLiteral("改退现金不能由收银员本人授权")};
    return {};
}

DataPacket ReturnDraft::linesPacket() const
{
    DataPacket p = contract::PacketWithColumns(contract::ReturnRequestLineColumns);
    for (const ReturnDraftLine& l : lines_)
        p.appendRow({l.line, l.quantity});
    return p;
}

DataPacket ReturnDraft::RefundPacket(const QList<ReturnRefund>& refunds)
{
    DataPacket p = contract::PacketWithColumns(contract::PaymentColumns);
    for (const ReturnRefund& r : refunds)
        p.appendRow({r.type, r.amount, r.card, r.account, r.cardType});
    return p;
}

QString ReturnKindName(int type)
{
    switch (type) {
    case paytype::Cash:
        return QStringLiteral("现金");
    case paytype::Transfer:
        return QStringLiteral("转帐");
    case paytype::Coupon:
        return QStringLiteral("券类");
    case paytype::BankCard:
        return QStringLiteral("信用卡");
    case paytype::MemberCard:
        return QStringLiteral("会员卡");
    case paytype::Certificate:
        return QStringLiteral("福利证");
    case paytype::CustomerAccount:
        return QStringLiteral("消费");
    default:
        return QString::number(type);
    }
}

} // namespace qiantai

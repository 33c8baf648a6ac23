/*
 * Builds the X and Z shift reports as receipt-printer text from a ShiftLedger. A local Writer
 * collects lines and pads or centres them to ShiftReportWidth, measuring text in GBK columns. Body
 * writes the part both reports share: the header, the day figures, refunds by payment type and the
 * cash figures ending in the expected cash. ShiftXText and ShiftZText each pass their own heading
 * and end label. The Z report then adds the counted cash, its difference from the expected cash
 * and, when counted, the card slips.
 */
#include "shiftreporttext.h"

#include "dayreporttext.h"

#include "base/gbk.h"
#include "base/money.h"
#include "base/numbers.h"
#include "base/numbertext.h"

namespace qiantai::host {

namespace {

class Writer {
public:
    void line(const QString& text) { out_ += text + QLatin1Char('\n'); }
    void centred(const QString& text)
    {
        // Pads with half the unused columns, rounded down: a text 21 columns wide gets (40-21)/2 =
        // 9 spaces. qMax turns the negative count of a text wider than the report into no padding.
        line(QString(qMax(0, (ShiftReportWidth - GbkWidth(text)) / 2), QLatin1Char(' ')) + text);
    }
    void rule(QChar c) { line(QString(ShiftReportWidth, c)); }
    void figure(const QString& label, const QString& value)
    {
        // The value is padded to the columns the label leaves. For example, a label of four
        // Chinese characters takes 8 columns and leaves 32 for the value.
        line(label + PadText(value, ShiftReportWidth - GbkWidth(label), 0));
    }
    QString text() const { return out_; }

private:
    QString out_;
};

// Falls back to the bare number when the type is not in PaymentTypeNames().
QString TypeName(int type)
{
    for (const PaymentTypeName& n : PaymentTypeNames())
        if (n.type == type)
            return QString::fromUtf8(n.name);
    return QString::number(type);
}

void Body(Writer& w, const ShiftLedger& l, const QString& heading, const QString& endLabel)
{
    w.centred(heading);
    w.line(QStringLiteral("收银台: ") + l.shift.till);
    w.line(QStringLiteral("收银员: ") + l.shift.cashier + QLatin1Char(' ') + l.shift.cashierName);
    w.line(QStringLiteral("班次: ") + QString::number(l.shift.number));
    w.line(QStringLiteral("开班: ") + l.shift.opened);
    w.line(endLabel + l.until);
    w.rule(QLatin1Char('='));
    for (const auto& [label, value] : CashierDayFigures(l.sales))
        w.figure(label, value);
    // Refunds are printed in the order of PaymentTypeNames(), and only for types the ledger holds.
    // A refund under a type missing from that list gets no line.
    for (const PaymentTypeName& n : PaymentTypeNames())
        if (l.refunds.contains(n.type))
            w.figure(QStringLiteral("退货") + TypeName(n.type), MoneyText(l.refunds.value(n.type)));
    w.rule(QLatin1Char('-'));
    w.figure(QStringLiteral("备用金"), MoneyText(l.shift.openingFloat));
    w.figure(QStringLiteral("存入 %1笔").arg(l.payInCount), MoneyText(l.payIns));
    w.figure(QStringLiteral("取出 %1笔").arg(l.payOutCount), MoneyText(l.payOuts));
    w.figure(QStringLiteral("现金退货"), MoneyText(l.cashRefunds()));
    w.figure(QStringLiteral("开钱箱次数"), QString::number(l.drawerOpenings));
    w.rule(QLatin1Char('-'));
    w.figure(QStringLiteral("应有现金"), MoneyText(l.expectedCash()));
}

} // namespace

QString ShiftXText(const ShiftLedger& ledger)
{
    Writer w;
    Body(w, ledger, QStringLiteral("中班报表(X)"), QStringLiteral("截至: "));
    w.rule(QLatin1Char('='));
    return w.text();
}

QString ShiftZText(const ShiftLedger& ledger, int zNumber, double counted, int cardSlips)
{
    Writer w;
    Body(w, ledger, QStringLiteral("交班报表(Z) 第%1号").arg(zNumber), QStringLiteral("交班: "));
    w.figure(QStringLiteral("实点现金"), MoneyText(counted));
    // Rounded so that floating error in the subtraction does not print. For example, counted 500
    // and expected 480.5 give 19.5.
    w.figure(QStringLiteral("差额"), MoneyText(RoundMoney(counted - ledger.expectedCash())));
    // The card-slip line is left out for -1, and for any other negative count too.
    if (cardSlips >= 0)
        w.figure(QStringLiteral("信用卡签购单"), QString::number(cardSlips));
    w.rule(QLatin1Char('='));
    return w.text();
}

} // namespace qiantai::host

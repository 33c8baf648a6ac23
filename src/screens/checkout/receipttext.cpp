/*
 * Builds receipt content as plain data: the text receipt laid out in GBK columns of ReceiptWidth,
 * the marks placed above a receipt body, and the variables and serial column that
 * PrepareReceiptReport puts into the sale template. Every amount, payment and collected document
 * comes from the SaleSession, so the session must hold the recorded document's state when these
 * functions are called. RelatedDocumentQuery only builds the query; the caller runs it.
 */
#include "screens/checkout/receipttext.h"

#include "base/gbk.h"
#include "base/money.h"
#include "base/numbers.h"
#include "base/numbertext.h"
#include "sale/payments.h"
#include "sale/salesession.h"
#include "sale/salesmethod.h"
#include "sale/serialrules.h"
#include "sale/sqlquote.h"
#include "sale/tablenames.h"

#include <QStringList>

namespace qiantai {

namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString MemberCardCode = QStringLiteral("0005");
constexpr int AmountWidth = 19; // an amount ends in column 40 after its 21-byte label

QString blanks(int count)
{
    // A count of zero or less gives no blanks, so centred leaves a text wider than the width
    // unindented.
    return count > 0 ? QString(count, QLatin1Char(' ')) : QString();
}

// `text` after as many blanks as centre it on `width` columns.
QString centred(const QString& text, int width)
{
    // Widths are GBK bytes and the halving truncates: a 21-byte title on 40 columns gets 9 blanks.
    return blanks((width - GbkWidth(text)) / 2) + text;
}

// A document number as an integer ("0000000012" gives "12"); a text that is
// no number stays as it is.
QString asInteger(const QString& number)
{
    bool ok = false;
    // Trimmed both before parsing and when returned as is, so " 12 " gives "12" and "A12" stays
    // "A12".
    const qlonglong n = number.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : number.trimmed();
}

QString dateTimeText(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

namespace {

// `body` under a first line with `mark` centred over its widest line.
QString markedAbove(const QString& mark, const QString& body)
{
    // The body's own line ending is used both to split it and to end the mark line, so a CRLF
    // body's widths do not count a carriage return.
    const QString end = body.contains(Crlf) ? Crlf : QStringLiteral("\n");
    int widest = 0;
    for (const QString& line : body.split(end))
        widest = qMax(widest, GbkWidth(line));
    // ReprintMark is 12 bytes wide, so over a body whose widest line is 40 bytes it gets 14
    // blanks.
    return centred(mark, widest) + end + body;
}

} // namespace

const char* const ReprintMark = "*** 重印 ***";

QString ReprintMarked(const QString& body)
{
    return markedAbove(QString::fromUtf8(ReprintMark), body);
}

const char* const OfflineMark = "离线交易";

QString OfflineMarked(const QString& body)
{
    return markedAbove(QString::fromUtf8(OfflineMark), body);
}

QString BuildTextReceipt(const SaleSession& s, const DataPacket& saleLines, const QDateTime& now)
{
    QString out;
    auto line = [&out](const QString& text) { out += text + Crlf; };

    const QString title = s.Bmmc + QStringLiteral("销货单");
    line(centred(title, ReceiptWidth));
    line({});
    line(QStringLiteral("销售单号：") + s.Djh);
    line(QStringLiteral("销售方式：") + SalesMethodName(s.Xsfs));
    line({});

    for (int r = 0; r < saleLines.rowCount(); ++r) {
        line(QStringLiteral("商品编码：") + saleLines.value(r, QStringLiteral("f_Spbm")).toString());
        line(QStringLiteral("商品名称：") + saleLines.value(r, QStringLiteral("f_Spmc")).toString());
        line(QStringLiteral("销售数量：") +
             MoneyText(saleLines.value(r, QStringLiteral("f_Xssl")).toDouble()));
        line(QStringLiteral("销售金额：") +
             MoneyText(saleLines.value(r, QStringLiteral("f_Ssje")).toDouble()));
        // Packet row r is paired with session line r by position; a row beyond the session's lines
        // prints without serials.
        if (r < s.SaleLines().Count())
            for (const QString& serials : SerialReceiptLines(s.SaleLines()[r].Serials, ReceiptWidth))
                line(serials);
    }
    line({});

    // Change is paid minus due, and the amount owed is the document total minus due; neither is
    // rounded here. For example, due 88.50 and paid 100 give change 11.50.
    const QPair<QString, double> amounts[] = {
        {QStringLiteral("            应收金额:"), s.AmountDue},
        {QStringLiteral("实交金额:            "), s.AmountPaid},
        {QStringLiteral("            找零金额:"), s.AmountPaid - s.AmountDue},
        {QStringLiteral("返利金额:            "), s.RebateAmount},
        {QStringLiteral("            欠款金额:"), s.DocTotalAmount() - s.AmountDue},
    };
    for (const auto& [label, amount] : amounts)
        line(label + PadText(MoneyText(amount), AmountWidth, 0));
    line({});

    line(blanks(24) + QStringLiteral("仓库编码：  ") + s.Ckbm);
    line(blanks(24) + QStringLiteral("营业员编码：") + s.Yyybm);
    line(blanks(24) + QStringLiteral("收银员编码：") + s.Syybm);
    // The 21 blanks plus the 19-character date and time end in column 40, as the amounts do.
    line(blanks(21) + dateTimeText(now));
    line(QStringLiteral("    多谢惠顾！欢迎再次光临！"));
    return out;
}

QString MemberCardBalanceText(const SaleSession& s)
{
    QStringList items;
    // Entries are picked by method code, not by kind. CardBalance is the balance left after the
    // payment, as BookMemberCard recorded it.
    for (const TPayDetail& e : s.PaymentEntries)
        if (e.Code == MemberCardCode)
            items << QStringLiteral("卡号:") + e.CardNo + QStringLiteral(" 余额:") + MoneyText(e.CardBalance);
    return items.join(Crlf);
}

QString UnifiedCollectionRemark(const SaleSession& s)
{
    // A suspended sale shows this text even when documents were collected.
    if (s.SuspendFlag == 1)
        return QStringLiteral("待统收");
    QStringList numbers;
    for (const QString& djh : s.CollectedSales)
        numbers << asInteger(djh);
    for (const QString& djh : s.CollectedPreSales)
        numbers << QLatin1Char('Y') + asInteger(djh.mid(6, 6)); // the year-month dropped
    if (numbers.isEmpty())
        return {};
    return QStringLiteral("统收单据:") + numbers.join(QLatin1Char(',')) + QStringLiteral(" 统收金额:") +
           MoneyText(s.UnifiedTotal);
}

QString PaymentSummaryText(const SaleSession& s)
{
    QStringList items;
    // Every method is listed, including those with a zero total, in the order of PaymentMethods.
    for (const TPayment& m : s.PaymentMethods)
        items << m.Name + QStringLiteral("金额:") + MoneyText(TotalByCode(s, m.Code));
    return items.join(QLatin1Char(' '));
}

QString RelatedDocumentQuery(const QString& djh)
{
    const QString table = SpgjcbTableName(djh);
    if (table.isEmpty())
        return {};
    // The number passes through SqlQuote, and the query ends in a blank.
    return QStringLiteral("Select f_Djh From ") + table + QStringLiteral(" Where f_YDjh = ") + SqlQuote(djh) +
           QLatin1Char(' ');
}

DataPacket WithSerialColumn(const DataPacket& saleLines, const TSaleRecords& lines)
{
    DataPacket p = saleLines;
    p.addColumn(QStringLiteral("f_Xlh"), FieldType::Text, 0);
    // The added column is the last one, so its index is the new column count minus one.
    const int column = p.columnCount() - 1;
    // Rows are matched to session lines by position. Packet rows beyond the session's lines keep
    // the column as addColumn created it, and the serial lines are joined with "\n", not "\r\n".
    for (int r = 0; r < p.rowCount() && r < lines.Count(); ++r)
        p.setValue(r, column, SerialReceiptLines(lines[r].Serials, ReceiptWidth).join(QLatin1Char('\n')));
    return p;
}

ReportVariables ReceiptVariables(const SaleSession& s, const QDateTime& now,
                                 const std::optional<QString>& relatedDocument)
{
    // Change and the amount owed are rounded with RoundMoney here, unlike in the text receipt, so
    // floating-point remainders of the subtraction do not reach the template.
    const double change = RoundMoney(s.AmountPaid - s.AmountDue);
    const double owed = RoundMoney(s.DocTotalAmount() - s.AmountDue);
    ReportVariables v{
        {QStringLiteral("Xjje"), TotalByCode(s, QStringLiteral("0001"))},
        {QStringLiteral("Qlje"), TotalByCode(s, QStringLiteral("0003"))},
        {QStringLiteral("Zzje"), TotalByCode(s, QStringLiteral("0002"))},
        {QStringLiteral("Xykje"), TotalByCode(s, QStringLiteral("0004"))},
        {QStringLiteral("Kickje"), 0},
        {QStringLiteral("Hykje"), TotalByCode(s, QStringLiteral("0005"))},
        {QStringLiteral("Flzje"), TotalByCode(s, QStringLiteral("0006"))},
        {QStringLiteral("Sxje"), TotalByCode(s, QStringLiteral("0007"))},
        {QStringLiteral("Sjysfk"), s.AmountDue},
        {QStringLiteral("Zlje"), change},
        {QStringLiteral("Bmbm"), s.Dybm},
        {QStringLiteral("Bmmc"), s.Bmmc},
        {QStringLiteral("Rq"), dateTimeText(now)},
        {QStringLiteral("Flje"), s.RebateAmount},
        {QStringLiteral("Djh"), s.Djh},
        {QStringLiteral("Xsfs"), s.Xsfs},
        {QStringLiteral("Qk"), owed},
        {QStringLiteral("Syybm"), s.Syybm},
        {QStringLiteral("Syymc"), s.Syymc},
        {QStringLiteral("Yyybm"), s.Yyybm},
        {QStringLiteral("Yyymc"), s.Yyymc},
        {QStringLiteral("Ckbm"), s.Ckbm},
        {QStringLiteral("Gzbm"), s.Gzbm},
        {QStringLiteral("Gzmc"), s.Gzmc},
        {QStringLiteral("Khxx"), s.Khxx},
        {QStringLiteral("Hykh"), s.CurrentMemberCard.CardNo},
        {QStringLiteral("Bcjf"), s.PointsEarned},
        {QStringLiteral("Xsbz"), UnifiedCollectionRemark(s)},
        {QStringLiteral("Hykye"), MemberCardBalanceText(s)},
        {QStringLiteral("f_Thlx"), QStringLiteral("实物退货")},
        {QStringLiteral("f_Thrq"), now.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("f_Thsj"), now.toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("f_Zffs"), PaymentSummaryText(s)},
        {QStringLiteral("f_Ydjh"), QString()},
        {QStringLiteral("f_Djje"), 0},
        {QStringLiteral("f_Qkje"), s.DocTotalAmount()},
        {QStringLiteral("f_Stje"), s.AmountDue},
        {QStringLiteral("f_Bmbm"), s.Dybm},
        {QStringLiteral("f_BMmc"), s.Bmmc},
        {QStringLiteral("f_Gzbm"), s.Gzbm},
        {QStringLiteral("f_Gzmc"), s.Gzmc},
        {QStringLiteral("f_Djh"), s.Djh},
        {QStringLiteral("f_Syybm"), s.Syybm},
        {QStringLiteral("f_Syymc"), s.Syymc},
        {QStringLiteral("f_Yyybm"), s.Yyybm},
        {QStringLiteral("f_Yyymc"), s.Yyymc},
    };
    // Appended after all other variables, and added even when the query found nothing, in which
    // case its value is empty.
    if (relatedDocument)
        v.append({QStringLiteral("Gjdjh"), *relatedDocument});
    return v;
}

} // namespace qiantai

/*
 * Checks the serials a return names for tracked lines against the units the original still has
 * out, and builds the host packet and the dialog record from them. A line counts as tracked only
 * when the load gave it units, so each check first asks ReturnLineTracked. CheckOne normalises and
 * validates a single serial, and CheckReturnSerials adds the count and no-repeat rules.
 * FirstReturnLineMissingSerials and ReturnSerialsMissingMessage let the caller stop a return whose
 * tracked line lacks a serial per unit.
 */
#include "sale/returnserials.h"

#include "base/serialnumber.h"
#include "qiantai/hostcontract.h"
#include "sale/returndraft.h"

#include <QSet>

#include <cmath>

namespace qiantai {

namespace {

QString NotOut(const QString& original, int line, const QString& serial)
{
    return QStringLiteral("序列号") + serial + QStringLiteral("不是原单") + original +
           QStringLiteral("第%1行售出且未退货的商品").arg(line + 1);
}

// The number of units taken back when it is whole; -1 otherwise.
int WholeUnits(const ReturnDraftLine& line)
{
    const double q = line.quantity;
    // Quantities below 1 or with a fraction give -1, which no list size equals, so such a tracked
    // line always fails the count check: 3 gives 3, while 2.5 and 0.5 give -1.
    return q >= 1 && std::fabs(q - std::round(q)) < 1e-6 ? int(std::round(q)) : -1;
}

Result<QString> CheckOne(const ReturnDraftLine& line, const QString& original, const QString& text)
{
    if (!ReturnLineTracked(line))
        return Failure{QStringLiteral("商品") + line.product +
                       QStringLiteral("不按序列号管理，不能带序列号")};
    // The serial is normalised before the fault check and the lookup, the same way
    // ReturnUnitsOfLine stored unitsOut, so the comparison matches.
    const QString serial = NormalisedSerial(text);
    const SerialTextFault fault = CheckSerialText(serial);
    if (fault != SerialTextFault::None)
        return Failure{SerialTextFaultMessage(fault)};
    if (!line.unitsOut.contains(serial))
        return Failure{NotOut(original, line.line, serial)};
    return serial;
}

} // namespace

QStringList ReturnUnitsOfLine(const DataPacket& units, int line)
{
    QStringList out;
    for (int r = 0; r < units.rowCount(); ++r)
        if (units.value(r, QStringLiteral("f_Dnxh")).toInt() == line)
            out.append(NormalisedSerial(units.value(r, QStringLiteral("f_Xlh")).toString()));
    return out;
}

bool ReturnLineTracked(const ReturnDraftLine& line)
{
    return !line.unitsOut.isEmpty();
}

Result<QString> CheckReturnSerial(const ReturnDraft& draft, int row, const QString& text)
{
    if (row < 0 || row >= draft.lines().size())
        return Failure{QStringLiteral("没有这一行")};
    return CheckOne(draft.lines()[row], draft.original(), text);
}

Result<QStringList> CheckReturnSerials(const ReturnDraftLine& line, const QString& original,
                                       const QStringList& serials)
{
    if (!ReturnLineTracked(line)) {
        // An untracked line passes only when it is given no serials.
        if (serials.isEmpty())
            return QStringList();
        return Failure{QStringLiteral("商品") + line.product +
                       QStringLiteral("不按序列号管理，不能带序列号")};
    }
    if (WholeUnits(line) != serials.size())
        return Failure{QStringLiteral("商品") + line.product + QStringLiteral("按序列号管理：退货数量") +
                       QString::number(line.quantity, 'g', 12) +
                       QStringLiteral("，序列号%1个").arg(serials.size())};
    QStringList kept;
    QSet<QString> seen;
    // The first invalid or repeated serial stops the check; kept serials stay in the order given.
    for (const QString& text : serials) {
        const Result<QString> serial = CheckOne(line, original, text);
        if (!serial)
            return Failure{serial.error()};
        if (seen.contains(serial.value()))
            return Failure{QStringLiteral("序列号") + serial.value() + QStringLiteral("在本次退货中重复")};
        seen.insert(serial.value());
        kept.append(serial.value());
    }
    return kept;
}

int FirstReturnLineMissingSerials(const QList<ReturnDraftLine>& lines)
{
    for (int r = 0; r < lines.size(); ++r)
        if (ReturnLineTracked(lines[r]) && lines[r].serials.size() != WholeUnits(lines[r]))
            return r;
    return -1;
}

QString ReturnSerialsMissingMessage(const QList<ReturnDraftLine>& lines, int row)
{
    if (row < 0 || row >= lines.size())
        return {};
    const ReturnDraftLine& l = lines[row];
    return QStringLiteral("第%1行商品").arg(row + 1) + l.product +
           QStringLiteral("按序列号管理，请按Enter输入退回的%1台的序列号")
               .arg(QString::number(l.quantity, 'g', 12));
}

DataPacket ReturnSerialsPacket(const QList<ReturnDraftLine>& lines)
{
    DataPacket p = contract::PacketWithColumns(contract::ReturnSerialColumns);
    // Rows follow the line order, then each line's serial order.
    for (const ReturnDraftLine& l : lines)
        for (const QString& serial : l.serials)
            p.appendRow({l.line, serial});
    return p;
}

TSaleRecord ReturnSerialRecord(const ReturnDraftLine& line)
{
    TSaleRecord r;
    r.ProductCode = line.product;
    r.ProductName = line.name;
    r.Quantity = line.quantity;
    r.SerialTracked = 1;
    r.Serials = line.serials;
    return r;
}

} // namespace qiantai

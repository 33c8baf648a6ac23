/*
 * Implements the serial-number rules for tracked sale lines. SerialUnits is the base count the
 * other checks build on. SerialsWanted, FirstLineMissingSerials and the messages decide when a
 * line needs serials or blocks checkout. SerialEntryRules holds one box per unit and validates
 * each entry against its own boxes, the document's other lines for the same product and an
 * optional host check. SerialReceiptLines wraps the serials into labelled, indented receipt lines.
 */
#include "sale/serialrules.h"

#include "base/gbk.h"
#include "base/serialnumber.h"

#include <cmath>

namespace qiantai {

namespace {

const QString ReceiptLabel = QStringLiteral("序列号: ");

QString LineText(const TSaleRecords& lines, int index)
{
    return QStringLiteral("第%1行商品").arg(index + 1) + lines[index].ProductCode + lines[index].ProductName;
}

} // namespace

int SerialUnits(const TSaleRecord& line)
{
    if (line.SerialTracked != 1)
        return 0;
    const double q = line.Quantity;
    // A line needs one serial per whole unit within 1..9999. For example, 3.0 gives 3, while 2.5,
    // 0 and 10000 each give -1.
    if (!std::isfinite(q) || q < 1 || q > 9999 || std::fabs(q - std::round(q)) > 1e-9)
        return -1;
    return int(std::lround(q));
}

bool SerialsComplete(const TSaleRecord& line)
{
    const int units = SerialUnits(line);
    // A -1 count is never complete, so a fractional tracked line always blocks checkout.
    return units == 0 || (units > 0 && line.Serials.size() == units);
}

int FirstLineMissingSerials(const TSaleRecords& lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (!SerialsComplete(lines[i]))
            return i;
    return -1;
}

QString MissingSerialsMessage(const TSaleRecords& lines, int index)
{
    const int units = SerialUnits(lines[index]);
    if (units < 0)
        return WholeUnitsMessage(lines[index]);
    return LineText(lines, index) + QStringLiteral("按序列号销售，还没有输入%1个序列号，不能结算").arg(units);
}

QString WholeUnitsMessage(const TSaleRecord& line)
{
    return QStringLiteral("商品") + line.ProductCode + line.ProductName +
           QStringLiteral("按序列号销售，数量必须是1以上的整数");
}

bool SerialsWanted(TSaleRecord& line, double quantityBefore)
{
    if (line.SerialTracked != 1)
        return false;
    // Only a real change clears the serials; a drift under half a cent keeps them.
    if (std::fabs(line.Quantity - quantityBefore) > 0.005)
        line.Serials.clear();
    return !SerialsComplete(line);
}

SerialEntryRules::SerialEntryRules(const TSaleRecords& lines, int lineIndex, HostCheck check)
    : lines_(lines), lineIndex_(lineIndex), check_(std::move(check))
{
    const int units = SerialUnits(lines_[lineIndex_]);
    // A count of -1 or 0 creates no boxes, so Take refuses every position.
    for (int i = 0; i < units; ++i)
        taken_.append(QString());
}

Result<QString> SerialEntryRules::Take(int position, const QString& text)
{
    if (position < 0 || position >= taken_.size())
        return Failure{QStringLiteral("没有第%1个序列号").arg(position + 1)};
    // The box is cleared first, so a refused text leaves it empty rather than holding its old
    // serial.
    taken_[position].clear();
    const QString serial = NormalisedSerial(text);
    const SerialTextFault fault = CheckSerialText(serial);
    if (fault != SerialTextFault::None)
        return Failure{SerialTextFaultMessage(fault)};
    for (int i = 0; i < taken_.size(); ++i)
        if (i != position && taken_[i] == serial)
            return Failure{QStringLiteral("序列号") + serial +
                           QStringLiteral("已经是本行第%1台的序列号").arg(i + 1)};
    const TSaleRecord& line = lines_[lineIndex_];
    // Only lines of the same product conflict; the same serial on another product passes.
    for (int i = 0; i < lines_.Count(); ++i)
        if (i != lineIndex_ && lines_[i].ProductCode == line.ProductCode &&
            lines_[i].Serials.contains(serial))
            return Failure{QStringLiteral("序列号") + serial +
                           QStringLiteral("已经在本单第%1行输入过").arg(i + 1)};
    // The host is asked last, after every local refusal.
    if (check_)
        if (const Result<> sellable = check_(line.ProductCode, serial); !sellable)
            return Failure{sellable.error()};
    taken_[position] = serial;
    return serial;
}

Result<QStringList> SerialEntryRules::TakeAll(const QStringList& texts, int* failed)
{
    // All boxes are cleared first, so stale values cannot count as duplicates of later boxes.
    for (QString& t : taken_)
        t.clear();
    for (int i = 0; i < taken_.size(); ++i) {
        // A missing text comes in as an empty string and is checked like any other.
        const Result<QString> taken = Take(i, texts.value(i));
        if (!taken) {
            if (failed)
                *failed = i;
            return Failure{QStringLiteral("第%1台：").arg(i + 1) + taken.error()};
        }
    }
    return taken_;
}

QStringList SerialReceiptLines(const QStringList& serials, int width)
{
    QStringList out;
    if (serials.isEmpty())
        return out;
    // Continuation lines are indented by the label's display width, so serials line up under the
    // first one.
    const QString indent(GbkWidth(ReceiptLabel), QLatin1Char(' '));
    QString current = ReceiptLabel;
    bool first = true;
    for (int i = 0; i < serials.size(); ++i) {
        const QString item = serials[i] + (i + 1 < serials.size() ? QStringLiteral(",") : QString());
        const QString joined = first ? current + item : current + QLatin1Char(' ') + item;
        // The first serial always stays on the label line, even when too wide. Later ones start a
        // new line when adding " serial," would pass `width`.
        if (!first && GbkWidth(joined) > width) {
            out.append(current);
            current = indent + item;
        } else {
            current = joined;
        }
        first = false;
    }
    out.append(current);
    return out;
}

} // namespace qiantai

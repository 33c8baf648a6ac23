/*
 * Implements the roll-paper geometry: choosing the paper from a width or from the station INI,
 * cutting text into printable lines measured in GBK columns, centring those lines, and sizing the
 * page. RollLines uses RollCells to get each character's column and width. It leaves bar code
 * lines, recognised by their leading mark character, whole. RollIndent and RollPageSize then work
 * from the lines RollLines produces.
 */
#include "report/rollpaper.h"

#include "base/gbk.h"
#include "base/inifile.h"
#include "base/logcategories.h"

namespace qiantai {

std::optional<RollPaper> RollPaperOfWidth(int widthMm)
{
    switch (widthMm) {
    case 80:
        // Paper width, printable width and column count. For example, 72 mm over 48 columns gives
        // 1.5 mm per column.
        return RollPaper{80, 72, 48};
    case 58:
        return RollPaper{58, 48, 32};
    default:
        return std::nullopt;
    }
}

RollPaper RollPaperFromIni(const QString& value, QString* warning)
{
    const QString text = value.trimmed();
    // An unset or blank value gives 80 mm without a warning.
    if (text.isEmpty())
        return *RollPaperOfWidth(80);
    bool ok = false;
    const std::optional<RollPaper> paper = RollPaperOfWidth(text.toInt(&ok));
    // Non-numeric text leaves ok false, and a number other than 80 or 58 yields no paper. Only
    // these cases set the warning.
    if (ok && paper)
        return *paper;
    if (warning)
        *warning =
            QStringLiteral("[Report] PaperWidth=%1 无效，只能是80或58（毫米），按80毫米打印").arg(text);
    return *RollPaperOfWidth(80);
}

RollPaper StationRollPaper()
{
    QString warning;
    const RollPaper paper =
        RollPaperFromIni(StationIni::value(QStringLiteral("Report"), QStringLiteral("PaperWidth")), &warning);
    if (!warning.isEmpty())
        qCWarning(lcPrinting).noquote() << warning;
    return paper;
}

QString RollBarcodeText(const QString& data)
{
    return QChar(RollBarcodeMark) + data + QString(RollBarcodeLines, QLatin1Char('\n'));
}

bool IsRollBarcodeLine(const QString& line, QString* data)
{
    if (!line.startsWith(QChar(RollBarcodeMark)))
        return false;
    if (data)
        *data = line.mid(1);
    return true;
}

QList<RollCell> RollCells(const QString& line)
{
    QList<RollCell> cells;
    int column = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A high surrogate that has a following unit is taken together with it as one cell. A high
        // surrogate at the very end stays a cell of its own.
        const qsizetype length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        RollCell cell;
        cell.column = column;
        cell.character = line.mid(i, length);
        cell.width = GbkWidth(cell.character);
        cells.append(cell);
        column += cell.width;
        // Skips the second unit of a pair; the loop's ++i then moves past the whole cell.
        i += length - 1;
    }
    return cells;
}

QStringList RollLines(const QString& text, int columns)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Only one trailing line break is dropped, so "a\n" is one line and "a\n\n" is two, the second
    // empty.
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    QStringList lines;
    for (QString line : body.split(QLatin1Char('\n'))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (IsRollBarcodeLine(line, nullptr)) {
            lines.append(line);
            continue;
        }
        QString current;
        int start = 0; // column where `current` begins
        for (const RollCell& cell : RollCells(line)) {
            // A cell that would end past columns starts a new line, unless the current line is
            // empty; a cell wider than columns therefore still lands on its own line. With 4
            // columns, "ab中c" puts a, b and 中 in columns 0 to 3, and c breaks to a second line.
            if (cell.column - start + cell.width > columns && !current.isEmpty()) {
                lines.append(current);
                current.clear();
                start = cell.column;
            }
            current += cell.character;
        }
        // This append happens even when current is empty, so a blank input line stays a blank
        // printed line.
        lines.append(current);
    }
    return lines;
}

int RollIndent(const QStringList& lines, int columns)
{
    int widest = 0;
    for (const QString& line : lines)
        if (!IsRollBarcodeLine(line, nullptr))
            widest = qMax(widest, GbkWidth(line));
    // Integer halving rounds the indent down: widest 30 on 48 columns gives 9. A line wider than
    // the roll gives 0, never a negative indent.
    return qMax(0, (columns - widest) / 2);
}

QPageSize RollPageSize(const RollPaper& paper, int lineCount)
{
    // On 80 mm paper a column is 1.5 mm, a character 3 mm and the pitch 3.75 mm, so 10 lines need
    // 10 + 37.5 = 47.5 mm.
    const double heightMm = 2 * RollEndMarginMm + lineCount * paper.linePitchMm();
    // ExactMatch keeps this custom size instead of matching it to a standard page size.
    return QPageSize(QSizeF(paper.widthMm, heightMm), QPageSize::Millimeter,
                     QStringLiteral("%1 mm roll").arg(paper.widthMm), QPageSize::ExactMatch);
}

} // namespace qiantai

/*
 * Prints report text on roll paper, either to the system's default printer or as a PDF file at a
 * given path. The output name comes from the station settings, and an empty name means the
 * printer. PrintRollText breaks the text into roll lines, sizes one page to the number of lines
 * and hands the painting to PaintRoll. PaintRoll places every character in a fixed grid of columns
 * and draws bar code lines as Code 128 bars. Each failure is reported through the optional error
 * text.
 */
#include "report/reportprinter.h"

#include "base/code128.h"
#include "base/inifile.h"
#include "report/report.h"
#include "report/rollpaper.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace qiantai {

// This value is both the default output and the keyword that selects the printer.
const char* const DefaultPrinterOutput = "printer";

namespace {

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// The widest module a bar code is drawn with: 3 dots of a 203 dpi printer.
constexpr double MaxModuleMm = 0.375;
constexpr int QuietModules = 20; // ten blank modules on either side
constexpr double BarGapMm = 0.5; // paper left above and below the bars

// The Code 128 symbol of `data` centred on the roll, its bars from `topMm`
// down over the bar code's lines.
void paintBarcode(QPainter& painter, const RollPaper& paper, double perMm, double topMm, const QString& data)
{
    // The module list alternates bar and space widths. When the widths sum to zero there is
    // nothing to draw.
    const QList<int> modules = code128::Modules(code128::Symbols(data.toUtf8()));
    int total = 0;
    for (const int m : modules)
        total += m;
    if (total == 0)
        return;
    // Modules shrink to fit the printable width with 20 quiet modules. For example, 72 mm of
    // printable width and 200 modules give 72 / 220 ≈ 0.327 mm, below the 0.375 mm cap.
    const double moduleMm = qMin(MaxModuleMm, paper.printableMm / (total + QuietModules));
    double x = (paper.widthMm - total * moduleMm) / 2;
    const double y = (topMm + BarGapMm) * perMm;
    // The bars span RollBarcodeLines line pitches less the gap kept above and below.
    const double height = (RollBarcodeLines * paper.linePitchMm() - 2 * BarGapMm) * perMm;
    for (int i = 0; i < modules.size(); ++i) {
        const double w = modules[i] * moduleMm;
        // Even indices are bars and odd ones are spaces, which only advance x.
        if (i % 2 == 0)
            painter.fillRect(QRectF(x * perMm, y, w * perMm, height), Qt::black);
        x += w;
    }
}

} // namespace

QString StationReportOutput()
{
    const QString output = StationIni::value(QStringLiteral("Report"), QStringLiteral("Output")).trimmed();
    return output.isEmpty() ? QString::fromLatin1(DefaultPrinterOutput) : output;
}

void PaintRoll(QPainter& painter, const RollPaper& paper, const QStringList& lines)
{
    // Millimetres are converted to device units through the painter's viewport width, so the same
    // drawing fits a printer or a PDF.
    const double perMm = double(painter.viewport().width()) / paper.widthMm;

    QFont font = Report::Font();
    // The font size is at least one pixel, so very low resolutions still draw text.
    font.setPixelSize(qMax(1, qRound(paper.characterMm() * perMm)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, painter.device());
    const double pitch = paper.linePitchMm() * perMm;
    // The glyphs sit in the middle of their line.
    const double baseline = (pitch - metrics.height()) / 2 + metrics.ascent();
    // One indent, computed over all lines, shifts every character column alike.
    const int indent = RollIndent(lines, paper.columns);

    for (int i = 0; i < lines.size(); ++i) {
        QString barcode;
        if (IsRollBarcodeLine(lines.at(i), &barcode)) {
            paintBarcode(painter, paper, perMm, RollEndMarginMm + i * paper.linePitchMm(), barcode);
            continue;
        }
        // The text line's top is the end margin plus i line pitches; baseline then centres the
        // glyphs within the line.
        const double y = RollEndMarginMm * perMm + i * pitch + baseline;
        for (const RollCell& cell : RollCells(lines.at(i))) {
            // Each character sits at a whole column of the grid, so alignment depends on the
            // column and not on glyph widths.
            const double x = (paper.sideMarginMm() + (indent + cell.column) * paper.columnMm()) * perMm;
            painter.drawText(QPointF(x, y), cell.character);
        }
    }
}

bool PrintRollText(const QString& text, const RollPaper& paper, const QString& output,
                   const QString& documentName, QString* error)
{
    const QString target = output.trimmed();
    // An empty output or any case of "printer" selects the printer; anything else is treated as a
    // file path.
    const bool toPrinter =
        target.isEmpty() || target.compare(QLatin1String(DefaultPrinterOutput), Qt::CaseInsensitive) == 0;
    if (toPrinter && QPrinterInfo::defaultPrinter().isNull())
        return fail(error, QStringLiteral("没有默认打印机"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    if (toPrinter) {
        printer.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    } else {
        QFile probe(target);
        // Opening the file first reports an unwritable path before any painting, and truncates an
        // existing file.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error, QStringLiteral("无法写入文件：%1").arg(target));
        probe.close();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
    }
    const QStringList lines = RollLines(text, paper.columns);
    printer.setFullPage(true);
    // The page is as long as the roll lines need, so the whole receipt is one page.
    printer.setPageSize(RollPageSize(paper, int(lines.size())));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QPainter painter;
    bool painted = painter.begin(&printer);
    if (painted) {
        PaintRoll(painter, paper, lines);
        painted = painter.end();
    }

    // A painter that fails to begin or end, or a printer left in Error or Aborted, counts as
    // failure.
    const bool failed =
        !painted || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted;
    // File output also fails when the written file is empty, and the message names the path
    // instead of the printer.
    if (!toPrinter && (failed || QFileInfo(target).size() <= 0))
        return fail(error, QStringLiteral("无法写入文件：%1").arg(target));
    if (failed)
        return fail(error, QStringLiteral("打印失败"));
    return true;
}

bool PrintReport(const Report& report, const QString& output, const QString& documentName, QString* error)
{
    return PrintRollText(report.RenderText(), StationRollPaper(), output, documentName, error);
}

} // namespace qiantai

/*
 * Tests the roll-paper receipt path from the station setting to printed output. The station ini
 * picks an 80 or 58 mm roll, and RollLines wraps rendered report text at the roll's GBK column
 * count. RollIndent centres text narrower than the roll, and RollPageSize makes one page exactly
 * as long as its lines. PaintRoll and PrintRollText then draw the lines, including Code 128 bar
 * code lines, onto a QImage or a PDF. Painting tests scan pixel rows of the image to see where ink
 * falls, and the PDF test reads page sizes back from the file's /MediaBox entries.
 */
#include "base/code128.h"
#include "base/gbk.h"
#include "report/report.h"
#include "report/reportprinter.h"
#include "report/rollpaper.h"
#include "stationdirectory.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <numeric>

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// PDF sizes are in points at 72 per inch, and an inch is 25.4 mm, so 1 mm is about 2.835 points;
// this converts millimetre page sizes before they are compared with /MediaBox numbers.
constexpr double PointsPerMm = 72 / 25.4;

RollPaper paperOf(int widthMm)
{
    // The tests only ask for 80 and 58. If RollPaperOfWidth rejected a width, a default RollPaper
    // would be returned, and the assertions on its fields decide the outcome.
    const std::optional<RollPaper> paper = RollPaperOfWidth(widthMm);
    return paper ? *paper : RollPaper{};
}

// The demo receipt template filled in, with `rows` sale lines.
Report demoReceipt(int rows)
{
    // The macro is a string literal joined to the path, so the template is read from the source
    // tree.
    QFile f(QStringLiteral(QIANTAI_SOURCE_DIR "/db/templates/xiaohuodan.txt"));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    Report r;
    QString error;
    EXPECT_TRUE(r.Load(QString::fromUtf8(f.readAll()), &error)) << error.toStdString();
    // Each variable set here is one the template refers to; the values are arbitrary but fixed, so
    // the rendered text is the same on every run.
    r.SetVariable("Bmmc", QStringLiteral("百货一店"));
    r.SetVariable("Djh", "0000000012");
    r.SetVariable("Rq", "2026-12-10 09:05:03");
    r.SetVariable("Sjysfk", 1234.5);
    r.SetVariable("Hykye", QStringLiteral("卡号:8800000001 余额:12.00"));
    // Column names match the template's row fields; the widths 15 and 60 bound the text columns.
    DataPacket lines;
    lines.addColumn("f_Spbm", FieldType::Text, 15);
    lines.addColumn("f_Spmc", FieldType::Text, 60);
    lines.addColumn("f_Xssl", FieldType::Float);
    lines.addColumn("f_Ssje", FieldType::Float);
    // Row codes are "01000" plus i padded to two digits, so i = 3 gives "0100003". Each name is
    // long and numbered, and each row sells 1 at 2999.5.
    for (int i = 0; i < rows; ++i)
        lines.appendRow({QStringLiteral("01000%1").arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("三十二英寸液晶电视机（壁挂式）第%1台").arg(i + 1), 1.0, 2999.5});
    r.SetDataSource(lines);
    return r;
}

// The page boxes of a PDF in points: width and height of each /MediaBox.
QList<QSizeF> mediaBoxes(const QByteArray& pdf)
{
    // The four captures are llx, lly, urx, ury. It is static so the pattern is compiled once for
    // all calls.
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
    QList<QSizeF> sizes;
    // Latin-1 maps every byte to one character, so binary stream bytes cannot break the decoding
    // of the text around them.
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        // Width is urx − llx and height is ury − lly, so [0 0 226.8 400] gives 226.8 × 400 points.
        sizes.append(QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                            m.captured(4).toDouble() - m.captured(2).toDouble()));
    }
    return sizes;
}

} // namespace

TEST(RollPaper, WidthFromTheStationIni)
{
    const struct {
        const char* value;
        int widthMm;
        int columns;
        bool warned;
    } cases[] = {
        {"", 80, 48, false},  {"80", 80, 48, false},  {" 58 ", 58, 32, false},
        {"70", 80, 48, true}, {"58mm", 80, 48, true}, {"-80", 80, 48, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QString warning;
        const RollPaper paper = RollPaperFromIni(QString::fromLatin1(c.value), &warning);
        EXPECT_EQ(paper.widthMm, c.widthMm);
        EXPECT_EQ(paper.columns, c.columns);
        EXPECT_EQ(!warning.isEmpty(), c.warned) << warning.toStdString();
        if (c.warned) {
            // The warning quotes the trimmed value, so " 70 " would be reported as 70.
            EXPECT_EQ(warning,
                      QStringLiteral("[Report] PaperWidth=%1 无效，只能是80或58（毫米），按80毫米打印")
                          .arg(QString::fromLatin1(c.value).trimmed()));
        }
    }

    qiantai::test::StationDirectory station;
    ASSERT_TRUE(station.IsValid());
    // With no station file written yet, the width is the 80 mm default.
    EXPECT_EQ(StationRollPaper().widthMm, 80); // no station file
    // A lowercase section and key, spaces around '=' and CRLF endings are still expected to select
    // 58 mm.
    ASSERT_TRUE(station.WriteStation("[report]\r\npaperwidth = 58\r\n"));
    EXPECT_EQ(StationRollPaper().columns, 32);
}

TEST(RollPaper, LinesWrapAtTheirGbkWidth)
{
    const QString forty = QString(40, QLatin1Char('='));
    const struct {
        QString text;
        int columns;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("ab\r\n\r\ncd  \n"), 32, {"ab", "", "cd"}},
        {forty + "\n", 48, {forty}},
        {forty + "\n", 32, {QString(32, '='), QString(8, '=')}},
        // A Chinese character that would end past the edge starts the next line.
        {QString(31, 'x') + QStringLiteral("中文"), 32, {QString(31, 'x'), QStringLiteral("中文")}},
        {QString(30, 'x') + QStringLiteral("中文"),
         32,
         {QString(30, 'x') + QStringLiteral("中"), QStringLiteral("文")}},
        {QString(), 48, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(RollLines(c.text, c.columns), c.lines);
    }
}

TEST(RollPaper, DemoReceiptFitsBothRollsAndNothingIsAdded)
{
    // The text is rendered once, then wrapped at each roll's column count.
    const QString text = demoReceipt(3).RenderText();
    for (const int width : {80, 58}) {
        SCOPED_TRACE(width);
        const RollPaper paper = paperOf(width);
        const QStringList lines = RollLines(text, paper.columns);
        for (const QString& line : lines)
            EXPECT_LE(GbkWidth(line), paper.columns) << line.toStdString();
        // Every character of the text and nothing else, page numbers least of all.
        QString rendered = text;
        // Whitespace is stripped from both sides, so wrapping may move line breaks but must
        // neither lose nor add any visible character.
        rendered.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_EQ(lines.join(QString()).remove(QRegularExpression(QStringLiteral("\\s"))), rendered);
    }
    // The demo template is 40 columns wide: on 80 mm no line is continued and
    // the lines are centred; on 58 mm they fill the roll.
    const QStringList lines = RollLines(text, 48);
    // One line per newline in the rendered text means no line on 48 columns needed a continuation.
    EXPECT_EQ(lines.size(), text.count(QLatin1Char('\n')));
    // The template is 40 columns wide, so (48 − 40) / 2 = 4 columns of indent centre it.
    EXPECT_EQ(RollIndent(lines, 48), 4);
    // On 32 columns the lines wrap and fill the roll, so the indent is 0.
    EXPECT_EQ(RollIndent(RollLines(text, 32), 32), 0);
}

TEST(RollPaper, PageIsTheRollWideAndAsLongAsItsLines)
{
    const RollPaper paper = paperOf(80);
    // 48 columns × 1.5 mm = 72 mm of print, leaving 80 − 72 = 8 mm of paper, which is 4 mm per
    // side.
    EXPECT_DOUBLE_EQ(paper.columnMm(), 1.5);
    EXPECT_DOUBLE_EQ(paper.sideMarginMm(), 4);
    const QSizeF two = RollPageSize(paper, 2).size(QPageSize::Millimeter);
    const QSizeF twenty = RollPageSize(paper, 20).size(QPageSize::Millimeter);
    EXPECT_DOUBLE_EQ(two.width(), 80);
    // Height is an end margin at top and bottom plus one line pitch per line.
    EXPECT_DOUBLE_EQ(two.height(), 2 * RollEndMarginMm + 2 * paper.linePitchMm());
    // 20 lines against 2 differ by exactly 18 pitches, so nothing beyond the lines adds to the
    // length.
    EXPECT_DOUBLE_EQ(twenty.height() - two.height(), 18 * paper.linePitchMm());
    EXPECT_DOUBLE_EQ(RollPageSize(paperOf(58), 2).size(QPageSize::Millimeter).width(), 58);
}

TEST(RollPaper, PaintsTheLinesAndNothingBelowThem)
{
    const RollPaper paper = paperOf(80);
    const QStringList lines{QStringLiteral("合计 12.00"), QString(), QStringLiteral("谢谢")};
    const QSizeF mm = RollPageSize(paper, int(lines.size())).size(QPageSize::Millimeter);
    // 203 dpi is 203 / 25.4 ≈ 8 dots per mm.
    constexpr double PixelsPerMm = 8; // a 203 dpi printer
    QImage page(qRound(mm.width() * PixelsPerMm), qRound(mm.height() * PixelsPerMm), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    PaintRoll(painter, paper, lines);
    painter.end();

    // Whether any pixel between `top` and `bottom` (mm from the top) is inked.
    const auto inked = [&](double top, double bottom) {
        // y also stops at the image height, because rounding bottom up can pass the last row.
        for (int y = qRound(top * PixelsPerMm); y < qRound(bottom * PixelsPerMm) && y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    const double pitch = paper.linePitchMm();
    // The checks walk band by band: blank top margin, first line inked, the empty second line
    // blank, the third line inked.
    EXPECT_FALSE(inked(0, RollEndMarginMm));
    EXPECT_TRUE(inked(RollEndMarginMm, RollEndMarginMm + pitch));
    EXPECT_FALSE(inked(RollEndMarginMm + pitch, RollEndMarginMm + 2 * pitch));
    EXPECT_TRUE(inked(RollEndMarginMm + 2 * pitch, RollEndMarginMm + 3 * pitch));
    // Everything after the last line up to the page end stays blank, so no footer or page number
    // is painted.
    EXPECT_FALSE(inked(RollEndMarginMm + 3 * pitch, mm.height())); // no page number
}

// The bar code line is drawn as the Code 128 symbol of its data, centred on
// the roll, over its lines: a row of pixels through it reads back the
// module widths; the text line under it is not covered.
TEST(RollPaper, PaintsTheBarCodeItsModulesWideAndCentred)
{
    const QString number = QStringLiteral("0000000012");
    // modules holds the symbol's alternating bar and space widths, starting with a bar, as code128
    // encodes the number.
    const QList<int> modules = code128::Modules(code128::Symbols(number.toLatin1()));
    for (const int width : {80, 58}) {
        SCOPED_TRACE(width);
        const RollPaper paper = paperOf(width);
        // The marker text takes RollBarcodeLines lines of height, and the plain number follows as
        // one text line.
        QStringList lines = RollLines(RollBarcodeText(number) + number + QLatin1Char('\n'), paper.columns);
        ASSERT_EQ(lines.size(), RollBarcodeLines + 1);
        const QSizeF mm = RollPageSize(paper, int(lines.size())).size(QPageSize::Millimeter);
        constexpr double PixelsPerMm = 8; // a 203 dpi printer
        QImage page(qRound(mm.width() * PixelsPerMm), qRound(mm.height() * PixelsPerMm),
                    QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        PaintRoll(painter, paper, lines);
        painter.end();

        // Dark and light runs across the middle of the bars.
        const int y = qRound((RollEndMarginMm + RollBarcodeLines * paper.linePitchMm() / 2) * PixelsPerMm);
        QList<int> runs;
        int first = -1, last = -1;
        bool dark = false;
        // Runs start at the first dark pixel, and each change between dark and light opens a new
        // run. The runs therefore alternate bar and space in the same order as modules.
        for (int x = 0; x < page.width(); ++x) {
            const bool d = qGray(page.pixel(x, y)) < 128;
            if (d && first < 0)
                first = x;
            if (d)
                last = x;
            if (first < 0)
                continue;
            if (runs.isEmpty() || d != dark)
                runs.append(0);
            dark = d;
            ++runs.back();
        }
        // After the last bar the scan counts one more light run up to the image edge, which has no
        // module.
        while (!runs.isEmpty() && runs.size() > modules.size())
            runs.removeLast(); // the light after the last bar
        ASSERT_EQ(runs.size(), modules.size());
        // Pixels per module: the span of the bars divided by the modules' sum. If the bars span
        // 330 pixels and the modules sum to 165, a module is 2 pixels, so a run of 6 reads as 3.
        const double module = double(last - first + 1) / std::accumulate(modules.begin(), modules.end(), 0);
        QList<int> read;
        for (const int run : runs)
            read.append(qRound(run / module));
        EXPECT_EQ(read, modules);
        // Centred: as much paper left of the bars as right of them.
        EXPECT_NEAR(first, page.width() - 1 - last, 2);
        // The number's text line under the bars is drawn.
        const int textTop = qRound((RollEndMarginMm + RollBarcodeLines * paper.linePitchMm()) * PixelsPerMm);
        bool textInked = false;
        for (int ty = textTop; ty < textTop + paper.linePitchMm() * PixelsPerMm && !textInked; ++ty)
            for (int x = 0; x < page.width() && !textInked; ++x)
                textInked = qGray(page.pixel(x, ty)) < 128;
        EXPECT_TRUE(textInked);
    }
    // A bar code line is never continued, and does not widen the indent.
    const QString longData(60, QLatin1Char('A'));
    const QStringList lines = RollLines(RollBarcodeText(longData), 48);
    ASSERT_EQ(lines.size(), RollBarcodeLines);
    QString data;
    EXPECT_TRUE(IsRollBarcodeLine(lines[0], &data));
    EXPECT_EQ(data, longData);
    // With a 40-column line beside it, the indent stays (48 − 40) / 2 = 4, so the bar code line's
    // length is not counted for centring.
    EXPECT_EQ(RollIndent({lines[0], QString(40, QLatin1Char('='))}, 48), 4);
}

TEST(RollPaper, PdfPageIsEightyMillimetresWideAndAsLongAsTheReceipt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RollPaper paper = paperOf(80);
    QList<QSizeF> pages;
    for (const int rows : {2, 20}) {
        SCOPED_TRACE(rows);
        const QString pdf = dir.filePath(QStringLiteral("receipt%1.pdf").arg(rows));
        const QString text = demoReceipt(rows).RenderText();
        QString error;
        ASSERT_TRUE(PrintRollText(text, paper, pdf, QStringLiteral("销货单"), &error)) << error.toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QSizeF> boxes = mediaBoxes(f.readAll());
        // However many rows the receipt has, PrintRollText must produce a single page.
        ASSERT_EQ(boxes.size(), 1); // one page, however long
        const QSizeF expected =
            RollPageSize(paper, int(RollLines(text, paper.columns).size())).size(QPageSize::Millimeter);
        EXPECT_NEAR(boxes[0].width(), 80 * PointsPerMm, 0.5);
        EXPECT_NEAR(boxes[0].height(), expected.height() * PointsPerMm, 0.5);
        pages.append(boxes[0]);
    }
    // 18 more sale rows are expected to add at least two line pitches each, less 1 point for
    // rounding.
    EXPECT_GT(pages[1].height(), pages[0].height() + 18 * 2 * paper.linePitchMm() * PointsPerMm - 1);
}

/*
 * Prints the receipt of a recorded sale, a rendered copy of another document, a reprint or a
 * station report. Xsxpdyfs chooses between a text receipt sent to the session's PosPrinter in one
 * print transaction and a roll print through PrintRollText. PrintReceipt builds a ReceiptCopy from
 * BuildTextReceipt or from the filled sale template, marks it when the document was recorded
 * offline, and stores it in s.LastReceipt before printing. Every failure answers false with the
 * cashier's text in *error.
 */
#include "screens/checkout/receipt.h"

#include "base/code128.h"
#include "base/logcategories.h"
#include "devices/posprinter.h"
#include "devices/printerstatus.h"
#include "devices/systemclock.h"
#include "hostcalls/hostservice.h"
#include "report/report.h"
#include "report/reportprinter.h"
#include "report/rollpaper.h"
#include "sale/salesession.h"
#include "screens/checkout/receipttext.h"

#include <optional>

namespace qiantai {

const char* const SaleReceiptCategory = "销货单";

namespace {

constexpr int InstallationSale = 2;
const QString TextReceiptMode = QStringLiteral("1");

// Lets every failure path report its message and return false in one statement; a null error only
// loses the text.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// f_Djh of the first row of the related-document query; empty when the query
// fails or finds nothing.
QString relatedDocumentNumber(SaleSession& s)
{
    // An empty query (the document number gives no table) or a missing host object skips the host
    // call.
    const QString sql = RelatedDocumentQuery(s.Djh);
    if (sql.isEmpty() || !s.HostObject)
        return {};
    HostService host(s.HostObject.get());
    DataPacket rows;
    if (!host.OpenQuery(sql, rows) || rows.isEmpty())
        return {};
    return rows.value(0, QStringLiteral("f_Djh")).toString();
}

// The first template row named `category`, ignoring case; -1 when none.
int findTemplate(const DataPacket& templates, const QString& category)
{
    for (int r = 0; r < templates.rowCount(); ++r)
        if (templates.value(r, QStringLiteral("f_reportname"))
                .toString()
                .compare(category, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// What the cashier reads and does about a receipt the printer did not take.
QString printerStateText(long code, long extended)
{
    // The printer's own cause is used only by the last, catch-all text; each known code gets a
    // text telling the cashier what to do.
    const QString cause = PrinterFailureCause(code, extended);
    if (code == opos::EExtended && extended == opos::EptrRecEmpty)
        return QStringLiteral("打印机缺纸，请装好小票纸后重新打印！");
    if (code == opos::EExtended && extended == opos::EptrCoverOpen)
        return QStringLiteral("打印机纸舱盖打开，请合上纸舱盖后重新打印！");
    if (code == opos::EOffline)
        return QStringLiteral("打印机脱机，请检查打印机电源和连线后重新打印！");
    if (code == opos::EFailure || code == opos::ETimeout || code == opos::ENoHardware)
        return QStringLiteral("小票打印失败（与打印机的连接中断），请检查打印机和连线后重新打印！");
    return QStringLiteral("小票打印失败（") + cause + QStringLiteral("），请检查打印机！");
}

// Sends a text receipt as one print transaction: the text and a line feed,
// `barcode` as a bar code when it can be one, the closing feeds, a cut. It counts as printed only when the
// printer took all of it (and, when it answers status, is ready after the cut); a print again sends it whole
// from its first byte.
bool printText(SaleSession& s, const QString& text, const QString& barcode, QString* error)
{
    PosPrinter* printer = s.PosPrinter.get();
    if (!printer)
        return fail(error, QStringLiteral("小票打印机未初始化，请检查打印！"));
    // Each printer call counts as failed when it answers a nonzero code; the first such code ends
    // the print, and the extended code is read from the printer at that moment.
    const auto failed = [&](long code) {
        return fail(error, printerStateText(code, printer->ResultCodeExtended()));
    };
    // Checked before the transaction begins, so a printer that is already out of paper or offline
    // is sent nothing.
    if (const long code = printer->CheckStatus())
        return failed(code);
    if (const long code = printer->TransactionPrint(opos::StationReceipt, opos::TransactionBegin))
        return failed(code);
    if (const long code = printer->PrintNormal(opos::StationReceipt, text + QLatin1Char('\n')))
        return failed(code);
    // A barcode text that code128::Encodable rejects is skipped rather than failing the receipt.
    if (code128::Encodable(barcode.toUtf8()))
        if (const long code = printer->PrintBarCode(opos::StationReceipt, barcode))
            return failed(code);
    for (int i = 0; i < ReceiptClosingFeeds; ++i)
        if (const long code = printer->PrintNormal(opos::StationReceipt, QStringLiteral("\n")))
            return failed(code);
    if (const long code = printer->CutPaper(opos::FullCut))
        return failed(code);
    if (const long code = printer->TransactionPrint(opos::StationReceipt, opos::TransactionEnd))
        return failed(code);
    // Paper that ran out during the receipt shows only now.
    if (const long code = printer->CheckStatus())
        return failed(code);
    return true;
}

bool printTemplate(const QString& text, const QString& reportOutput, QString* error)
{
    QString printError;
    if (!PrintRollText(text, StationRollPaper(), reportOutput, QString::fromUtf8(SaleReceiptCategory),
                       &printError))
        return fail(error, QStringLiteral("小票打印失败：") + printError);
    return true;
}

bool printCopy(SaleSession& s, const ReceiptCopy& copy, const QString& text, const QString& reportOutput,
               QString* error)
{
    // Only a text copy prints its document number as a barcode; a template copy goes to the roll
    // under the sale receipt category.
    return copy.kind == ReceiptCopy::Kind::Text ? printText(s, text, copy.documentNo, error)
                                                : printTemplate(text, reportOutput, error);
}

} // namespace

bool PrintStationText(SaleSession& s, const QString& text, const QString& title, QString* error)
{
    // Only the exact value "1" chooses the receipt printer; any other value, empty included,
    // prints on the roll.
    if (s.Xsxpdyfs == TextReceiptMode)
        return printText(s, text, QString(), error);
    QString printError;
    if (!PrintRollText(text, StationRollPaper(), StationReportOutput(), title, &printError))
        return fail(error, title + QStringLiteral("打印失败：") + printError);
    return true;
}

bool PrepareReceiptReport(SaleSession& s, const DataPacket& saleLines, Report& report, QString* error)
{
    const QString category = QString::fromUtf8(SaleReceiptCategory);
    // The match ignores case, and when several rows share the category the first one wins.
    const int row = findTemplate(s.SaleTemplates, category);
    if (row < 0)
        return fail(error, category + QStringLiteral("报表模板不存在！"));
    QString loadError;
    if (!report.Load(s.SaleTemplates.value(row, QStringLiteral("f_reportinfo")).toString(), &loadError))
        return fail(error, loadError);

    // Left unset for other sales methods, so ReceiptVariables adds no Gjdjh. An installation sale
    // whose query finds nothing still gets Gjdjh, with an empty value.
    std::optional<QString> related;
    if (s.Xsfs == InstallationSale)
        related = relatedDocumentNumber(s);
    // Cleared first so that no variable set earlier on this report survives into the print.
    report.ClearVariables();
    for (const auto& [name, value] : ReceiptVariables(s, ModuleClock().Now(), related))
        report.SetVariable(name, value);
    report.SetDataSource(WithSerialColumn(saleLines, s.SaleLines()));
    return true;
}

bool PrintReceipt(SaleSession& s, const DataPacket& saleLines, const QString& reportOutput, QString* error)
{
    // A reprint never gives the receipt of an earlier document.
    s.LastReceipt = ReceiptCopy();
    ReceiptCopy copy;
    copy.documentNo = s.Djh;
    if (s.Xsxpdyfs == TextReceiptMode) {
        copy.kind = ReceiptCopy::Kind::Text;
        copy.body = BuildTextReceipt(s, saleLines, ModuleClock().Now());
    } else {
        Report report;
        if (!PrepareReceiptReport(s, saleLines, report, error))
            return false;
        copy.kind = ReceiptCopy::Kind::Template;
        copy.body = report.RenderText();
    }
    // The offline mark goes into the stored body, so reprints keep it, and ReprintMarked puts the
    // reprint mark above it.
    if (s.Offline.documentOffline)
        copy.body = OfflineMarked(copy.body);
    // Stored before printing so that a failed print can be reprinted once the printer is ready.
    s.LastReceipt = copy;
    return printCopy(s, copy, copy.body, reportOutput, error);
}

bool PrintReceipt(SaleSession& s, const DataPacket& saleLines, QString* error)
{
    return PrintReceipt(s, saleLines, StationReportOutput(), error);
}

bool PrintReceiptCopy(SaleSession& s, const ReceiptCopy& copy, const QString& reportOutput, QString* error)
{
    // Kept even when the print fails; it replaces the last sale's receipt as what a reprint
    // prints.
    s.LastReceipt = copy;
    return printCopy(s, copy, copy.body, reportOutput, error);
}

bool ReprintLastReceipt(SaleSession& s, const QString& reportOutput, QString* error)
{
    const ReceiptCopy& copy = s.LastReceipt;
    if (copy.kind == ReceiptCopy::Kind::None)
        return fail(error, QStringLiteral("本次登录还没有打印过小票，没有可重印的小票！"));
    // The mark is added to the printed text only. LastReceipt keeps the unmarked body, so a second
    // reprint shows one mark, not two.
    if (!printCopy(s, copy, ReprintMarked(copy.body), reportOutput, error))
        return false;
    // Logged only when the reprint actually printed.
    qCInfo(lcPrinting).noquote() << "receipt of sale" << copy.documentNo << "reprinted";
    return true;
}

} // namespace qiantai

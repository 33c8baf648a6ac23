/*
 * Implements the report command. It checks the options, then reads either a Z report or a day
 * report from the store. A day report can have its card payments reconciled against the card
 * server's journal and has the offline-sales section appended. Every path ends in DeliverReport,
 * which writes to a file or stdout and can also print. A failed card journal or offline read is
 * reported on err and makes the status 1, but the report is still delivered.
 */
#include "reportcommand.h"

#include "reportprinting.h"

#include "store/cardreconciliation.h"
#include "store/dayreport.h"
#include "store/dayreporttext.h"
#include "store/offlineday.h"
#include "store/shiftledger.h"

#include "devices/cardfrontend.h"
#include "devices/cardfrontendstation.h"

#include "base/numbertext.h"

#include <QFile>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace qiantai::host {

namespace {

// The card server at `url` (without a port: [CardFrontEnd] Port), with the
// till key, CA file and time-outs of the station INI.
bool CardServerSettings(const QString& url, CardFrontEndSettings* settings, QString* error)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    // Only an http or https URL with a host is accepted.
    if (!u.isValid() || u.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        *error = QStringLiteral("--cards %1: not an http:// or https:// address").arg(url);
        return false;
    }
    // An IPv6 host is put back in brackets, so "::1" is passed as "[::1]".
    const QString machine =
        u.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + u.host() + QLatin1Char(']') : u.host();
    if (!StationFrontEndSettings(machine, *settings, *error))
        return false;
    settings->tls = scheme == QLatin1String("https");
    settings->port = u.port(settings->port);
    return true;
}

bool FetchJournal(const ReportOptions& options, QList<JournalEntry>* journal, QString* error)
{
    CardFrontEndSettings settings;
    if (!CardServerSettings(options.cards, &settings, error))
        return false;
    CardFrontEndClient client(settings);
    const CardFrontEndResult r = client.journalForDay(options.day);
    if (!r.ok()) {
        *error =
            QStringLiteral("卡前置机%1的流水取不到: %2")
                .arg(options.cards, r.status == CardFrontEndStatus::Refused ? r.refusal.toString() : r.error);
        return false;
    }
    if (!JournalFromAnswer(r.answer, journal, error))
        return false;
    // Keeps only the chosen cashier's entries, matching the day report, which is read for the same
    // cashier.
    if (!options.cashier.isEmpty())
        journal->erase(std::remove_if(journal->begin(), journal->end(),
                                      [&](const JournalEntry& e) { return e.cashier != options.cashier; }),
                       journal->end());
    return true;
}

Result<> WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncates any existing file. A short write or a failed flush fails with QFile's error
    // string.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return Failure{QStringLiteral("不能写入文件%1: %2").arg(path, f.errorString())};
    return {};
}

} // namespace

Result<> CheckReportOptions(const ReportOptions& options)
{
    // --z takes "list" or a positive number, so "0", "-3" and "abc" are refused. --out and --print
    // stay allowed with it.
    if (!options.z.isEmpty()) {
        bool number = false;
        const int z = options.z.toInt(&number);
        if (options.z != QLatin1String("list") && (!number || z < 1))
            return Failure{QStringLiteral("report: --z %1: a Z report's number or list").arg(options.z)};
        if (!options.day.isEmpty() || !options.cards.isEmpty() || options.format != QLatin1String("text"))
            return Failure{QStringLiteral("report: --z takes no --day, --cards or --format")};
        return {};
    }
    if (!IsDayText(options.day))
        return Failure{options.day.isEmpty()
                           ? QStringLiteral("report: no --day YYYYMMDD")
                           : QStringLiteral("report: --day %1 is not a date YYYYMMDD").arg(options.day)};
    if (options.format != QLatin1String("text") && options.format != QLatin1String("csv") &&
        options.format != QLatin1String("pdf"))
        return Failure{QStringLiteral("report: --format %1: text, csv or pdf").arg(options.format)};
    // A PDF is never written to stdout, so it needs a file.
    if (options.format == QLatin1String("pdf") && options.out.isEmpty())
        return Failure{QStringLiteral("report: --format pdf needs --out FILE")};
    // The width must be one of DayReportWidths.
    if (std::find(std::begin(DayReportWidths), std::end(DayReportWidths), options.width) ==
        std::end(DayReportWidths))
        return Failure{QStringLiteral("report: --width must be 32, 42 or 48")};
    return {};
}

namespace {

// Writes `body` to --out (a PDF of `text` with --format pdf) or to `out`, and
// prints `text` with --print. 0, or 1 after telling why on `err`.
int DeliverReport(const QString& text, const QString& body, const ReportOptions& options, QTextStream& out,
                  QTextStream& err)
{
    // `written` starts as success, so output to stdout never fails this step.
    Result<> written;
    if (options.format == QLatin1String("pdf"))
        written = WriteTextPdf(text, options.out);
    else if (options.out.isEmpty())
        out << body;
    else
        written = WriteFile(options.out, body.toUtf8());
    // Stdout is flushed before any error is written.
    out.flush();
    int status = 0;
    if (!written) {
        err << written.error() << Qt::endl;
        status = 1;
    }
    // Printing is tried even after a failed write, and either failure makes the status 1.
    if (options.print) {
        if (const Result<> printed = PrintOnReceiptPrinter(text); !printed) {
            err << printed.error() << Qt::endl;
            status = 1;
        }
    }
    return status;
}

// The list of --z list: one line per Z report.
QString ZListText(const QList<ZReport>& reports)
{
    // Tab-separated with a header row, and money formatted through MoneyText.
    QString text = QStringLiteral("Z号\t收银台\t班次\t收银员\t开班\t交班\t实点现金\t应有现金\t差额\n");
    for (const ZReport& z : reports)
        text += QStringList{QString::number(z.number),
                            z.till,
                            QString::number(z.shift),
                            z.cashier,
                            z.opened,
                            z.closed,
                            MoneyText(z.counted),
                            MoneyText(z.expected),
                            MoneyText(z.difference)}
                    .join(QLatin1Char('\t')) +
                QLatin1Char('\n');
    return text;
}

int RunZReport(StoreHost& host, const ReportOptions& options, QTextStream& out, QTextStream& err)
{
    // A single Z report defaults to the host's own till. The list passes --till as given, even
    // when it is empty.
    const QString till = options.till.isEmpty() ? host.context().till : options.till;
    QString error;
    QString text;
    if (options.z == QLatin1String("list")) {
        QList<ZReport> reports;
        if (!ListZReports(host.store(), options.till, &reports, &error)) {
            err << error << Qt::endl;
            return 1;
        }
        text = ZListText(reports);
    } else {
        ZReport z;
        // CheckReportOptions has already made sure the number is a positive integer.
        if (!ReadZReport(host.store(), till, options.z.toInt(), &z, &error)) {
            err << error << Qt::endl;
            return 1;
        }
        text = z.text;
    }
    // The Z text serves as both print text and body, since --z allows only the text format.
    return DeliverReport(text, text, options, out, err);
}

} // namespace

int RunDayReport(StoreHost& host, const ReportOptions& options, QTextStream& out, QTextStream& err)
{
    if (!options.z.isEmpty())
        return RunZReport(host, options, out, err);
    DayReport report;
    QList<StoredCardPayment> cards;
    QString error;
    if (!ReadDayReport(host.store(), {options.day, options.cashier}, &report, &cards, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    int status = 0;
    // Left empty when --cards is absent or the journal cannot be fetched, and then the report has
    // no card differences.
    std::optional<QList<CardDifference>> differences;
    if (!options.cards.isEmpty()) {
        QList<JournalEntry> journal;
        if (FetchJournal(options, &journal, &error)) {
            differences = ReconcileCardPayments(cards, journal);
        } else {
            err << error << Qt::endl;
            status = 1;
        }
    }
    // What was sold while tills sold offline follows, when there was any.
    OfflineDay offline;
    if (!ReadOfflineDay(host.store(), options.day, options.cashier, &offline, &error)) {
        err << error << Qt::endl;
        status = 1;
    }
    // The cashier names from the day report are passed to the offline section.
    QMap<QString, QString> names;
    for (const CashierDay& c : report.cashiers)
        names.insert(c.cashier, c.name);
    const QString text =
        DayReportText(report, options.width, differences) + OfflineDayText(offline, names, options.width);
    const QString body = options.format == QLatin1String("csv")
                             ? DayReportCsv(report, differences) + OfflineDayCsv(offline)
                             : text;
    // Both values are 0 or 1, so the result is 1 when delivery or an earlier optional part failed.
    return DeliverReport(text, body, options, out, err) | status;
}

} // namespace qiantai::host

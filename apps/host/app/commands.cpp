/*
 * Runs a parsed host command line under the Qt application object it needs and returns the process
 * exit status. RunHostCommand sorts the commands three ways: console commands under a
 * QCoreApplication (WithoutDisplay), check and report under a QApplication that prefers the
 * offscreen platform (Drawing), and the window under a plain QApplication. Apart from check and
 * the window, each path opens the databases through OpenHost. Its handle calls release() on the
 * StoreHost when it leaves scope. init-demo and migrate open in Migrate mode and the rest in
 * Existing mode. Results go to stdout, reasons to stderr, and the status is 0 or 1.
 */
#include "commands.h"

#include "platformnoise.h"
#include "querycommand.h"
#include "reportcommand.h"
#include "serialcommand.h"
#include "stationcheck.h"
#include "tablecommands.h"
#include "windowcommand.h"

#include "store/demodata.h"
#include "store/limitedoffers.h"

#include <QApplication>
#include <QCoreApplication>

namespace qiantai::host {
namespace {

// The commands that draw (check's fonts and templates, the report's PDF and
// print) run on Qt's offscreen platform unless another is chosen.
void PreferOffscreen()
{
    // Qt chooses its platform plugin when the QApplication is constructed, so this must run before
    // that. A platform the user already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Called right after each application object is constructed, in all three paths.
void NameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("qiantai-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QIANTAI_VERSION));
}

// Opening in Migrate mode comes before CreateDemoStore fills the store. line.products, 300 unless
// given, sets how many products are generated. Both failures return 1; a failed open has already
// had its reason written by OpenHost.
int InitDemo(const HostCommandLine& line, QTextStream& out, QTextStream& err)
{
    StoreHostHandle host = OpenHost(line, OpenMode::Migrate, err);
    if (!host)
        return 1;
    DemoOptions options;
    options.generatedProducts = line.products;
    QString error;
    if (!CreateDemoStore(host->context(), options, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    out << "demo store created: " << line.store << Qt::endl;
    return 0;
}

// The owner's command: the schema of both databases and the monthly tables
// of the current accounting month, which tills cannot create.
int Migrate(const HostCommandLine& line, QTextStream& out, QTextStream& err)
{
    StoreHostHandle host = OpenHost(line, OpenMode::Migrate, err);
    if (!host)
        return 1;
    QString error;
    // The open in Migrate mode comes first, so this step runs against a migrated host before
    // anything is reported as up to date.
    if (!AdvanceAccountingMonth(host->context(), &error)) {
        err << error << Qt::endl;
        return 1;
    }
    out << "schema up to date: " << line.store;
    // The centre is named only when the command line gave one.
    if (!line.centre.isEmpty())
        out << ", " << line.centre;
    out << Qt::endl;
    return 0;
}

// The limited-offer reservations of documents not recorded; --release
// NUMBER gives back those of one document.
int Reservations(StoreHost& host, const QString& release, QTextStream& out, QTextStream& err)
{
    QString error;
    // With --release nothing is listed. Only the count released is printed, and it may be 0.
    if (!release.isEmpty()) {
        int released = 0;
        if (!ReleaseDocumentReservations(host.context(), release, &released, &error)) {
            err << error << Qt::endl;
            return 1;
        }
        out << released << " reservations of document " << release << " released" << Qt::endl;
        return 0;
    }
    QList<Reservation> pending;
    if (!PendingReservations(host.context(), &pending, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    // The header matches the nine tab-separated columns written per reservation below.
    out << "document\tline\tproduct\toffer\tquantity\tday\ttime\ttill\tdatabase" << Qt::endl;
    for (const Reservation& r : pending)
        out << r.document << '\t' << r.line + 1 << '\t' << r.product << '\t' << r.offer << '\t'
            << QString::number(r.quantity, 'g', 12) << '\t' << r.day << '\t' << r.time << '\t' << r.till
            << '\t' << (r.centre ? "centre" : "store") << Qt::endl;
    return 0;
}

// Uses only a QCoreApplication, so these commands need no display. InitDemo and Migrate open the
// host themselves in Migrate mode. The other commands share the one Existing-mode open below.
int WithoutDisplay(const HostCommandLine& line, int& argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NameApplication();
    QTextStream out(stdout), err(stderr);
    switch (line.command) {
    case HostCommand::InitDemo:
        return InitDemo(line, out, err);
    case HostCommand::Migrate:
        return Migrate(line, out, err);
    default:
        break;
    }
    // Commands that reach this point are Query, Reservations, Import, Export, Param and Serial, so
    // the default branch below only serves Query, with its SQL as the first word.
    StoreHostHandle host = OpenHost(line, OpenMode::Existing, err);
    if (!host)
        return 1;
    switch (line.command) {
    case HostCommand::Reservations:
        return Reservations(*host, line.release, out, err);
    case HostCommand::Import:
        // QStringList::value returns an empty string for a missing index, so absent arguments
        // reach the runners empty instead of out of range.
        return RunImport(*host, line.words.value(0), line.words.value(1), out, err);
    case HostCommand::Export:
        return RunExport(*host, line.words.value(0), line.words.value(1), out, err);
    case HostCommand::Param:
        return RunParam(*host, line.words, out, err);
    case HostCommand::Serial:
        return RunSerial(*host, line.words.value(0), out, err);
    default:
        return RunQuery(*host, line.words.value(0), out, err);
    }
}

// Check is given only the store and centre paths and opens no host here. Report needs an existing
// host.
int Drawing(const HostCommandLine& line, int& argc, char** argv)
{
    PreferOffscreen();
    QApplication app(argc, argv);
    NameApplication();
    QTextStream out(stdout), err(stderr);
    if (line.command == HostCommand::Check) {
        StationCheckOptions options;
        options.store = line.store;
        options.centre = line.centre;
        return RunStationCheck(options, out);
    }
    StoreHostHandle host = OpenHost(line, OpenMode::Existing, err);
    if (!host)
        return 1;
    return RunDayReport(*host, line.report, out, err);
}

} // namespace

StoreHostHandle OpenHost(const HostCommandLine& line, OpenMode mode, QTextStream& err)
{
    QString error;
    // StoreHost::create returns null with `error` set on failure. Wrapping the result makes
    // release() run on every return path of the caller.
    StoreHostHandle host(StoreHost::create(line.store, line.centre, nullptr, &error, mode));
    if (!host)
        err << error << Qt::endl;
    return host;
}

int RunHostCommand(const HostCommandLine& line, int& argc, char** argv)
{
    // Runs before any application object exists, for every command.
    DropPlatformNoise();
    switch (line.command) {
    case HostCommand::InitDemo:
    case HostCommand::Migrate:
    case HostCommand::Query:
    case HostCommand::Reservations:
    case HostCommand::Import:
    case HostCommand::Export:
    case HostCommand::Param:
    case HostCommand::Serial:
        return WithoutDisplay(line, argc, argv);
    case HostCommand::Check:
    case HostCommand::Report:
        return Drawing(line, argc, argv);
    case HostCommand::Window:
        break;
    }
    // The window path skips PreferOffscreen, so it uses the platform of the real display.
    QApplication app(argc, argv);
    NameApplication();
    return RunHostWindow(line);
}

} // namespace qiantai::host

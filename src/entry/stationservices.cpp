/*
 * Fills the StartupServices the sales screen starts with. These are the module clock and whether
 * to sync it ([Clock] Sync, on by default), a warning dialog and a template check. They also
 * include the steps that open the receipt printer, and then the drawer and customer display, into
 * the SaleSession.
 */
#include "entry/stationservices.h"

#include "base/inifile.h"
#include "devices/stationprinter.h"
#include "devices/systemclock.h"
#include "entry/stationdisplay.h"
#include "entry/stationdrawer.h"
#include "report/report.h"
#include "sale/salesession.h"

#include <QMessageBox>

#include <memory>
#include <utility>

namespace qiantai {

StartupServices StationStartupServices()
{
    StartupServices services;
    services.clock = &ModuleClock();
    services.clockSync = StationIni::boolValue(QStringLiteral("Clock"), QStringLiteral("Sync"), true);
    services.warn = [](QWidget* owner, const QString& title, const QString& text) {
        QMessageBox::warning(owner, title, text);
    };
    // Proves that the template loads; printing loads its own copy.
    services.loadReport = [](const QString& templateText, QString& error) {
        Report report;
        return report.Load(templateText, &error);
    };
    services.openPrinter = [](SaleSession& session, StartupStop& stop) {
        std::shared_ptr<PosPrinter> printer = CreateStationPrinter();
        // When Open fails, the session gets no printer, and the stop message and caption carry the
        // reason back to the caller.
        if (printer->Open(QString::fromLatin1(ReceiptPrinterDevice)) != 0) {
            stop.message = QStringLiteral("初始化打印机失败，请检查打印！");
            stop.caption = StartupFaultCaption();
            return false;
        }
        // Asked once now: a printer that does not answer status costs its
        // wait here, not in the first sale.
        if (printer->Claim(1000) == 0 && printer->SetDeviceEnabled(true) == 0)
            printer->CheckStatus();
        session.PosPrinter = std::move(printer);
        return true;
    };
    services.openDevices = [](SaleSession& session) {
        // This reads session.PosPrinter, so openPrinter has to run first for the drawer to pulse
        // through the open printer instead of opening its own.
        session.Drawer = CreateStationDrawer(session.PosPrinter != nullptr);
        session.Display = CreateStationDisplay();
    };
    return services;
}

} // namespace qiantai

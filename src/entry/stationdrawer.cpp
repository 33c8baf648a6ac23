/*
 * Opens the cash drawer with a pulse through the receipt printer and reports any failure as a
 * cashier message. CreateStationDrawer decides whether a drawer exists at all. Pulse uses the
 * sale's open printer when one is passed. Otherwise it opens, claims and enables a fresh station
 * printer for that single pulse, then closes it.
 */
#include "entry/stationdrawer.h"

#include "base/inifile.h"
#include "devices/cashdrawer.h"
#include "devices/posprinter.h"
#include "devices/printerstatus.h"
#include "devices/stationprinter.h"
#include "sale/tilldrawer.h"

namespace qiantai {

namespace {

class StationDrawer : public CashDrawer {
public:
    explicit StationDrawer(const DrawerSettings& settings) : settings_(settings) {}

    QString Pulse(PosPrinter* receiptPrinter) override
    {
        // With the sale's printer, the pulse goes straight through, and the cause comes from that
        // printer's extended code.
        if (receiptPrinter)
            return Failure(PulseDrawer(*receiptPrinter, settings_), receiptPrinter->ResultCodeExtended());
        // Receipts go to templates: the printer is opened for the pulse.
        const std::shared_ptr<PosPrinter> printer = CreateStationPrinter();
        // Each step runs only if the one before returned Success, so code holds the first failure.
        // The claim waits up to 1000 ms.
        long code = printer->Open(QString::fromLatin1(ReceiptPrinterDevice));
        if (code == opos::Success)
            code = printer->Claim(1000);
        if (code == opos::Success)
            code = printer->SetDeviceEnabled(true);
        if (code == opos::Success)
            code = PulseDrawer(*printer, settings_);
        // Read before Close, so the cause belongs to the step that failed rather than to the
        // close.
        const long extended = printer->ResultCodeExtended();
        printer->Close();
        return Failure(code, extended);
    }

private:
    static QString Failure(long code, long extended)
    {
        // An empty string means the drawer opened. Any other code gives a message that names the
        // cause from PrinterFailureCause.
        return code == opos::Success ? QString()
                                     : QStringLiteral("钱箱未能打开（%1），请检查打印机和钱箱连线！")
                                           .arg(PrinterFailureCause(code, extended));
    }

    DrawerSettings settings_;
};

} // namespace

std::shared_ptr<CashDrawer> CreateStationDrawer(bool receiptPrinterOpen)
{
    const DrawerSettings settings = StationDrawerSettings();
    if (!settings.kick)
        return nullptr;
    // Without an open receipt printer, a drawer exists only when [Printer] names the device
    // explicitly. The default address StationPrinterUri uses for a blank entry does not count
    // here.
    if (!receiptPrinterOpen &&
        StationIni::value(QStringLiteral("Printer"), QString::fromLatin1(ReceiptPrinterDevice))
            .trimmed()
            .isEmpty())
        return nullptr;
    return std::make_shared<StationDrawer>(settings);
}

} // namespace qiantai

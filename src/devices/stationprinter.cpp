/*
 * Builds the station's ESC/POS receipt printer from the station INI. It reads the per-device
 * address from [Printer], using a local port-9100 address when blank. It also reads the text
 * encoding (GBK when blank) and the roll width from [Report] PaperWidth.
 */
#include "devices/stationprinter.h"

#include "base/inifile.h"
#include "devices/escposbarcode.h"
#include "devices/escposprinter.h"

namespace qiantai {

const char* const ReceiptPrinterDevice = "OmronPrinter";

namespace {

const QString PrinterSection = QStringLiteral("Printer");

} // namespace

QString StationPrinterUri(const QString& deviceName)
{
    const QString uri = StationIni::value(PrinterSection, deviceName).trimmed();
    // A blank or whitespace-only entry counts as unset.
    return uri.isEmpty() ? QStringLiteral("tcp://127.0.0.1:9100") : uri;
}

QString StationPrinterEncoding()
{
    const QString encoding = StationIni::value(PrinterSection, QStringLiteral("Encoding")).trimmed();
    return encoding.isEmpty() ? QStringLiteral("GBK") : encoding;
}

std::shared_ptr<PosPrinter> CreateStationPrinter()
{
    EscPosSettings settings;
    settings.encoding = StationPrinterEncoding();
    // The station's roll ([Report] PaperWidth, 80 unless it says 58).
    settings.lineDots = StationIni::value(QStringLiteral("Report"), QStringLiteral("PaperWidth")).trimmed() ==
                                QLatin1String("58")
                            ? EscPosDots58
                            : EscPosDots80;
    // StationPrinterUri is handed over as a function, not as a resolved address, so no address is
    // read from the INI here.
    return std::make_shared<EscPosPrinter>(StationPrinterUri, settings);
}

} // namespace qiantai

/*
 * Checks whether the receipt printer is there and ready, without printing anything. A TCP target
 * is connected to and sent the status requests. A file target is only tested for writability. An
 * invalid target gets a fixed text. DescribePrinterStatusBytes turns the two returned bytes into a
 * fault list. PrinterStatusCode turns the same bits, plus the offline-cause byte, into a
 * UnifiedPOS code, and PrinterFailureCause maps that code to the cashier's wording.
 */
#include "devices/printerstatus.h"

#include "devices/posprinter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTcpSocket>

namespace qiantai {

namespace {

// reachable is set as soon as the connection is made, but answered only once two bytes come back.
// A printer that connects but stays silent therefore ends reachable and not ready.
PrinterStatus AskNetworkPrinter(const PrinterTarget& target, int timeoutMs)
{
    PrinterStatus s;
    const QString where = QStringLiteral("%1:%2").arg(target.host).arg(target.port);
    QTcpSocket socket;
    socket.connectToHost(target.host, target.port);
    if (!socket.waitForConnected(timeoutMs)) {
        s.text = QStringLiteral("no connection to %1 (%2)").arg(where, socket.errorString());
        return s;
    }
    s.reachable = true;
    // The request bytes are fixed. The reply is read as the printer byte first, then the paper
    // byte.
    socket.write(QByteArray("\x10\x04\x01\x10\x04\x04", 6));
    socket.waitForBytesWritten(timeoutMs);
    QByteArray answer;
    // Reads until at least two bytes have arrived. Each wait gets the full timeout, so a reply
    // that arrives in pieces can take longer than timeoutMs in total. Bytes past the second are
    // ignored.
    while (answer.size() < 2 && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    socket.abort();
    if (answer.size() < 2) {
        s.text = QStringLiteral("%1 accepts connections but does not answer the status request").arg(where);
        return s;
    }
    s.answered = true;
    s.printerByte = static_cast<unsigned char>(answer[0]);
    const QString fault = DescribePrinterStatusBytes(static_cast<unsigned char>(answer[0]),
                                                     static_cast<unsigned char>(answer[1]));
    s.ready = fault.isEmpty();
    s.text =
        s.ready ? QStringLiteral("%1 answers: ready").arg(where) : QStringLiteral("%1: %2").arg(where, fault);
    return s;
}

// Tests only whether the target could be written. An existing file is opened for append with
// ExistingOnly, so it is neither created nor truncated. A missing file is judged by its folder
// alone. answered stays false, so ready always equals reachable here.
PrinterStatus AskFile(const PrinterTarget& target)
{
    PrinterStatus s;
    const QFileInfo info(target.path);
    if (info.exists()) {
        QFile file(target.path);
        s.reachable = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
        s.text = s.reachable
                     ? QStringLiteral("%1 is writable").arg(target.path)
                     : QStringLiteral("%1 cannot be written (%2)").arg(target.path, file.errorString());
    } else {
        const QFileInfo dir(info.absolutePath());
        s.reachable = dir.isDir() && dir.isWritable();
        s.text = s.reachable ? QStringLiteral("%1 will be created").arg(target.path)
                             : QStringLiteral("%1 cannot be created: folder %2 is missing or not writable")
                                   .arg(target.path, info.absolutePath());
    }
    s.ready = s.reachable;
    return s;
}

} // namespace

// The bits taken as faults are 0x08 and 0x20 of the printer byte, and either bit of 0x60 in the
// paper byte. Example: printer 0x08 with paper 0x20 gives "offline, out of paper". Printer 0 with
// paper 0 gives an empty string, which means ready.
QString DescribePrinterStatusBytes(unsigned char printer, unsigned char paper)
{
    QStringList faults;
    if (printer & 0x08)
        faults.append(QStringLiteral("offline"));
    if (printer & 0x20)
        faults.append(QStringLiteral("waiting for the feed button"));
    if (paper & 0x60)
        faults.append(QStringLiteral("out of paper"));
    return faults.join(QStringLiteral(", "));
}

long PrinterStatusCode(unsigned char printer, unsigned char offline, unsigned char paper, long* extended)
{
    long code = opos::Success;
    long ext = 0;
    // The checks run in this order and the first match wins. With offline 0x04 and paper 0x60 both
    // set, the result is cover open, not paper empty.
    if (offline & 0x04) {
        code = opos::EExtended;
        ext = opos::EptrCoverOpen;
    } else if ((paper & 0x60) || (offline & 0x20)) {
        code = opos::EExtended;
        ext = opos::EptrRecEmpty;
    } else if (!DescribePrinterStatusBytes(printer, paper).isEmpty() || (offline & 0x40)) {
        code = opos::EOffline;
    }
    // extended may be null, and is then left unwritten.
    if (extended)
        *extended = ext;
    return code;
}

PrinterStatus AskPrinterStatus(const PrinterTarget& target, int timeoutMs)
{
    switch (target.kind) {
    case PrinterTarget::Kind::Tcp:
        return AskNetworkPrinter(target, timeoutMs);
    case PrinterTarget::Kind::File:
        return AskFile(target);
    // An invalid target falls out of the switch to the not-a-printer text, with reachable,
    // answered and ready all false.
    case PrinterTarget::Kind::Invalid:
        break;
    }
    PrinterStatus s;
    s.text = QStringLiteral("not a printer address");
    return s;
}

QString PrinterFailureCause(long code, long extended)
{
    // Several codes share one wording. Timeout, failure and no hardware all read as a broken
    // connection. Closed, not claimed and disabled read as printer not opened. No exist and no
    // service read as wrong printer settings. EExtended with any other extended code, and any
    // unlisted code (Success included), get a general text.
    switch (code) {
    case opos::EExtended:
        if (extended == opos::EptrRecEmpty)
            return QStringLiteral("缺纸");
        if (extended == opos::EptrCoverOpen)
            return QStringLiteral("纸舱盖打开");
        return QStringLiteral("打印机报告故障");
    case opos::EOffline:
        return QStringLiteral("打印机脱机");
    case opos::ETimeout:
    case opos::EFailure:
    case opos::ENoHardware:
        return QStringLiteral("连接中断");
    case opos::EClosed:
    case opos::ENotClaimed:
    case opos::EDisabled:
        return QStringLiteral("打印机未打开");
    case opos::ENoExist:
    case opos::ENoService:
        return QStringLiteral("打印机设置有误");
    default:
        return QStringLiteral("打印机不能打印");
    }
}

} // namespace qiantai

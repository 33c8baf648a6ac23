/*
 * Implements PosPrinter over a PrinterLink with UnifiedPOS state checks. Open maps the device name
 * to a URI and opens the link; Claim and SetDeviceEnabled only set flags. Every output call must
 * first pass ready(). Output goes straight to send(), or between TransactionBegin and
 * TransactionEnd is kept in transaction_, then written at once and confirmed. send() puts ESC @
 * (and FS & for Chinese double-byte encodings) first while the set-up is pending or the link's
 * connection count has changed.
 */
#include "devices/escposprinter.h"

#include "base/gbk.h"
#include "devices/cashdrawer.h"
#include "devices/escposbarcode.h"

#include <QStringEncoder>

#include <utility>

namespace qiantai {

namespace {

const QByteArray Initialise("\x1b\x40", 2);          // ESC @
const QByteArray ChineseMode("\x1c\x26", 2);         // FS &
const QByteArray FullCutBytes("\x1d\x56\x00", 3);    // GS V 0
const QByteArray PartialCutBytes("\x1d\x56\x01", 3); // GS V 1

bool isGbk(const QString& encoding)
{
    return encoding.compare(QLatin1String("GBK"), Qt::CaseInsensitive) == 0;
}

bool isChineseDoubleByte(const QString& encoding)
{
    return isGbk(encoding) || encoding.compare(QLatin1String("GB18030"), Qt::CaseInsensitive) == 0 ||
           encoding.compare(QLatin1String("GB2312"), Qt::CaseInsensitive) == 0;
}

} // namespace

EscPosPrinter::EscPosPrinter(PrinterResolver resolver, EscPosSettings settings)
    : resolver_(std::move(resolver)), settings_(std::move(settings))
{
}

EscPosPrinter::~EscPosPrinter()
{
    // Close answers EClosed when nothing is open; here the code is ignored.
    Close();
}

long EscPosPrinter::Open(const QString& deviceName)
{
    // A second Open is refused instead of replacing the live link.
    if (link_)
        return opos::EIllegal;
    const QString uri = resolver_ ? resolver_(deviceName) : QString();
    if (uri.trimmed().isEmpty())
        return opos::ENoExist;
    // GBK goes through ToGbk. Any other name must be an encoding QStringEncoder knows, checked
    // before connecting.
    if (!isGbk(settings_.encoding) && !QStringEncoder(settings_.encoding.toLatin1().constData()).isValid())
        return opos::ENoService;
    long code = opos::EFailure;
    link_ = OpenPrinterLink(ParsePrinterTarget(uri), settings_.timeouts, &code);
    return link_ ? opos::Success : code;
}

long EscPosPrinter::Claim(int timeoutMs)
{
    if (!link_)
        return opos::EClosed;
    // Any timeout from Forever (-1) upward is accepted; the claim is granted at once, so the
    // timeout itself is not used.
    if (timeoutMs < opos::Forever)
        return opos::EIllegal;
    claimed_ = true;
    return opos::Success;
}

long EscPosPrinter::SetDeviceEnabled(bool enabled)
{
    if (!link_)
        return opos::EClosed;
    if (!claimed_)
        return opos::ENotClaimed;
    // Only a change from disabled to enabled makes the set-up pending; enabling twice does not
    // resend it.
    if (enabled && !enabled_)
        initPending_ = true;
    enabled_ = enabled;
    return opos::Success;
}

long EscPosPrinter::PrintNormal(int station, const QString& text)
{
    if (const long code = ready())
        return code;
    if (station != opos::StationReceipt)
        return opos::EIllegal;
    // Inside a transaction nothing reaches the printer until TransactionEnd.
    if (inTransaction_) {
        transaction_ += encode(text);
        return opos::Success;
    }
    return send(encode(text));
}

long EscPosPrinter::PrintBarCode(int station, const QString& data)
{
    if (const long code = ready())
        return code;
    if (station != opos::StationReceipt)
        return opos::EIllegal;
    // Anything but printable ASCII becomes bytes the encoder refuses.
    const QByteArray bytes = EscPosBarcodeBytes(data.toUtf8(), EscPosBarcodeHeight, settings_.lineDots);
    if (bytes.isEmpty())
        return opos::EIllegal;
    if (inTransaction_) {
        transaction_ += bytes;
        return opos::Success;
    }
    return send(bytes);
}

long EscPosPrinter::CutPaper(int percentage)
{
    if (const long code = ready())
        return code;
    // opos::FullCut (100) sends GS V 0; every value from 1 to 99 sends the partial cut GS V 1.
    if (percentage < 1 || percentage > opos::FullCut)
        return opos::EIllegal;
    const QByteArray& cut = percentage == opos::FullCut ? FullCutBytes : PartialCutBytes;
    if (inTransaction_) {
        transaction_ += cut;
        return opos::Success;
    }
    return send(cut);
}

long EscPosPrinter::TransactionPrint(int station, int control)
{
    if (const long code = ready())
        return code;
    if (station != opos::StationReceipt ||
        (control != opos::TransactionBegin && control != opos::TransactionEnd))
        return opos::EIllegal;
    // A second TransactionBegin discards the bytes kept so far.
    if (control == opos::TransactionBegin) {
        inTransaction_ = true;
        transaction_.clear();
        return opos::Success;
    }
    // TransactionEnd without a TransactionBegin is refused.
    if (!inTransaction_)
        return opos::EIllegal;
    inTransaction_ = false;
    // The buffer is emptied even when the send fails. A failed transaction sends nothing more, and
    // a retry must print it again from the start.
    const QByteArray bytes = std::exchange(transaction_, QByteArray());
    extended_ = 0;
    long code = send(bytes);
    if (code == opos::Success)
        code = link_->Confirm(&extended_);
    if (code != opos::Success)
        initPending_ = true; // what the printer holds of it is unknown
    return code;
}

long EscPosPrinter::CheckStatus()
{
    extended_ = 0;
    if (const long code = ready())
        return code;
    // An empty send still runs Prepare and writes any pending set-up, so the status question
    // follows ESC @ on the current connection.
    if (const long code = send({}))
        return code;
    return link_->Status(&extended_);
}

long EscPosPrinter::OpenDrawer(int pin, int onMs, int offMs)
{
    if (const long code = ready())
        return code;
    if (pin != 2 && pin != 5)
        return opos::EIllegal;
    // DrawerPulseBytes clamps the times to 2..510 ms and rounds them to 2 ms units.
    const QByteArray pulse = DrawerPulseBytes({true, pin, onMs, offMs});
    if (inTransaction_) {
        transaction_ += pulse;
        return opos::Success;
    }
    return send(pulse);
}

long EscPosPrinter::Release()
{
    if (!link_)
        return opos::EClosed;
    if (!claimed_)
        return opos::EIllegal;
    // Release keeps the link open. Kept transaction bytes stay in transaction_ until the next
    // TransactionBegin clears them.
    enabled_ = false;
    claimed_ = false;
    inTransaction_ = false;
    return opos::Success;
}

long EscPosPrinter::Close()
{
    if (!link_)
        return opos::EClosed;
    enabled_ = false;
    claimed_ = false;
    inTransaction_ = false;
    // Destroying the link closes its file or disconnects its socket.
    link_.reset();
    return opos::Success;
}

long EscPosPrinter::ready() const
{
    // The checks run in this order, so the first unmet state decides the code.
    if (!link_)
        return opos::EClosed;
    if (!claimed_)
        return opos::ENotClaimed;
    return enabled_ ? opos::Success : opos::EDisabled;
}

long EscPosPrinter::send(const QByteArray& bytes)
{
    // Prepare reconnects a dropped connection; its failure code is returned as it is.
    if (const long code = link_->Prepare())
        return code;
    // For example, the set-up went out on connection 1 and Prepare has just reconnected as 2. The
    // counts differ, so ESC @ is sent again to the printer that may have restarted.
    if (link_->Connections() != initConnection_)
        initPending_ = true;
    QByteArray out;
    if (initPending_) {
        out = Initialise;
        if (isChineseDoubleByte(settings_.encoding))
            out += ChineseMode;
    }
    out += bytes;
    // With no set-up pending and no bytes, nothing is written.
    if (out.isEmpty())
        return opos::Success;
    // One write: the set-up and the bytes go to the same connection.
    if (const long code = link_->Write(out))
        return code;
    // The set-up is cleared only after a successful write, so a failed write leaves it pending for
    // the next send.
    initPending_ = false;
    initConnection_ = link_->Connections();
    return opos::Success;
}

QByteArray EscPosPrinter::encode(const QString& text) const
{
    if (isGbk(settings_.encoding))
        return ToGbk(text);
    // Open has already checked that this encoding name is valid.
    QStringEncoder encoder(settings_.encoding.toLatin1().constData());
    return encoder.encode(text);
}

} // namespace qiantai

/*
 * Registers the shift tools (cash movement, shift report, close shift) and runs the shift start
 * for a session. Each tool asks the cashier through input boxes, calls the host, and shows any
 * host error with ShiftCaption or its own caption. StartShift opens a shift when the host reports
 * none, then adds the tools. A successful CloseShift records the session in a process-wide set,
 * which TakeShiftClosed reads once and clears.
 */
#include "screens/shift/shifttools.h"

#include "base/logcategories.h"
#include "base/numbertext.h"
#include "hostcalls/hostservice.h"
#include "sale/paymenttable.h"
#include "sale/salesession.h"
#include "screens/cards/systools.h"
#include "screens/checkout/draweropening.h"
#include "screens/checkout/receipt.h"
#include "screens/discount/frmgrant.h"
#include "screens/discount/frmzkszrules.h"
#include "screens/lookups/inputquery.h"
#include "screens/lookups/showhostmessage.h"
#include "screens/shift/shiftrules.h"

#include <QSet>

namespace qiantai {

namespace {

const QString ShiftCaption = QStringLiteral("班次");

// Holds the addresses of sessions whose shift was closed. The pointers are only compared, never
// dereferenced, and StartShift or TakeShiftClosed remove them.
QSet<const SaleSession*>& ClosedSessions()
{
    static QSet<const SaleSession*> closed;
    return closed;
}

void Tell(const QVariant& text, const QString& caption, QWidget* owner)
{
    ShowHostMessage(text, caption, QString(), InfoKind::Statement, owner);
}

// Asks until the cashier types an amount or cancels.
bool AskAmount(const QString& caption, const QString& prompt, QWidget* owner, double* amount)
{
    // A rejected entry shows the reason and asks again. Only a cancel ends the loop with false.
    for (;;) {
        QString text;
        if (!InputText(caption, prompt, QString(), text, owner))
            return false;
        QString error;
        if (ReadShiftAmount(text, amount, &error))
            return true;
        Tell(error, caption, owner);
    }
}

bool AskCount(const QString& caption, const QString& prompt, QWidget* owner, int* count)
{
    for (;;) {
        QString text;
        if (!InputText(caption, prompt, QString(), text, owner))
            return false;
        QString error;
        if (ReadShiftCount(text, count, &error))
            return true;
        Tell(error, caption, owner);
    }
}

// The cashier's own drawer right, else a supervisor's; `grantedBy` names
// the supervisor.
bool AuthorizeDrawer(SaleSession& s, HostService& host, QWidget* owner, QString* grantedBy)
{
    // A refusal that did not raise falls through to supervisor authorization. A raised call shows
    // the host's error and gives false.
    if (host.CheckPermission(s.Syybm, RightOpenDrawer))
        return true;
    if (host.lastStatus() == HostCallStatus::Raised) {
        Tell(host.lastError(), ShiftCaption, owner);
        return false;
    }
    return AuthorizeRight(owner, s.HostObject.get(), RightOpenDrawer, grantedBy);
}

void CashMovement(SaleSession& s, QWidget* owner)
{
    const QString caption = QStringLiteral("存取款");
    QString kind;
    // Repeats until the trimmed answer is exactly "1" or "2".
    for (;;) {
        if (!InputText(caption, QStringLiteral("存取款类型（1存入，2取出）:"), QString(), kind, owner))
            return;
        kind = kind.trimmed();
        if (kind == QLatin1String("1") || kind == QLatin1String("2"))
            break;
        Tell(QStringLiteral("请输入1（存入）或2（取出）"), caption, owner);
    }
    const bool payIn = kind == QLatin1String("1");
    double amount = 0;
    if (!AskAmount(caption, payIn ? QStringLiteral("存入金额:") : QStringLiteral("取出金额:"), owner,
                   &amount))
        return;
    QString reason;
    // A blank reason asks again. A cancel abandons the movement before any host call.
    do {
        if (!InputText(caption, QStringLiteral("原因:"), QString(), reason, owner))
            return;
    } while (reason.trimmed().isEmpty());
    HostService host(s.HostObject.get());
    QString grantedBy;
    // Authorization comes last, so a supervisor is only asked to approve a complete movement.
    if (!AuthorizeDrawer(s, host, owner, &grantedBy))
        return;
    // A pay-out is sent as a negative amount: taking out 50 sends -50. When the host refuses, the
    // drawer stays shut.
    if (!host.ShiftCashMovement({s.Syybm, payIn ? amount : -amount, reason.trimmed(), grantedBy})) {
        Tell(host.lastError(), caption, owner);
        return;
    }
    if (const QString failure = OpenCashDrawer(s, host, DrawerReason::CashMovement, QString(), grantedBy);
        !failure.isEmpty())
        Tell(failure, caption, owner);
}

void PrintReport(SaleSession& s, const QString& text, const QString& title, QWidget* owner)
{
    QString error;
    // A failed print is logged and shown once, with no retry.
    if (!PrintStationText(s, text, title, &error)) {
        qCWarning(lcPrinting).noquote() << title << "not printed:" << error;
        Tell(error, title, owner);
    }
}

void ShiftReport(SaleSession& s, QWidget* owner)
{
    const QString title = QStringLiteral("中班报表");
    HostService host(s.HostObject.get());
    QString text;
    if (!host.ShiftReport(s.Syybm, text)) {
        Tell(host.lastError(), title, owner);
        return;
    }
    PrintReport(s, text, title, owner);
}

void CloseShift(SaleSession& s, QWidget* owner)
{
    const QString title = QStringLiteral("交班");
    // A close is refused while the document still has lines.
    if (s.SaleLines().Count() > 0) {
        Tell(QStringLiteral("单据中已有商品，请先结算或删除后再交班！"), title, owner);
        return;
    }
    const ShiftSettings settings = StationShiftSettings();
    HostService host(s.HostObject.get());
    contract::ShiftState::Answer state;
    if (!host.ShiftState(s.Syybm, state)) {
        Tell(host.lastError(), title, owner);
        return;
    }
    double counted = 0;
    if (!AskAmount(title, CountedCashPrompt(settings.blind, state.expected), owner, &counted))
        return;
    // -1 is sent to the host when card slips are not counted.
    int slips = -1;
    if (settings.cardSlips && !AskCount(title, QStringLiteral("信用卡签购单张数:"), owner, &slips))
        return;
    contract::CloseShift::Answer z;
    if (!host.CloseShift({s.Syybm, counted, slips}, z)) {
        Tell(host.lastError(), title, owner);
        return;
    }
    qCInfo(lcRecording).noquote() << "shift closed, Z report" << z.number << "counted" << MoneyText(counted);
    // The session is marked closed only after the host accepted the close. The mark stays even if
    // printing then fails.
    ClosedSessions().insert(&s);
    PrintReport(s, z.text, QStringLiteral("交班报表"), owner);
}

} // namespace

void RegisterShiftTools()
{
    RegisterToolAction(QString::fromLatin1(CashMovementTool),
                       [](SaleSession& session, QWidget* owner) { CashMovement(session, owner); });
    RegisterToolAction(QString::fromLatin1(CloseShiftTool),
                       [](SaleSession& session, QWidget* owner) { CloseShift(session, owner); });
    RegisterToolAction(QString::fromLatin1(ShiftReportTool),
                       [](SaleSession& session, QWidget* owner) { ShiftReport(session, owner); });
}

bool StartShift(SaleSession& s, QWidget* owner)
{
    // Any earlier close mark is dropped first. With shifts disabled, the start succeeds without a
    // host call and no tools are added.
    ClosedSessions().remove(&s);
    if (!StationShiftSettings().enabled)
        return true;
    HostService host(s.HostObject.get());
    contract::ShiftState::Answer state;
    if (!host.ShiftState(s.Syybm, state)) {
        Tell(host.lastError(), ShiftCaption, owner);
        return false;
    }
    // A shift number of 0 is handled as no open shift, so the opening float is asked for. Any
    // other number continues the existing shift.
    if (state.number == 0) {
        double openingFloat = 0;
        if (!AskAmount(QStringLiteral("开班"), QStringLiteral("请输入备用金:"), owner, &openingFloat))
            return false;
        int number = 0;
        if (!host.OpenShift({s.Syybm, s.Syymc, openingFloat}, number)) {
            Tell(host.lastError(), ShiftCaption, owner);
            return false;
        }
        qCInfo(lcRecording).noquote() << "shift" << number << "opened with float" << MoneyText(openingFloat);
    }
    AddShiftTools(s);
    return true;
}

bool TakeShiftClosed(const SaleSession& s)
{
    // remove gives true only when the mark was present, so each close is reported once.
    return ClosedSessions().remove(&s);
}

} // namespace qiantai

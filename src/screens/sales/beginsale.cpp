/*
 * Runs the start of a sale document as a loop over the screen's dialogs until a document number is
 * obtained or the cashier leaves. Every refusal or cancelled step goes back to the sales-method
 * picker, and only a successful allocation ends the loop before the optional member-card step.
 */
#include "screens/sales/beginsale.h"

#include "hostcalls/hostservice.h"
#include "sale/salesession.h"
#include "screens/checkout/hostoffline.h"
#include "screens/checkout/offlinerules.h"

namespace qiantai {

QString ExitModuleQuestion()
{
    return QStringLiteral("确定要退出本模块吗？");
}

QString ExitModuleQuestion(const HostOfflineState& offline)
{
    return UnsentSalesNotice(offline.unsent) + ExitModuleQuestion();
}

QString CentreNotConfiguredText()
{
    return QStringLiteral("配送中心未正确配置，请与系统管理员联系！");
}

QString DocumentNumberFailedText()
{
    return QStringLiteral("抢单据号失败");
}

namespace {

constexpr int Yes = 1;
constexpr int CentralDelivery = 3;

} // namespace

bool BeginSaleDocument(SaleSession& s, SaleDocumentScreen& screen)
{
    ResetDocumentState(s);
    screen.ResetGrid();
    // The card of the previous customer is gone; so is its line.
    screen.ClearMemberLine();

    // Each pass starts at the picker; only an allocated number breaks out.
    for (;;) {
        int chosen = s.Xsfs;
        if (!screen.ChooseSalesMethod(chosen)) {
            // Cancelling the picker asks whether to leave, with the count of unsent offline sales.
            // Yes closes the screen and returns false; no reopens the picker.
            if (screen.ShowMessage(ExitModuleQuestion(s.Offline), InfoKind::Question) == Yes) {
                screen.CloseScreen();
                return false;
            }
            continue;
        }
        if (const QString refusal = OfflineSalesMethodRefusal(s.Offline, chosen); !refusal.isEmpty()) {
            screen.ShowMessage(refusal, InfoKind::Statement);
            continue;
        }
        // s.Xsfs is set only after the offline check, so a refused method never sticks.
        s.Xsfs = chosen;
        if (s.Xsfs == CentralDelivery && s.Pszxbm.isEmpty()) {
            screen.ShowMessage(CentreNotConfiguredText(), InfoKind::Statement);
            continue;
        }
        // PreviousStep and Exit both go back to the picker.
        if (screen.EnterSalesInformation(s.Xsfs == CentralDelivery) != SalesInfoOutcome::Confirmed)
            continue;
        // For any Dwlx other than "10" or "11", Gzbm takes Dybm before the number is allocated.
        if (s.Dwlx != QLatin1String("11") && s.Dwlx != QLatin1String("10"))
            s.Gzbm = s.Dybm;

        HostService host(s.HostObject.get());
        QString number;
        // Xsfs 0 takes an ordinary document number; every other method takes a delivery number.
        const bool allocated = s.Xsfs == 0
                                   ? host.AllocateDocumentNumber(s.Syybm, s.Syymc, s.Gzbm, number)
                                   : host.AllocateDeliveryDocumentNumber(s.Syybm, s.Syymc, s.Gzbm, number);
        if (!allocated) {
            screen.ShowMessage(DocumentNumberFailedText(), InfoKind::Statement);
            screen.RefreshLabels();
            continue;
        }
        s.Djh = number;
        // Once a number exists, the offline state is asked for anew.
        s.Offline = AskOfflineState(host, QString());
        screen.RefreshLabels();
        break;
    }

    if (s.Hyklwms == QLatin1String("1") && !s.Yckqzj.isEmpty()) {
        // A failed identification clears the current card; the member line is redrawn either way.
        if (!screen.IdentifyMemberCard())
            s.CurrentMemberCard = TCardInfo();
        screen.RefreshMemberLine();
    }
    return true;
}

} // namespace qiantai

/*
 * Gives the checkout screens the shared message box, question box, customer information editor and
 * text input, the pause setting and receipt printing. Each function forwards to one shared routine
 * with checkout's fixed arguments.
 */
#include "screens/checkout/checkoutservices.h"

#include "base/inifile.h"
#include "hostcalls/hostservice.h"
#include "sale/salesession.h"
#include "screens/checkout/hostoffline.h"
#include "screens/checkout/receipt.h"
#include "screens/checkout/recordsale.h"
#include "screens/lookups/frmkhxx.h"
#include "screens/lookups/inputquery.h"
#include "screens/lookups/showhostmessage.h"

namespace qiantai {

void ShowCheckoutMessage(const QVariant& message, const QString& caption, QWidget* parent)
{
    ShowHostMessage(message, caption, QString(), InfoKind::Statement, parent);
}

bool AskCheckoutQuestion(const QString& question, const QString& caption, QWidget* parent)
{
    // Only a result of 1 counts as yes; any other result gives false.
    return ShowHostMessage(question, caption, QString(), InfoKind::Question, parent) == 1;
}

bool EditCustomerInfoText(QString& khxx, QWidget* parent)
{
    return EditCustomerInfo(khxx, parent);
}

bool InputDocumentNumbers(const QString& prompt, QString& text, QWidget* parent)
{
    return InputText(QStringLiteral("输入"), prompt, QString(), text, parent);
}

int RecordPauseMs()
{
    const int ms =
        StationIni::intValue(QStringLiteral("Checkout"), QStringLiteral("RecordPause"), DefaultRecordPauseMs);
    // A negative setting becomes 0, so the panel gets no pause rather than a negative wait; for
    // example, -500 gives 0.
    return ms < 0 ? 0 : ms;
}

bool PrintRecordedReceipt(SaleSession& session, const DataPacket& saleLines, QString& message)
{
    // A sale recorded while the store could not be reached says so.
    HostService host(session.HostObject.get());
    // The offline state is asked again for this document (session.Djh) just before printing, so
    // the receipt uses the host's current answer; a call that fails leaves the default
    // HostOfflineState.
    session.Offline = AskOfflineState(host, session.Djh);
    return PrintReceipt(session, saleLines, &message);
}

} // namespace qiantai

/*
 * Connects the system tools reprint entry to ReprintLastReceipt. The registered action reprints
 * the session's last receipt to the station's report output. When it cannot, it shows the error
 * text as a statement owned by the calling widget.
 */
#include "screens/checkout/receiptreprint.h"

#include "report/reportprinter.h"
#include "sale/paymenttable.h"
#include "sale/salesession.h"
#include "screens/cards/systools.h"
#include "screens/checkout/receipt.h"
#include "screens/lookups/showhostmessage.h"

namespace qiantai {

void ReprintLastReceipt(SaleSession& session, QWidget* owner)
{
    QString error;
    if (!ReprintLastReceipt(session, StationReportOutput(), &error))
        ShowHostMessage(error, QStringLiteral("重印小票"), QString(), InfoKind::Statement, owner);
}

void RegisterReceiptReprintTool()
{
    RegisterToolAction(QString::fromLatin1(ReprintReceiptTool),
                       [](SaleSession& session, QWidget* owner) { ReprintLastReceipt(session, owner); });
}

} // namespace qiantai

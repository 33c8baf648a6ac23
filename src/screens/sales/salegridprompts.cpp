/*
 * Supplies the product-entry prompts as modal dialogs. Each dialog is parented to the session's
 * OwnerWindow when that is set and to the given owner otherwise. The session is held by reference
 * and must outlive the returned prompts.
 */
#include "screens/sales/salegridprompts.h"

#include "hostcalls/hostmessage.h"
#include "hostcalls/hostservice.h"
#include "sale/salesession.h"
#include "screens/lookups/frminputxlh.h"
#include "screens/lookups/frmselectsp.h"
#include "screens/lookups/showhostmessage.h"

#include <QDialog>

namespace qiantai {

namespace {

class DialogPrompts : public EntryPrompts {
public:
    DialogPrompts(const SaleSession& session, QWidget* owner) : session_(session), owner_(owner) {}

    int ShowMessage(const QVariant& message, const QString& caption, InfoKind kind) override
    {
        return ShowHostMessage(message, caption, QString(), kind, Owner());
    }
    bool PickProduct(const DataPacket& products, int& chosenRow) override
    {
        TfrmSelectSp pick(Owner());
        pick.setRows(products);
        // A cancelled dialog, or one closed with no row chosen, leaves chosenRow unchanged and
        // reports false.
        if (pick.exec() != QDialog::Accepted || pick.chosenRow() < 0)
            return false;
        chosenRow = pick.chosenRow();
        return true;
    }

    bool TakeSerials(int lineIndex, QStringList& serials) override
    {
        // The host wrapper lives for the whole exec, so the checking lambda may capture it by
        // reference.
        HostService host(session_.HostObject.get());
        TfrmInputXlh dialog(Owner(), session_.SaleLines(), lineIndex,
                            [&host](const QString& product, const QString& serial) -> Result<> {
                                // Each serial the cashier types is checked with the host. A
                                // refusal becomes a Failure carrying the host's last error text,
                                // for the dialog to show.
                                if (host.CheckSerial(product, serial))
                                    return {};
                                return Failure{HostMessageText(host.lastError())};
                            });
        dialog.centreOnScreen();
        if (dialog.exec() != TfrmInputXlh::Confirmed)
            return false;
        serials = dialog.serials();
        return true;
    }

private:
    QWidget* Owner() const { return session_.OwnerWindow != nullptr ? session_.OwnerWindow : owner_; }

    const SaleSession& session_;
    QWidget* owner_;
};

} // namespace

std::unique_ptr<EntryPrompts> MakeDialogPrompts(const SaleSession& session, QWidget* owner)
{
    return std::make_unique<DialogPrompts>(session, owner);
}

} // namespace qiantai

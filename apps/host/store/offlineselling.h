// Selling from the till's standby store while the store database cannot be
// reached: the host's context is switched to the standby, documents are
// numbered from the till's leased numbers only, and each sale is recorded
// into the standby's own tables and its outbox in one transaction.
#pragma once

#include "docnumbers.h"
#include "recording.h"

#include "qiantai/hostcontract.h"

#include <memory>

namespace qiantai::host {

class OfflineSelling {
public:
    // Opens the standby at `path` with a connection of the caller's thread.
    static std::unique_ptr<OfflineSelling> open(const QString& path, const HostClock* clock, QString* error);

    Database& standby() { return *standby_; }
    bool active() const { return active_; }

    // Switches `ctx` to the standby, which must hold a complete copy of the
    // store; false with `why` otherwise (the context is left as it was).
    bool enter(HostContext& ctx, QString* why);
    // Switches `ctx` back to `store`.
    void leave(HostContext& ctx, Database& store);

    // The next leased number of `kind` for `cashier` at counter group
    // `group`, logged in the standby as online numbers are in the store.
    bool allocate(HostContext& ctx, NumberKind kind, const QString& cashier, const QString& group,
                  QString* number, QString* message);

    // Records `doc` in the standby with its outbox entry. A number the store
    // gave this till before the outage (`givenOnline`) is accepted as well
    // as leased ones.
    bool record(HostContext& ctx, const SaleDocument& doc, const QString& givenOnline, double* pointsAmount,
                QString* message);

    bool state(const QString& document, contract::GetOfflineState::Answer* answer, QString* message);

    // What cannot be sold offline, refused with its text: customer account,
    // member card and certificate payments, central delivery, documents
    // suspended for or taking part in a unified collection.
    static bool Sellable(const SaleDocument& doc, QString* message);
    // Limited offers need the store's live count, so each request is
    // refused: the text tells the module to sell at list price when the
    // product has an offer today, and is the online one otherwise.
    QString offerRefusal(HostContext& ctx, const QString& product, const QString& department);
    // A bank card transaction is registered in the standby with a serial of
    // its own, which forwarding replaces by the store's; certificates are
    // refused.
    bool recordCardConsumption(HostContext& ctx, const QVariantList& request, QString* serial,
                               QString* message);

private:
    explicit OfflineSelling(std::unique_ptr<Database> standby) : standby_(std::move(standby)) {}

    std::unique_ptr<Database> standby_;
    bool active_ = false;
};

} // namespace qiantai::host

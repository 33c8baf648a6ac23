// The reference host service object: every operation of the module's host
// interface over a store database and a distribution-centre database.
#pragma once

#include "database.h"
#include "hostcontext.h"
#include "offlineselling.h"
#include "standbyrefresher.h"
#include "standbystore.h"

#include "qiantai/coordisp.h"

#include <memory>

namespace qiantai::host {

class StoreHost : public RefCountedCoorDisp {
public:
    // Opens both databases (as `mode` says, see Database::open) and the
    // monthly tables of the current accounting month. `centreLocation` may
    // be empty (no distribution centre). Null with `error` set on failure.
    static StoreHost* create(const QString& storeLocation, const QString& centreLocation,
                             std::shared_ptr<const HostClock> clock, QString* error,
                             OpenMode mode = OpenMode::Existing);

    QVariant invoke(int dispId, QVariantList& args) override;

    // Keeps the till's standby store (copy and number leases) up to date in
    // the background while `offline.enabled`; nothing otherwise.
    void startStandby(const OfflineSettings& offline);
    const StandbyRefresher* standby() const { return standby_.get(); }
    // Selling from the standby while the store cannot be reached; null
    // unless the standby is kept.
    OfflineSelling* offline() { return offline_.get(); }

    HostContext& context() { return ctx_; }
    Database& store() { return *store_; }
    Database* centre() { return centre_.get(); }

private:
    friend struct StoreHostOperations;
    StoreHost() = default;
    ~StoreHost() override = default;
    QVariant dispatch(int dispId, QVariantList& args);
    int connectionBreaks() const;
    // After a call failed because the store cannot be reached: switches to
    // the standby when it can sell.
    bool goOffline();
    // Sells from the standby until the forwarder has sent what waits.
    bool enterOffline();
    // Back to the store once the outbox is empty and the store answered.
    void returnOnline();

    std::shared_ptr<const HostClock> clock_;
    std::unique_ptr<Database> store_;
    std::unique_ptr<Database> centre_;
    HostContext ctx_;
    // The document number this till was last given, and for whom; and the
    // last return number, which grants of the return right are noted against.
    QString document_, documentCashier_;
    QString return_, returnCashier_;
    // The last number the store gave this till: a document begun before an
    // outage is recorded offline on it.
    QString givenOnline_;
    int offlineSince_ = 0; // the forwarder's passes when the till went offline
    QString storeLocation_;
    std::unique_ptr<OfflineSelling> offline_;
    std::unique_ptr<StandbyRefresher> standby_; // first to stop
};

} // namespace qiantai::host

// The reference host service object: every operation of the module's host
// interface over a store database and a distribution-centre database.
#pragma once

#include "database.h"
#include "hostcontext.h"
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

    HostContext& context() { return ctx_; }
    Database& store() { return *store_; }
    Database* centre() { return centre_.get(); }

private:
    friend struct StoreHostOperations;
    StoreHost() = default;
    ~StoreHost() override = default;
    QVariant dispatch(int dispId, QVariantList& args);
    int connectionBreaks() const;

    std::shared_ptr<const HostClock> clock_;
    std::unique_ptr<Database> store_;
    std::unique_ptr<Database> centre_;
    HostContext ctx_;
    // The document number this till was last given, and for whom; and the
    // last return number, which grants of the return right are noted against.
    QString document_, documentCashier_;
    QString return_, returnCashier_;
    QString storeLocation_;
    std::unique_ptr<StandbyRefresher> standby_; // first to stop
};

} // namespace qiantai::host

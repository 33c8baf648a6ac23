// Forwarding a till's offline sales: the standby's outbox is sent to the
// store oldest first, each sale through the same save as online, so the
// store's number log makes a resend after any break a retry, never a
// second document. An entry leaves the outbox only when the store answers
// stored; a number the store holds with other content is a conflict, kept.
#pragma once

#include "database.h"
#include "hostclock.h"

#include <QString>

namespace qiantai::host {

struct ForwardSummary {
    int stored = 0;    // sent in this pass
    int conflicts = 0; // found in this pass
};

// Sends what waits in `standby`'s outbox to `store`, for till `till`. Stops
// at an entry the store could not be asked about (it stays waiting, as do
// those after it) and answers false with the reason; true when nothing
// waits any more.
bool ForwardOutbox(Database& store, Database& standby, const QString& till, ForwardSummary* summary,
                   QString* message);

// One forwarder per standby, across processes: the lock is held from a
// successful acquire() until the object goes (or its process dies).
class ForwarderLock {
public:
    explicit ForwarderLock(const QString& standbyPath);
    ~ForwarderLock();
    ForwarderLock(const ForwarderLock&) = delete;
    ForwarderLock& operator=(const ForwarderLock&) = delete;
    bool acquire();

private:
    QString path_;
    int fd_ = -1;
};

} // namespace qiantai::host

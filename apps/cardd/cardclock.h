// The card server's one clock, in local time: journal times, closed
// payment ids and card locks all read it, and so do the database layer's
// SQL functions. Tests may set it.
#pragma once

#include "store/hostclock.h"

#include <QDateTime>

namespace qiantai::cardd {

// The clock in use: it asks the one SetCardClock() gave, else the system's.
const host::HostClock& CardClock();
QDateTime CardClockNow();
// `clock` (kept by the caller while set); null puts the system's back.
void SetCardClock(const host::HostClock* clock);

} // namespace qiantai::cardd

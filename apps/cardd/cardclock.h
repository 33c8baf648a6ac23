// The card server's one clock, in local time: journal times, closed
// payment ids and card locks all read it. Tests may set it.
#pragma once

#include <QDateTime>

#include <functional>

namespace qiantai::cardd {

QDateTime CardClockNow();
// An empty function puts the system's clock back.
void SetCardClock(std::function<QDateTime()> clock);

} // namespace qiantai::cardd

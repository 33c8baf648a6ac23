#include "cardclock.h"

#include <mutex>

namespace qiantai::cardd {

namespace {

std::mutex clockMutex;
std::function<QDateTime()> clockFunction;

} // namespace

QDateTime CardClockNow()
{
    {
        const std::lock_guard<std::mutex> lock(clockMutex);
        if (clockFunction)
            return clockFunction();
    }
    return QDateTime::currentDateTime();
}

void SetCardClock(std::function<QDateTime()> clock)
{
    const std::lock_guard<std::mutex> lock(clockMutex);
    clockFunction = std::move(clock);
}

} // namespace qiantai::cardd

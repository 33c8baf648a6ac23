/*
 * Serves one clock whose now() reads the clock last given to SetCardClock(), through an atomic
 * pointer so any thread may set or read it, else local system time.
 */
#include "cardclock.h"

#include <atomic>

namespace qiantai::cardd {

namespace {

std::atomic<const host::HostClock*> setClock{nullptr};

class CardServerClock : public host::HostClock {
public:
    QDateTime now() const override
    {
        const host::HostClock* clock = setClock.load();
        return clock ? clock->now() : QDateTime::currentDateTime();
    }
};

} // namespace

const host::HostClock& CardClock()
{
    static const CardServerClock clock;
    return clock;
}

QDateTime CardClockNow()
{
    return CardClock().now();
}

void SetCardClock(const host::HostClock* clock)
{
    setClock = clock;
}

} // namespace qiantai::cardd

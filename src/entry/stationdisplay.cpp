/*
 * Puts the station's customer display behind the sale's PoleDisplay interface. A display is
 * created only when [Display] has a port. A failure to reach it becomes one logged warning per
 * outage instead of an error for the sale.
 */
#include "entry/stationdisplay.h"

#include "base/logcategories.h"
#include "devices/customerdisplay.h"
#include "sale/poledisplay.h"

namespace qiantai {

namespace {

class StationDisplay : public PoleDisplay {
public:
    explicit StationDisplay(const DisplaySettings& settings) : display_(settings) {}

    bool Chinese() const override { return display_.chinese(); }

    // A display that does not answer never holds up the sale.
    void Show(const PoleScreen& screen) override
    {
        const long code = display_.Show(screen.top, screen.bottom, PoleDisplayColumns);
        if (code != opos::Success && !failed_)
            qCWarning(lcDisplay).noquote() << "customer display not reached, code" << code;
        failed_ = code != opos::Success;
    }

private:
    CustomerDisplay display_;
    bool failed_ = false;
};

} // namespace

std::shared_ptr<PoleDisplay> CreateStationDisplay()
{
    const DisplaySettings settings = StationDisplaySettings();
    // With no port, callers get null rather than an object that would fail on every call.
    if (settings.port.isEmpty())
        return nullptr;
    return std::make_shared<StationDisplay>(settings);
}

} // namespace qiantai

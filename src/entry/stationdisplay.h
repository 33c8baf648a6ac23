// The customer display of this station, as [Display] of the station INI
// configures it.
#pragma once

#include <memory>

namespace qiantai {

class PoleDisplay;

// None when [Display] Port is not set.
std::shared_ptr<PoleDisplay> CreateStationDisplay();

} // namespace qiantai

// The window of qiantai-host: the store's main window, or the sales screen
// opened at once for an operator, optionally driven by a key script.
#pragma once

#include "commandline.h"

namespace qiantai::host {

// Needs a QApplication. The process exit status.
int RunHostWindow(const HostCommandLine& line);

} // namespace qiantai::host

// Runs a parsed qiantai-host command line: each sub-command with the Qt
// application object it needs (none with a window but `check`, `report` and
// the window itself).
#pragma once

#include "commandline.h"

#include "store/storehost.h"

#include <QTextStream>

#include <memory>

namespace qiantai::host {

struct StoreHostRelease {
    void operator()(StoreHost* h) const { h->release(); }
};
using StoreHostHandle = std::unique_ptr<StoreHost, StoreHostRelease>;

// Opens the store and centre of `line`; null with the reason on `err`.
StoreHostHandle OpenHost(const HostCommandLine& line, OpenMode mode, QTextStream& err);

// The process exit status.
int RunHostCommand(const HostCommandLine& line, int& argc, char** argv);

} // namespace qiantai::host

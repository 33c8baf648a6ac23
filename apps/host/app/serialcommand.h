// `qiantai-host serial SN`: where the unit with serial SN went.
#pragma once

#include "store/storehost.h"

#include <QTextStream>

namespace qiantai::host {

// One block per sale of the serial, newest first: serial, product, document,
// date, counter group, cashier, customer text and whether it was returned.
// Status 1 when the serial was never sold or the store cannot be read.
int RunSerial(StoreHost& host, const QString& serial, QTextStream& out, QTextStream& err);

} // namespace qiantai::host

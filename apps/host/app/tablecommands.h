// "qiantai-host import", "export" and "param": a store's master tables as
// CSV, and its parameters one by one, checked by the rules the sales screen
// reads them with.
#pragma once

#include "store/storehost.h"

#include <QTextStream>

namespace qiantai::host {

// The process exit status: 0 done, 1 refused (the reason on `err`).
int RunImport(StoreHost& host, const QString& table, const QString& file, QTextStream& out, QTextStream& err);
// To `file`, or to `out` when it is empty.
int RunExport(StoreHost& host, const QString& table, const QString& file, QTextStream& out, QTextStream& err);
// No key: every parameter; a key: its value; a key and a value: sets it.
int RunParam(StoreHost& host, const QStringList& words, QTextStream& out, QTextStream& err);

} // namespace qiantai::host

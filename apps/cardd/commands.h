// qiantai-cardd's commands; each takes the program's arguments without the
// command's own name and returns the exit status.
#pragma once

#include <QStringList>

namespace qiantai::cardd {

// Serves the tills (no command given).
int ServeCommand(const QStringList& arguments);
// reverse --journal ID: the store gives a charge back.
int ReverseCommand(const QStringList& arguments);
// import members|certificates FILE.csv: loads cards, all or none.
int ImportCommand(const QStringList& arguments);

} // namespace qiantai::cardd

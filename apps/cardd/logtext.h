// Values a caller sent, made safe for one log line.
#pragma once

#include <QString>

namespace qiantai::cardd {

// `value` with backslashes and control characters (line breaks above all)
// written as escapes, so that no value can start a log line of its own; at
// most `longest` characters, the rest cut with "...".
QString LogText(const QString& value, int longest = 64);

} // namespace qiantai::cardd

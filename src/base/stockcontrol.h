// The store parameter kckz, read one way by the sales screen and the store
// host: the key without regard to case; of several such rows the one whose
// key sorts first (the order the parameter table is sent in); the value as
// stored, untrimmed. "1" switches the stock check off, and so does a store
// without the parameter.
#pragma once

#include <QString>

#include <optional>

namespace qiantai {

// The parameter's key in tbSysmsg.
inline constexpr char StockControlKey[] = "kckz";

// Whether stored value `kckz` (none: the store has no such row) switches the
// stock check off.
bool StockCheckOff(const std::optional<QString>& kckz);

} // namespace qiantai

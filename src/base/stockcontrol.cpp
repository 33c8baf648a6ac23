/*
 * The stock check is off only for a missing row or a value of exactly "1".
 */
#include "base/stockcontrol.h"

namespace qiantai {

bool StockCheckOff(const std::optional<QString>& kckz)
{
    return !kckz || *kckz == QLatin1String("1");
}

} // namespace qiantai

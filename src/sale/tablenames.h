// Names of the store's monthly tables. IsYearMonth and MonthlyTableName
// come from the host contract, which the host uses as well.
#pragma once

#include "qiantai/hostcontract.h"

#include <QString>

namespace qiantai {

// The table of documents made from an installation sale; its year-month is
// the first six characters of the sale's document number. Empty when those
// are not a year-month.
QString SpgjcbTableName(const QString& documentNumber);

} // namespace qiantai

/*
 * Derives the installation-sale table name from the document number's year-month.
 */
#include "sale/tablenames.h"

namespace qiantai {

QString SpgjcbTableName(const QString& documentNumber)
{
    return MonthlyTableName(documentNumber.left(6), QStringLiteral("Spgjcb"));
}

} // namespace qiantai

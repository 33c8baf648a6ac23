/*
 * Builds the unsent-sales notice; the text is empty for a count of zero or below.
 */
#include "sale/offlinestate.h"

namespace qiantai {

QString UnsentSalesNotice(int unsent)
{
    if (unsent <= 0)
        return {};
    return QStringLiteral(
               "还有%1笔离线销售尚未上传到门店数据库（收银程序运行且能连接门店数据库时会自动上传）。")
        .arg(unsent);
}

} // namespace qiantai

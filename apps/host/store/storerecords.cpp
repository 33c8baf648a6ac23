/*
 * Reads department facts, receipt templates and system parameters from the store through
 * Database::query and Database::scalar. Each helper fills an out parameter and answers false with
 * `message` set on failure. A statement that runs but finds no department also becomes a failure
 * naming the code, so a caller gets the same false whether the statement failed or the row is
 * missing.
 */
#include "storerecords.h"

namespace qiantai::host {

bool DepartmentRecord(Database& store, const QString& code, DataPacket* out, QString* message)
{
    if (!store.query(QStringLiteral("SELECT f_Bmbm, f_Bmmc, f_Mj, f_Pszxbm FROM tbBmda WHERE f_Bmbm = ?"),
                     {code}, out, message))
        return false;
    // A query that succeeds with zero rows still means an unknown code, so only a non-empty result
    // counts as found.
    if (out->rowCount() > 0)
        return true;
    *message = QStringLiteral("部门") + code + QStringLiteral("不存在");
    return false;
}

bool DepartmentCentre(Database& store, const QString& code, QString* centre, QString* message)
{
    QVariant v;
    bool found = false;
    if (!store.scalar(QStringLiteral("SELECT f_Pszxbm FROM tbBmda WHERE f_Bmbm = ?"), {code}, &v, &found,
                      message))
        return false;
    if (!found) {
        *message = QStringLiteral("部门") + code + QStringLiteral("不存在");
        return false;
    }
    *centre = v.toString().trimmed();
    if (!centre->isEmpty())
        return true;
    *message = QStringLiteral("部门") + code + QStringLiteral("没有设置配送中心");
    return false;
}

bool ReportTemplates(Database& store, const QString& category, DataPacket* out, QString* message)
{
    return store.query(QStringLiteral("SELECT f_Reportname AS f_reportname, f_Reportinfo AS f_reportinfo, "
                                      "f_Category AS f_category FROM tbReport WHERE f_Category = ? "
                                      "ORDER BY f_Reportname"),
                       {category}, out, message);
}

bool SystemParameters(Database& store, DataPacket* out, QString* message)
{
    return store.query(QStringLiteral("SELECT f_Csmc, f_Csz FROM tbSysmsg ORDER BY f_Csmc"), {}, out,
                       message);
}

bool StoreAnswers(Database& store, QString* message)
{
    QVariant v;
    bool found = false;
    // Only whether the statement ran matters; the value and the found flag are thrown away.
    return store.scalar(QStringLiteral("SELECT 1"), {}, &v, &found, message);
}

} // namespace qiantai::host

/*
 * Fills a system-parameter record for a caller through a HostService and learns the database type
 * once when built. The clock values and the operator's name each come from their own host call,
 * and every other requested parameter comes from one parameter table read from the host. Each
 * value from that table is converted and stored by the matching entry of SysParamRules, which can
 * guard it with a flag, fall back to a default text or fail with its own message. The last table
 * read is kept in table_, and its unit type is kept in unitType_. The first failure ends the load
 * with a message, which is the host's own text when the call raised.
 */
#include "hostcalls/vornaclass.h"

#include "base/commonhelpers.h"
#include "base/numbertext.h"
#include "hostcalls/sysparamrules.h"

#include <cmath>
#include <optional>
#include <type_traits>

namespace qiantai {

namespace {

constexpr int EmployeeKind = 1;

// f_Csz of the first row whose f_Csmc is `key`.
std::optional<QString> findValue(const DataPacket& table, const QString& key, bool exactKey)
{
    // Without an f_Csmc column every key misses. Rows are searched in order, so when a key appears
    // twice the earliest row wins.
    const int keyColumn = table.columnIndex(QStringLiteral("f_Csmc"));
    const int valueColumn = table.columnIndex(QStringLiteral("f_Csz"));
    if (keyColumn < 0)
        return std::nullopt;
    // With exactKey false, a key "DWLX" also matches a row named "dwlx".
    const Qt::CaseSensitivity cs = exactKey ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.value(r, keyColumn).toString().compare(key, cs) == 0)
            return table.value(r, valueColumn).toString();
    return std::nullopt;
}

bool toInteger(const QString& text, int& out, QString& error)
{
    return TextToInteger(text, out, error);
}

bool toFloat(const QString& text, double& out, QString& error)
{
    return TextToFloat(text, out, error);
}

// Converts `text` as the rule says and stores it; false with the conversion's
// text in `error`, leaving the field as it was.
bool store(const SysParamRule& rule, const QString& text, TSysParamRecord& record, QString& error)
{
    // rule.field is a variant of member pointers, and the type of the field it points at selects
    // the conversion.
    return std::visit(
        [&](auto member) -> bool {
            auto& field = record.*member;
            using Field = std::remove_reference_t<decltype(field)>;
            if constexpr (std::is_same_v<Field, QString>) {
                switch (rule.form) {
                case TextForm::AsStored:
                    field = text;
                    return true;
                case TextForm::OneOrZero:
                    // Only the exact text "1" gives "1"; texts such as " 1", "2" or "" all store
                    // "0".
                    field = text == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
                    return true;
                case TextForm::DecimalFormat: {
                    int digits = 0;
                    if (!toInteger(text, digits, error))
                        return false;
                    // The text is a digit count and must parse as an integer, otherwise the field
                    // keeps its old value and the error is reported.
                    field = QStringLiteral("0.") + PadNumber(digits, true, 0);
                    return true;
                }
                }
                return false;
            } else if constexpr (std::is_same_v<Field, int>) {
                return toInteger(text, field, error);
            } else if constexpr (std::is_same_v<Field, double>) {
                return toFloat(text, field, error);
            } else {
                // Any other field type is set from whether the text is exactly "1".
                field = text == QLatin1String("1");
                return true;
            }
        },
        rule.field);
}

bool apply(const SysParamRule& rule, const DataPacket& table, const QString& unitType,
           TSysParamRecord& record, QString& message)
{
    // When the guarding flag of the record is false, the field is stored as if the table had said
    // "0", without looking the key up.
    if (rule.onlyWhen && !(record.*rule.onlyWhen))
        return store(rule, QStringLiteral("0"), record, message);
    std::optional<QString> value = findValue(table, QString::fromLatin1(rule.key), rule.exactKey);
    // With blankIsFallback, a value made only of spaces counts as missing.
    if (value && rule.blankIsFallback && value->trimmed().isEmpty())
        value.reset();
    if (!value) {
        // A missing value fails with the rule's own message when the rule has no fallback or when
        // its unit-type test rejects this unit type. Otherwise the fallback text goes through the
        // same conversion.
        if (!rule.fallback || (rule.fallbackForUnitType && !rule.fallbackForUnitType(unitType))) {
            message = QString::fromUtf8(rule.failure);
            return false;
        }
        value = QString::fromUtf8(rule.fallback);
    }
    return store(rule, *value, record, message);
}

} // namespace

TVornaClass::TVornaClass(ICoorDisp* host, WarningCallback warn) : host_(host)
{
    // Building the object never fails: if the host cannot name its database, the caller is warned
    // when a callback was given and "SQLSERVER" is assumed.
    if (!host_.GetDatabaseType(databaseType_)) {
        if (warn)
            warn(QStringLiteral("警告"), QStringLiteral("获取数据库类型失败!"));
        databaseType_ = QStringLiteral("SQLSERVER");
    }
}

QString TVornaClass::failureText(const char* message) const
{
    // A raised call gives the host's readable text. A refusal uses the fixed message instead of
    // lastError(), which may hold an array of texts.
    if (host_.lastStatus() == HostCallStatus::Raised)
        return host_.lastError().toString();
    return QString::fromUtf8(message);
}

bool TVornaClass::LoadParameters(TSysParamRecord& record, const TSysParamSet& request, QString& message)
{
    message.clear();
    // Steps run in order and stop at the first failure, so on a false return the record may
    // already hold DatabaseType and some earlier values.
    record.DatabaseType = databaseType_;

    if (request.contains(SysParam::CurrentYearMonth)) {
        QString yearMonth;
        if (!host_.GetCurrentYearMonth(yearMonth)) {
            message = failureText("取得当前年月时出错！");
            return false;
        }
        record.CurrentYearMonth = yearMonth;
    }
    if (request.contains(SysParam::CurrentDateTime)) {
        QString dateTime;
        if (!host_.GetCurrentDateTime(dateTime)) {
            message = failureText("取得当前日期时间时出错！");
            return false;
        }
        record.CurrentDateTime = dateTime;
    }
    if (request.contains(SysParam::CurrentDate)) {
        QString date;
        if (!host_.GetCurrentDate(date)) {
            message = failureText("取得当前日期时出错！");
            return false;
        }
        // Only the first 8 characters of the host's date text are kept.
        record.CurrentDate = date.left(8);
    }
    // When OperatorCode is empty, the name lookup is skipped silently and OperatorName keeps its
    // old value.
    if (request.contains(SysParam::OperatorName) && !record.OperatorCode.isEmpty()) {
        DataPacket employee;
        const bool found = host_.LookupByCode(EmployeeKind, record.OperatorCode, employee);
        // An answer without the employee's row cannot name the operator.
        if (!found || employee.isEmpty() || !employee.hasColumn(QStringLiteral("f_zymc"))) {
            message = failureText("取得制单人名称时出错！！");
            return false;
        }
        table_ = employee;
        record.OperatorName = table_.value(0, QStringLiteral("f_zymc")).toString();
    }

    // Parameters beyond the ones fetched one by one need the parameter table, so when only those
    // were asked for the table is not read.
    TSysParamSet rest = request;
    rest.remove(SysParam::CurrentYearMonth);
    rest.remove(SysParam::CurrentDate);
    rest.remove(SysParam::OperatorName);
    if (rest.isEmpty())
        return true;

    DataPacket rows;
    if (!host_.GetSystemParameters(rows)) {
        message = failureText("取得系统参数时出错！");
        return false;
    }
    table_ = rows;

    // Any table-based parameter needs the unit type, found case-insensitively. It is kept for the
    // fallback tests of the rules.
    const std::optional<QString> unitType = findValue(table_, QStringLiteral("dwlx"), false);
    if (!unitType) {
        message = QStringLiteral("没有可利用的单位类型！");
        return false;
    }
    record.dwlx = *unitType;
    unitType_ = *unitType;

    // Rules run in the order SysParamRules gives and only for requested members. A failing rule
    // stops the loop after earlier rules have already stored their values.
    for (const SysParamRule& rule : SysParamRules())
        if (request.contains(rule.member) && !apply(rule, table_, unitType_, record, message))
            return false;
    return true;
}

} // namespace qiantai

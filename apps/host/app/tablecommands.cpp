/*
 * Carries out the import, export and param commands against a store's database. Import and export
 * pass a whole CSV text between a file or the output stream and ImportTable or ExportTable. Param
 * reads rows of tbSysmsg, or first has ParamRefusal check the value by the sales screen's rules
 * and then updates or inserts one row in a transaction. Parameter names are matched without regard
 * to case whether read or written. Each command returns 0 or 1 and writes the reason for a 1 to
 * err.
 */
#include "tablecommands.h"

#include "store/limitedoffers.h"
#include "store/tableio.h"

#include "base/numbertext.h"
#include "devices/cardfrontendstation.h"
#include "hostcalls/sysparamrules.h"
#include "qiantai/hostcontract.h"

#include <QFile>
#include <QSaveFile>

#include <type_traits>

namespace qiantai::host {
namespace {

// Why the sales screen would refuse `value` for `key`; empty: it would not.
QString ParamRefusal(const QString& key, const QString& value)
{
    QString error;
    // Four keys have their own checks here, and each of them returns at once, so the general rule
    // table is never consulted for them.
    if (key.compare(QLatin1String("yckqzj"), Qt::CaseInsensitive) == 0) {
        CardFrontEndSettings settings;
        return StationFrontEndSettings(value, settings, error) ? QString() : error;
    }
    if (key.compare(QLatin1String(ReservationLimitKey), Qt::CaseInsensitive) == 0) {
        int minutes = 0;
        if (!TextToInteger(value, minutes, error))
            return error;
        return minutes > 0 ? QString() : QStringLiteral("保留分钟数必须大于0");
    }
    if (key.compare(QLatin1String(contract::ReturnDaysKey), Qt::CaseInsensitive) == 0) {
        int days = 0;
        if (!TextToInteger(value, days, error))
            return error;
        return days >= 0 ? QString() : QStringLiteral("退货期限天数不能小于0");
    }
    if (key.compare(QLatin1String(contract::ReturnCouponsAsCashKey), Qt::CaseInsensitive) == 0)
        return value == QLatin1String("0") || value == QLatin1String("1")
                   ? QString()
                   : QStringLiteral("退货时券类兑现只能是0或1");
    // Every rule whose key matches is applied in turn; a rule with exactKey matches only the exact
    // spelling. The value is parsed into the type of the record field the rule names, only to
    // learn whether it parses: int fields as integers, double fields as numbers, and other fields
    // as integers only when the rule's form is DecimalFormat. Any other value is accepted as text.
    for (const SysParamRule& rule : SysParamRules()) {
        const Qt::CaseSensitivity cs = rule.exactKey ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (key.compare(QLatin1String(rule.key), cs) != 0)
            continue;
        std::visit(
            [&](auto member) {
                using Field = std::remove_reference_t<decltype(TSysParamRecord().*member)>;
                int n = 0;
                double d = 0;
                if constexpr (std::is_same_v<Field, int>)
                    TextToInteger(value, n, error);
                else if constexpr (std::is_same_v<Field, double>)
                    TextToFloat(value, d, error);
                else if (rule.form == TextForm::DecimalFormat)
                    TextToInteger(value, n, error);
            },
            rule.field);
        // error starts empty, so the first rule whose parse fills it decides the refusal.
        if (!error.isEmpty())
            return error;
    }
    return {};
}

bool ListParams(StoreHost& host, const QString& key, QTextStream& out, QTextStream& err)
{
    DataPacket rows;
    QString error;
    const QString sql =
        key.isEmpty() ? QStringLiteral("SELECT f_Csmc, f_Csz FROM tbSysmsg ORDER BY f_Csmc")
                      : QStringLiteral("SELECT f_Csmc, f_Csz FROM tbSysmsg WHERE lower(f_Csmc) = lower(?) "
                                       "ORDER BY f_Csmc");
    // The key is bound as a parameter and both sides are lowered, so "ABC" finds the row named
    // "abc".
    if (!host.store().query(sql, key.isEmpty() ? QVariantList() : QVariantList{key}, &rows, &error)) {
        err << error << Qt::endl;
        return false;
    }
    // Asking for one key that is not there is a failure, while listing an empty table with no key
    // succeeds and prints nothing.
    if (!key.isEmpty() && rows.rowCount() == 0) {
        err << QStringLiteral("门店没有参数") << key << Qt::endl;
        return false;
    }
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.value(r, 0).toString() << '\t' << rows.value(r, 1).toString() << Qt::endl;
    return true;
}

bool SetParam(StoreHost& host, const QString& key, const QString& value, QTextStream& out, QTextStream& err)
{
    if (const QString refusal = ParamRefusal(key, value); !refusal.isEmpty()) {
        err << key << ": " << refusal << Qt::endl;
        return false;
    }
    Database& db = host.store();
    QString error;
    int changed = 0;
    if (!db.begin(&error)) {
        err << error << Qt::endl;
        return false;
    }
    TransactionGuard guard(db);
    // Short-circuiting sets the order: the insert runs only when the update matched no row, and
    // the commit only when both earlier steps succeeded. An existing row keeps its own spelling of
    // the name because the update changes only f_Csz.
    const bool ok =
        db.execCount(QStringLiteral("UPDATE tbSysmsg SET f_Csz = ? WHERE lower(f_Csmc) = lower(?)"),
                     {value, key}, &changed, &error) &&
        (changed > 0 || db.exec(QStringLiteral("INSERT INTO tbSysmsg (f_Csmc, f_Csz) VALUES (?, ?)"),
                                {key, value}, &error)) &&
        guard.commit(&error);
    if (!ok) {
        err << error << Qt::endl;
        return false;
    }
    out << key << '\t' << value << Qt::endl;
    return true;
}

} // namespace

int RunImport(StoreHost& host, const QString& table, const QString& file, QTextStream& out, QTextStream& err)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        err << QStringLiteral("不能读取") << file << ": " << f.errorString() << Qt::endl;
        return 1;
    }
    // The whole file is read at once and handed over as bytes; on success the number of rows
    // loaded comes back.
    const Result<int> loaded = ImportTable(host.context(), table, f.readAll());
    if (!loaded) {
        err << file << ": " << loaded.error() << Qt::endl;
        return 1;
    }
    out << loaded.value() << " rows loaded into " << table << Qt::endl;
    return 0;
}

int RunExport(StoreHost& host, const QString& table, const QString& file, QTextStream& out, QTextStream& err)
{
    const Result<QString> csv = ExportTable(host.context(), table);
    if (!csv) {
        err << csv.error() << Qt::endl;
        return 1;
    }
    if (file.isEmpty()) {
        out << csv.value();
        out.flush();
        return 0;
    }
    QSaveFile f(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier export in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(csv.value().toUtf8()) < 0 || !f.commit()) {
        err << QStringLiteral("不能写入") << file << ": " << f.errorString() << Qt::endl;
        return 1;
    }
    return 0;
}

int RunParam(StoreHost& host, const QStringList& words, QTextStream& out, QTextStream& err)
{
    // words.value(0) is empty when no word was given, which lists every parameter; any count other
    // than two lists by the first word.
    if (words.size() == 2)
        return SetParam(host, words[0].trimmed(), words[1], out, err) ? 0 : 1;
    return ListParams(host, words.value(0).trimmed(), out, err) ? 0 : 1;
}

} // namespace qiantai::host

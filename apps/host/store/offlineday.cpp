/*
 * Builds the offline section of the day report. ReadOfflineDay collects three lists from the store
 * into an OfflineDay: offline sale counts per cashier, overdrawn stock lines and conflict
 * documents. OfflineDayText lays these out as fixed-width lines, and OfflineDayCsv as extra CSV
 * blocks. Both renderers return an empty string when the OfflineDay holds nothing, so a caller can
 * append their result either way.
 */
#include "offlineday.h"

#include "csv.h"

#include "base/gbk.h"
#include "base/money.h"
#include "base/numbers.h"
#include "base/numbertext.h"

#include <QStringList>

namespace qiantai::host {

bool ReadOfflineDay(Database& store, const QString& day, const QString& cashier, OfflineDay* offline,
                    QString* error)
{
    *offline = OfflineDay();
    // f_Lxsj begins with its day, so day + '%' under LIKE selects every record of that day.
    const QString sold = day + QLatin1Char('%');
    DataPacket rows;
    // An empty cashier makes the first term true and so selects every cashier; grouping yields one
    // count per cashier, in code order.
    if (!store.query(QStringLiteral("SELECT f_Syybm, COUNT(*) FROM tbHostOfflineSale WHERE f_Lxsj LIKE ? AND "
                                    "(? = '' OR f_Syybm = ?) GROUP BY f_Syybm ORDER BY f_Syybm"),
                     {sold, cashier, cashier}, &rows, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r)
        offline->salesByCashier.insert(rows.value(r, 0).toString(), rows.value(r, 1).toInt());
    // An overdrawn product belongs to the cashier of its offline sale.
    if (!store.query(QStringLiteral("SELECT o.f_Djh, o.f_Gzbm, o.f_Spbm, o.f_Sl FROM tbHostOverdrawn o "
                                    "LEFT JOIN tbHostOfflineSale s ON s.f_Djh = o.f_Djh WHERE o.f_Rq = ? AND "
                                    "(? = '' OR s.f_Syybm = ?) ORDER BY o.f_Djh, o.f_Spbm"),
                     {day, cashier, cashier}, &rows, error))
        return false;
    // With a cashier given, an overdrawn row whose document has no offline sale row fails the
    // filter, because the joined cashier is null. With no cashier given, the LEFT JOIN keeps such
    // rows.
    for (int r = 0; r < rows.rowCount(); ++r)
        offline->overdrawn.append({rows.value(r, 0).toString(), rows.value(r, 1).toString(),
                                   rows.value(r, 2).toString(), rows.value(r, 3).toDouble()});
    // Conflicts are matched by the same day prefix as sales and listed in time order.
    if (!store.query(QStringLiteral("SELECT f_Djh, f_Zd, f_Syybm, f_Xx FROM tbHostOfflineConflict WHERE "
                                    "f_Lxsj LIKE ? AND (? = '' OR f_Syybm = ?) ORDER BY f_Lxsj, f_Djh"),
                     {sold, cashier, cashier}, &rows, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r)
        offline->conflicts.append({rows.value(r, 0).toString(), rows.value(r, 1).toString(),
                                   rows.value(r, 2).toString(), rows.value(r, 3).toString()});
    return true;
}

namespace {

QString QuantityText(double quantity)
{
    // 'g' with 12 significant digits drops trailing zeros, so 3 prints as "3" and 2.5 as "2.5".
    return QString::number(RoundMoney(quantity), 'g', 12);
}

// `text` in lines of at most `width` columns, each after `indent`.
QStringList Wrapped(const QString& text, int width, const QString& indent)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        // The test measures the indent, the line so far and the next character together, so a line
        // is flushed just before the character that would overflow it. Widths come from GbkWidth,
        // not from character counts.
        if (GbkWidth(indent + line + c) > width) {
            lines.append(indent + line);
            line.clear();
        }
        line += c;
    }
    // Text that ends mid-line keeps its remainder, and empty text still yields one line holding
    // only the indent.
    if (!line.isEmpty() || lines.isEmpty())
        lines.append(indent + line);
    return lines;
}

} // namespace

QString OfflineDayText(const OfflineDay& offline, const QMap<QString, QString>& names, int width)
{
    // With nothing to show the result is empty, so the whole section is left out.
    if (offline.empty())
        return {};
    QString out;
    const auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    // The value ends in the last column.
    const auto figure = [&](const QString& label, const QString& value) {
        // The value is padded to the columns the label leaves free.
        line(label + PadText(value, width - GbkWidth(label), 0));
    };
    const QString none = QStringLiteral("  无");

    line(QStringLiteral("离线销售"));
    // Inside a shown section, an empty part is printed with "无" rather than skipped; the CSV
    // instead skips it.
    if (offline.salesByCashier.isEmpty())
        line(none);
    for (auto it = offline.salesByCashier.cbegin(); it != offline.salesByCashier.cend(); ++it) {
        // A cashier missing from names is shown by code alone.
        const QString name = names.value(it.key());
        figure(name.isEmpty() ? it.key() : it.key() + QLatin1Char(' ') + name,
               QString::number(it.value()) + QStringLiteral("笔"));
    }
    line(QStringLiteral("透支库存"));
    if (offline.overdrawn.isEmpty())
        line(none);
    for (const OfflineDay::Overdrawn& o : offline.overdrawn) {
        line(QStringLiteral("  单据") + o.document);
        figure(QStringLiteral("  柜组") + o.group + QStringLiteral(" 商品") + o.product,
               QuantityText(o.quantity));
    }
    line(QStringLiteral("离线冲突单据"));
    if (offline.conflicts.isEmpty())
        line(none);
    for (const OfflineDay::Conflict& k : offline.conflicts) {
        line(QStringLiteral("  单据") + k.document);
        line(QStringLiteral("  收银台") + k.till + QStringLiteral(" 收银员") + k.cashier);
        // The reason is the only free text, so it is wrapped to width under a two-space indent.
        for (const QString& l : Wrapped(k.reason, width, QStringLiteral("  ")))
            line(l);
    }
    // The section closes with a rule of '=' exactly width columns wide.
    line(QString(width, QLatin1Char('=')));
    return out;
}

QString OfflineDayCsv(const OfflineDay& offline)
{
    if (offline.empty())
        return {};
    QString out;
    // Each list is written only when it has entries, preceded by a blank line and its own header.
    if (!offline.salesByCashier.isEmpty()) {
        out += QStringLiteral("\r\n") + CsvLine({QStringLiteral("离线销售收银员"), QStringLiteral("笔数")});
        for (auto it = offline.salesByCashier.cbegin(); it != offline.salesByCashier.cend(); ++it)
            out += CsvLine({it.key(), QString::number(it.value())});
    }
    if (!offline.overdrawn.isEmpty()) {
        out += QStringLiteral("\r\n") + CsvLine({QStringLiteral("透支单据号"), QStringLiteral("柜组"),
                                                 QStringLiteral("商品编码"), QStringLiteral("透支数量")});
        for (const OfflineDay::Overdrawn& o : offline.overdrawn)
            out += CsvLine({o.document, o.group, o.product, QuantityText(o.quantity)});
    }
    if (!offline.conflicts.isEmpty()) {
        out += QStringLiteral("\r\n") + CsvLine({QStringLiteral("冲突单据号"), QStringLiteral("收银台"),
                                                 QStringLiteral("收银员编码"), QStringLiteral("原因")});
        for (const OfflineDay::Conflict& k : offline.conflicts)
            out += CsvLine({k.document, k.till, k.cashier, k.reason});
    }
    return out;
}

} // namespace qiantai::host

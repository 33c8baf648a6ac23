/*
 * Provides the store host's product queries: product lookup, per-line stock checks and a sale's
 * rebate. Both stock checks first ask ProductStockKept about the product, reading f_Yxjj and the
 * kckz parameter through StockControlSql in one query. CheckGroupStock then sums the counter-group
 * stock in the store database, and CheckCentreStock sums warehouse stock in the centre database.
 * Each compares the line quantity plus the document's other lines against that sum, allowing 1e-6,
 * and writes a refusal text on a shortfall. Every function reports failure by returning false with
 * `message` set.
 */
#include "catalogue.h"

#include "base/money.h"
#include "base/stockcontrol.h"

namespace qiantai::host {
namespace {

QString Qty(double v)
{
    // Uses 12 significant digits, so 2.5 prints as "2.5" and float noise such as
    // 0.30000000000000004 prints as "0.3".
    return QString::number(v, 'g', 12);
}

// Whether the store's stock rule keeps the product's stock from going below
// zero; refuses an unknown product.
bool ProductStockKept(HostContext& ctx, const QString& product, bool* stockKept, QString* message)
{
    DataPacket p;
    // Column 0 is f_Yxjj and column 1 is the kckz value from the subquery, which is NULL when no
    // parameter row matches.
    if (!ctx.store->query(QStringLiteral("SELECT f_Yxjj, ") + StockControlSql() +
                              QStringLiteral(" FROM tbSpda WHERE f_Spbm = ?"),
                          {product}, &p, message))
        return false;
    if (p.rowCount() == 0) {
        *message = QStringLiteral("商品") + product + QStringLiteral("不存在");
        return false;
    }
    *stockKept = StockKeptAboveZero(p.value(0, 1), p.value(0, 0).toInt() == 1);
    return true;
}

} // namespace

const QString& StockControlSql()
{
    // The row the sales screen reads: the first by key of those that match
    // without regard to case.
    static const QString sql = QStringLiteral("(SELECT f_Csz FROM tbSysmsg WHERE lower(f_Csmc) = '%1' "
                                              "ORDER BY f_Csmc LIMIT 1)")
                                   .arg(QLatin1String(StockControlKey));
    return sql;
}

bool StockKeptAboveZero(const QVariant& kckz, bool soldThenPurchased)
{
    // A NULL kckz is passed as nullopt rather than an empty string, so a missing parameter row
    // stays distinct from an empty value.
    return !soldThenPurchased &&
           !StockCheckOff(kckz.isNull() ? std::nullopt : std::optional<QString>(kckz.toString()));
}

QString GroupStockRefusal(const QString& product, const QString& group, double stock, double otherLines,
                          double quantity)
{
    return QStringLiteral("商品") + product + QStringLiteral("库存不足：柜组") + group +
           QStringLiteral("库存") + Qty(stock) + QStringLiteral("，本单其他行已录") + Qty(otherLines) +
           QStringLiteral("，本行需要") + Qty(quantity);
}

bool RequireColumns(const DataPacket& p, const QStringList& columns, const QString& what, QString* message)
{
    // Names every missing column, not only the first, for example "销售明细缺少列：f_Spbm,f_Ssje".
    QStringList missing;
    for (const QString& c : columns)
        if (!p.hasColumn(c))
            missing.append(c);
    if (missing.isEmpty())
        return true;
    *message = what + QStringLiteral("缺少列：") + missing.join(QLatin1Char(','));
    return false;
}

bool LookupProducts(HostContext& ctx, const QString& code, DataPacket* out, QString* message)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) {
        *message = QStringLiteral("请输入商品编码、货号或条码");
        return false;
    }
    // The trimmed code is bound three times, once each for code, item number and bar code. Every
    // column except f_Spbm is aliased to the lowercase name the sales screen reads.
    static const QString sql =
        QStringLiteral("SELECT f_Spbm, f_Sphh AS f_sphh, f_Spmc AS f_spmc, f_Sptm AS f_sptm, f_Spcd AS "
                       "f_spcd, f_Ggxh AS f_ggxh, "
                       "f_Jldw AS f_jldw, f_Dwbl AS f_dwbl, f_Zhjj AS f_zhjj, f_Xsdj AS f_xsdj, f_Zdsj AS "
                       "f_zdsj, f_Xskz AS f_xskz, "
                       "f_Xxsl AS f_xxsl, f_Yxjj AS f_yxjj, f_Flsp AS f_flsp, f_Xlhgl AS f_xlhgl FROM tbSpda "
                       "WHERE f_Spbm = ? OR f_Sphh = ? OR f_Sptm = ? ORDER BY f_Spbm");
    if (!ctx.store->query(sql, {c, c, c}, out, message))
        return false;
    if (out->rowCount() == 0) {
        *message = QStringLiteral("商品") + c + QStringLiteral("不存在（编码、货号、条码均未找到）");
        return false;
    }
    return true;
}

bool CheckGroupStock(HostContext& ctx, const QString& product, const QString& group, double quantity,
                     double otherLines, QString* message)
{
    bool kept = false;
    if (!ProductStockKept(ctx, product, &kept, message))
        return false;
    // A return, where quantity <= 0, or a product outside the rule passes without any stock query.
    if (!kept || quantity <= 0)
        return true; // returns add stock
    QVariant v;
    bool found = false;
    // The prefix match counts every group whose code starts with `group`: "01" sums "01", "0101"
    // and "0102". The cast gives the bound group a text type for length().
    if (!ctx.store->scalar(QStringLiteral("SELECT COALESCE(SUM(f_Kcsl), 0) FROM tbGzkc WHERE f_Spbm = ? AND "
                                          "substr(f_Gzbm, 1, length(CAST(? AS VARCHAR(20)))) = ?"),
                           {product, group, group}, &v, &found, message))
        return false;
    const double stock = v.toDouble();
    // Example: with stock 5 and 3 already on other lines, a quantity of 2 passes (5 ≤ 5) and a
    // quantity of 3 is refused. The 1e-6 allowance absorbs floating-point error.
    if (quantity + otherLines <= stock + 1e-6)
        return true;
    *message = GroupStockRefusal(product, group, stock, otherLines, quantity);
    return false;
}

bool CheckCentreStock(HostContext& ctx, const QString& product, const QString& centre,
                      const QString& warehouse, double quantity, double otherLines, QString* message)
{
    // The check is refused unless a centre database is open and its code equals the requested
    // centre. This is tested before the product is looked up.
    if (!ctx.centre || ctx.centreCode() != centre) {
        *message = QStringLiteral("配送中心") + centre + QStringLiteral("未配置，不能检查配送库存");
        return false;
    }
    bool kept = false;
    if (!ProductStockKept(ctx, product, &kept, message))
        return false;
    // Here ProductStockKept only refuses an unknown product: any positive quantity is checked
    // against centre stock whatever `kept` says.
    if (quantity <= 0)
        return true;
    QVariant v;
    bool found = false;
    // An empty or blank warehouse sums stock over all warehouses. Otherwise the trimmed code is
    // bound as the second parameter.
    const QString where = warehouse.trimmed().isEmpty() ? QStringLiteral("f_Spbm = ?")
                                                        : QStringLiteral("f_Spbm = ? AND f_Ckbm = ?");
    QVariantList binds{product};
    if (!warehouse.trimmed().isEmpty())
        binds.append(warehouse.trimmed());
    if (!ctx.centre->scalar(QStringLiteral("SELECT COALESCE(SUM(f_Kcsl), 0) FROM tbCkkc WHERE ") + where,
                            binds, &v, &found, message))
        return false;
    const double stock = v.toDouble();
    if (quantity + otherLines <= stock + 1e-6)
        return true;
    *message = QStringLiteral("商品") + product + QStringLiteral("配送库存不足：仓库") +
               (warehouse.trimmed().isEmpty() ? QStringLiteral("（全部）") : warehouse.trimmed()) +
               QStringLiteral("库存") + Qty(stock) + QStringLiteral("，本单其他行已录") + Qty(otherLines) +
               QStringLiteral("，本行需要") + Qty(quantity);
    return false;
}

bool CalculateLinesRebate(HostContext& ctx, const DataPacket& lines, double* rebate, QString* message)
{
    if (!RequireColumns(lines, {QStringLiteral("f_Spbm"), QStringLiteral("f_Ssje")},
                        QStringLiteral("销售明细"), message))
        return false;
    // Without an f_Flsp column every line is queried. The query itself requires f_Flsp = 1, so
    // products that give no rebate are simply not found and add nothing.
    const bool flagged = lines.hasColumn(QStringLiteral("f_Flsp"));
    double sum = 0;
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (flagged && lines.value(r, QStringLiteral("f_Flsp")).toInt() != 1)
            continue;
        QVariant v;
        bool found = false;
        const QString product = lines.value(r, QStringLiteral("f_Spbm")).toString();
        if (!ctx.store->scalar(QStringLiteral("SELECT f_Flbl FROM tbSpda WHERE f_Spbm = ? AND f_Flsp = 1"),
                               {product}, &v, &found, message))
            return false;
        if (found)
            sum += RoundMoney(lines.value(r, QStringLiteral("f_Ssje")).toDouble() * v.toDouble() / 100.0);
    }
    *rebate = RoundMoney(sum);
    return true;
}

} // namespace qiantai::host

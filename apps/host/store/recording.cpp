/*
 * Records a till's sale or pre-sale document in the store database. It first checks the packets:
 * number format, lines, and the payment bundle with its payment rows and amounts. From them it
 * derives a Prepared record of totals, table names and a SHA-256 content digest. Inside one store
 * transaction it claims the number in tbHostDjhLog, then writes header, lines, serials, stock,
 * payments, card rows, customer accounts, reservations, collected marks and any installation
 * document. The digest lets a repeated submission of the same content answer as a retry instead of
 * a refusal. A central delivery also writes a delivery order at the centre, committed just before
 * the store commit and left pending until confirmed. SettleCentreOrders resolves pending orders
 * later from the number log, and RecordSaleDocument repeats a whole attempt on a new connection
 * when a connection breaks.
 */
#include "recording.h"

#include "catalogue.h"
#include "docnumbers.h"
#include "qiantai/hostcontract.h"
#include "serials.h"

#include "base/logcategories.h"
#include "base/money.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace qiantai::host {
namespace {

// Payment type codes from paytype, used to classify rows in ReadPaymentRows and in OwedAmountSql;
// ChangeRow is the code of the change row.
constexpr int ChangeRow = paytype::Change;
constexpr int CashType = paytype::Cash;
constexpr int MemberCardType = paytype::MemberCard;
constexpr int CustomerAccountType = paytype::CustomerAccount;
// f_Zt of a centre delivery order whose store document is not committed yet.
constexpr int PendingOrder = -1;

// Every kind except StorePickup is handled as a pre-sale: 12-digit number, YXS number kind, the
// Yxs monthly tables, and doc.amount as the amount this document must take.
bool IsPreSale(SaleKind k)
{
    return k != SaleKind::StorePickup;
}

// Message formatting only: the value is rounded with RoundMoney and printed with exactly two
// decimals.
QString Money(double v)
{
    return QString::number(RoundMoney(v), 'f', 2);
}

// A number read from a packet: refused unless it is a finite number.
bool ReadNumber(const QVariant& v, double* out)
{
    // A missing or null value counts as not a number, so a required column holding null is
    // refused; callers check optional columns for null before calling.
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok && std::isfinite(*out);
}

// Builds the refusal text from a location such as a line label and an optional column name; an
// empty column gives the location alone.
QString NotANumber(const QString& where, const QString& column)
{
    return where + (column.isEmpty() ? QString() : QStringLiteral("的") + column) +
           QStringLiteral("不是有效的数字");
}

// A missing or null value gives an empty list and succeeds. A string list is taken as it is, and a
// variant list has each element converted to text and trimmed. Any other type returns false, and
// ReadBundle refuses.
bool ReadTextList(const QVariant& v, QStringList* out)
{
    if (!v.isValid() || v.isNull()) {
        out->clear();
        return true;
    }
    if (v.metaType().id() == QMetaType::QStringList) {
        *out = v.toStringList();
        return true;
    }
    if (v.metaType().id() == QMetaType::QVariantList) {
        out->clear();
        for (const QVariant& e : v.toList())
            out->append(e.toString().trimmed());
        return true;
    }
    return false;
}

// The document as it will be stored, derived from the packets.
struct Prepared {
    // Accounting month from ctx.accountingMonth, used for every monthly table name and for the
    // reservation rows in tbXsxlqK.
    QString month;
    // Set in RecordOnce from "tb", the month and a suffix that depends on whether the kind is a
    // pre-sale.
    QString header, lines, payments; // table names
    QList<PaymentRow> entries;       // every payment row as sent, in order
    // paid sums the payment rows before the change row and change is the change row's amount.
    // collection is the collection row's amount, zero or negative. total sums the line amounts,
    // and own = paid - change + collection. cash starts as the cash paid and becomes the cash kept
    // in CheckPaidAmounts.
    double paid = 0, change = 0, collection = 0, own = 0, total = 0, cash = 0, memberCard = 0;
    bool hasCollectionRow = false;
    // 0 or 1; a 1 stores CollectionMarker in the header remark, so a later document can collect
    // this one.
    int suspended = 0;
    QStringList collectedSales, collectedPreSales;
    DataPacket cards;
    QMap<QString, double> customerAccounts;
    // Parallel lists with one entry per line in line order, filled by CheckProducts and read by
    // row index in StoreLines.
    QList<bool> soldThenPurchased;
    QList<bool> stockKept;     // per line: the stock rule keeps it above zero
    QList<bool> serialTracked; // per line: one serial per unit
    QList<SoldSerial> serials;
    // Filled by CalculateLinesRebate and stored in the header's f_Flje.
    double rebate = 0;
    QString digest; // of the document's content: a retry is the same document
};

// Sets the message and returns false, so a check can end with `return Refuse(...)`.
bool Refuse(QString* message, const QString& text)
{
    *message = text;
    return false;
}

// What can be checked before the store is touched.
bool CheckNumber(HostContext& ctx, const SaleDocument& doc, QString* message)
{
    // The patterns are static, so they are built once. A sale number is exactly 10 digits. A
    // pre-sale number is 12 digits whose fifth and sixth form 01 to 12, so "123412000001" passes
    // and "123413000001" fails.
    static const QRegularExpression sale(QStringLiteral("^\\d{10}$"));
    static const QRegularExpression preSale(QStringLiteral("^\\d{4}(0[1-9]|1[0-2])\\d{6}$"));
    if (IsPreSale(doc.kind) ? !preSale.match(doc.number).hasMatch() : !sale.match(doc.number).hasMatch())
        return Refuse(message, QStringLiteral("单据号") + doc.number +
                                   (IsPreSale(doc.kind) ? QStringLiteral("不是12位的预销售单据号")
                                                        : QStringLiteral("不是10位的销售单据号")));
    // Only pre-sales compare payments with doc.amount, so only they need it finite.
    if (IsPreSale(doc.kind) && !std::isfinite(doc.amount))
        return Refuse(message, NotANumber(QStringLiteral("本单应收金额"), QString()));
    // A central delivery needs a configured centre connection whose code equals the document's
    // centre.
    if (doc.kind == SaleKind::CentralDelivery && (!ctx.centre || ctx.centreCode() != doc.centre))
        return Refuse(message,
                      QStringLiteral("配送中心") + doc.centre + QStringLiteral("未配置，不能统一配送"));
    return true;
}

// The kind code written to tbHostDjhLog.f_Lx and passed to StoreSoldSerials: YXS for pre-sales, XS
// for store pickup.
QString NumberKindCode(SaleKind k)
{
    return IsPreSale(k) ? QStringLiteral("YXS") : QStringLiteral("XS");
}

bool CheckLines(const SaleDocument& doc, Prepared* p, QString* message)
{
    const DataPacket& l = doc.lines;
    // The five columns must exist before any row is read; the other line columns may be absent.
    if (!RequireColumns(l,
                        {QStringLiteral("f_Spbm"), QStringLiteral("f_Xssl"), QStringLiteral("f_Xsje"),
                         QStringLiteral("f_Xxsj"), QStringLiteral("f_Ssje")},
                        QStringLiteral("销售明细"), message))
        return false;
    // A document without lines is refused before anything else is checked.
    if (l.rowCount() == 0)
        return Refuse(message, QStringLiteral("销售明细为空，不能保存单据"));
    // Every column read as a number, required or not.
    static const char* optional[] = {"f_Zdzkzr", "f_Sgzkzr", "f_Sl",  "f_Flsp",
                                     "f_Yxjj",   "f_Zhjj",   "f_Tgj", "f_Dwbl"};
    // Per row: each required number is read, each present optional number is validated, and the
    // amount must equal net plus tax.
    for (int r = 0; r < l.rowCount(); ++r) {
        const QString line = QStringLiteral("销售明细第%1行").arg(r + 1);
        double q = 0, net = 0, tax = 0, amount = 0;
        const struct {
            const char* column;
            double* value;
        } required[] = {{"f_Xssl", &q}, {"f_Xsje", &net}, {"f_Xxsj", &tax}, {"f_Ssje", &amount}};
        for (const auto& c : required)
            if (!ReadNumber(l.value(r, QString::fromLatin1(c.column)), c.value))
                return Refuse(message, NotANumber(line, QString::fromLatin1(c.column)));
        for (const char* c : optional) {
            const QVariant v = l.value(r, QString::fromLatin1(c));
            double ignored = 0;
            if (v.isValid() && !v.isNull() && !ReadNumber(v, &ignored))
                return Refuse(message, NotANumber(line, QString::fromLatin1(c)));
        }
        // Checked within MoneyEquals: net 10.00 and tax 1.30 require an amount of 11.30.
        if (!MoneyEquals(amount, net + tax))
            return Refuse(message, line + QStringLiteral("金额") + Money(amount) +
                                       QStringLiteral("不等于不含税金额") + Money(net) +
                                       QStringLiteral("加税额") + Money(tax));
        // The running total is rounded once after the loop, not per line.
        p->total += amount;
    }
    p->total = RoundMoney(p->total);
    return true;
}

// The products of all lines in one statement, and the rebate.
bool CheckProducts(HostContext& ctx, const SaleDocument& doc, Prepared* p, QString* message)
{
    const DataPacket& l = doc.lines;
    QStringList marks;
    QVariantList codes;
    // One placeholder and one trimmed code per line, duplicates included; the IN list matches each
    // product once.
    for (int r = 0; r < l.rowCount(); ++r) {
        marks.append(QStringLiteral("?"));
        codes.append(l.value(r, QStringLiteral("f_Spbm")).toString().trimmed());
    }
    // A product on a limited offer today may have had a stock shortfall
    // accepted through the offer at item entry: its stock is booked as
    // before, without the check.
    const QString today = ctx.today();
    // The bind order follows the SQL: today twice for the offer window (f_Ksrq <= today and f_Jsrq
    // >= today), then the codes for the IN placeholders.
    QVariantList params{today, today};
    params.append(codes);
    DataPacket known;
    if (!ctx.store->query(
            QStringLiteral("SELECT f_Spbm, f_Yxjj, ") + StockControlSql() +
                QStringLiteral(", (SELECT COUNT(*) FROM tbXsxl WHERE tbXsxl.f_Spbm = tbSpda.f_Spbm "
                               "AND f_Ksrq <= ? AND f_Jsrq >= ?), f_Xlhgl FROM tbSpda WHERE f_Spbm IN (") +
                marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
            params, &known, message))
        return false;
    // Result columns by position: 0 is the code, 1 f_Yxjj, 2 the stock-control value, 3 the number
    // of offers active today, 4 f_Xlhgl.
    QHash<QString, int> soldThenPurchased;
    QHash<QString, bool> onOffer;
    QHash<QString, bool> tracked;
    QVariant kckz;
    for (int r = 0; r < known.rowCount(); ++r) {
        soldThenPurchased.insert(known.value(r, 0).toString(), known.value(r, 1).toInt());
        onOffer.insert(known.value(r, 0).toString(), known.value(r, 3).toInt() > 0);
        tracked.insert(known.value(r, 0).toString(), known.value(r, 4).toInt() == 1);
        // The stock-control value is taken from the last row read and applied to every line.
        kckz = known.value(r, 2);
    }
    for (int r = 0; r < l.rowCount(); ++r) {
        const QString product = codes[r].toString();
        const auto flag = soldThenPurchased.constFind(product);
        // A code that the query did not return is refused, naming the line number.
        if (flag == soldThenPurchased.constEnd())
            return Refuse(message, QStringLiteral("销售明细第%1行的商品").arg(r + 1) + product +
                                       QStringLiteral("不存在"));
        // f_Yxjj equal to 1 marks a line as sold-then-purchased; StoreLines takes no stock out for
        // such a line.
        p->soldThenPurchased.append(flag.value() == 1);
        // Stock is checked against zero only when StockKeptAboveZero says so and the product has
        // no offer today.
        p->stockKept.append(StockKeptAboveZero(kckz, flag.value() == 1) && !onOffer.value(product));
        p->serialTracked.append(tracked.value(product));
    }
    // Compares serials read by ReadBundle with the per-line tracking flags, so CheckProducts must
    // run after CheckPayments; the rebate is calculated only after the serial counts pass.
    return CheckSerialCounts(l, p->serialTracked, p->serials, message) &&
           CalculateLinesRebate(ctx, l, &p->rebate, message);
}

// The payment bundle's five items; `pay` is its payments packet.
bool ReadBundle(const SaleDocument& doc, Prepared* p, DataPacket* pay, QString* message)
{
    namespace slot = contract::bundle;
    // Two bundle sizes are accepted: with or without the serials item. The message quotes the size
    // without serials.
    if (doc.bundle.size() != slot::Size && doc.bundle.size() != slot::SizeWithSerials)
        return Refuse(
            message,
            QStringLiteral("付款资料不完整：应有%1项，收到%2项").arg(int(slot::Size)).arg(doc.bundle.size()));
    // QList::value gives an empty QVariant when the bundle has no serials slot, and
    // ReadSoldSerials receives that.
    if (!ReadSoldSerials(doc.bundle.value(slot::Serials), doc.lines, &p->serials, message))
        return false;
    bool ok = false;
    *pay = packetFromVariant(doc.bundle[slot::Payments], &ok);
    if (!ok)
        return Refuse(message, QStringLiteral("付款资料的第1项不是付款明细"));
    p->cards = packetFromVariant(doc.bundle[slot::Cards], &ok);
    if (!ok)
        return Refuse(message, QStringLiteral("付款资料的第2项不是信用卡明细"));
    // The suspend flag must convert to an int and be exactly 0 or 1.
    p->suspended = doc.bundle[slot::SuspendFlag].toInt(&ok);
    if (!ok || (p->suspended != 0 && p->suspended != 1))
        return Refuse(message, QStringLiteral("挂账标志不正确"));
    if (!ReadTextList(doc.bundle[slot::CollectedSales], &p->collectedSales) ||
        !ReadTextList(doc.bundle[slot::CollectedPreSales], &p->collectedPreSales))
        return Refuse(message, QStringLiteral("统收单据号列表不正确"));
    // The payments packet needs only type and amount; the card and account columns are optional.
    return RequireColumns(*pay, {QStringLiteral("f_Zffs"), QStringLiteral("f_Zfje")},
                          QStringLiteral("付款明细"), message);
}

// Every payment row in order: the payments, one change row and, after it,
// at most the unified-collection row.
bool ReadPaymentRows(const DataPacket& pay, Prepared* p, QString* message)
{
    // Counts change rows, so that both a missing one and a repeated one are refused after the
    // loop.
    int changeRows = 0;
    for (int r = 0; r < pay.rowCount(); ++r) {
        PaymentRow e;
        double amount = 0, type = 0, cardType = 0;
        const QString row = QStringLiteral("付款明细第%1行").arg(r + 1);
        // The type must be a whole number no larger than 1000 in magnitude, so 1.5 is refused and
        // int(type) stays in range.
        if (!ReadNumber(pay.value(r, QStringLiteral("f_Zffs")), &type) || type != std::trunc(type) ||
            std::fabs(type) > 1000)
            return Refuse(message, row + QStringLiteral("的付款方式不正确"));
        if (!ReadNumber(pay.value(r, QStringLiteral("f_Zfje")), &amount))
            return Refuse(message, NotANumber(row, QStringLiteral("f_Zfje")));
        const QVariant cardTypeValue = pay.value(r, QStringLiteral("f_Hyklx"));
        // The card type is optional; when present it must be numeric and at most 1000 in
        // magnitude.
        if (cardTypeValue.isValid() && !cardTypeValue.isNull() &&
            (!ReadNumber(cardTypeValue, &cardType) || std::fabs(cardType) > 1000))
            return Refuse(message, NotANumber(row, QStringLiteral("f_Hyklx")));
        e.type = int(type);
        e.amount = amount;
        e.card = pay.value(r, QStringLiteral("f_Hykh")).toString().trimmed();
        e.account = pay.value(r, QStringLiteral("f_Hyzh")).toString().trimmed();
        e.cardType = int(cardType);
        // Every row, change and collection rows included, is kept in sent order; StorePayments
        // writes them with their index as f_Xh.
        p->entries.append(e);
        // A change row sets change and skips the payment checks; a second one is still counted and
        // refused after the loop.
        if (e.type == ChangeRow) {
            ++changeRows;
            p->change = amount;
            continue;
        }
        // After the change row only one cash row of zero or negative amount may follow: the
        // collection row. Its negative amount takes back what the collected documents owe.
        if (changeRows > 0) { // after the change row: the collection row only
            if (e.type != CashType || amount > MoneyEpsilon || p->hasCollectionRow)
                return Refuse(message, QStringLiteral("付款明细第%1行在找零行之后，但不是统收行").arg(r + 1));
            p->hasCollectionRow = true;
            p->collection = amount;
            continue;
        }
        static const QList<int> known = {paytype::Cash,       paytype::Coupon,     paytype::Transfer,
                                         paytype::BankCard,   paytype::MemberCard, paytype::CustomerAccount,
                                         paytype::Certificate};
        // Only the seven listed types may appear before the change row.
        if (!known.contains(e.type))
            return Refuse(message, QStringLiteral("付款明细第%1行的付款方式%2不存在").arg(r + 1).arg(e.type));
        // Negative payments are refused, with tolerance MoneyEpsilon.
        if (amount < -MoneyEpsilon)
            return Refuse(message, QStringLiteral("付款明细第%1行的金额不能为负数").arg(r + 1));
        p->paid += amount;
        if (e.type == CashType)
            p->cash += amount;
        if (e.type == MemberCardType)
            p->memberCard += amount;
        if (e.type == CustomerAccountType) {
            if (e.card.isEmpty())
                return Refuse(message, QStringLiteral("客户消费没有客户编码"));
            // Amounts are summed per customer code, so two rows for one customer are booked as one
            // charge.
            p->customerAccounts[e.card] += amount;
        }
    }
    // Exactly one change row is required, even when the change is zero.
    if (changeRows != 1)
        return Refuse(message,
                      QStringLiteral("付款明细应有一行找零（付款方式-1），收到%1行").arg(changeRows));
    return true;
}

// What was paid against the change, the cash, the collection and the
// amount this document must take.
bool CheckPaidAmounts(const SaleDocument& doc, Prepared* p, QString* message)
{
    // A negative change means underpayment: a change of -5 is refused as 5.00 short.
    if (p->change < -MoneyEpsilon)
        return Refuse(message, QStringLiteral("付款金额不足：还差") + Money(-p->change));
    // Change comes out of cash only: cash 50 and change 60 is refused.
    if (p->change > p->cash + MoneyEpsilon)
        return Refuse(message, QStringLiteral("找零") + Money(p->change) + QStringLiteral("大于现金付款") +
                                   Money(p->cash));
    const bool collected = !p->collectedSales.isEmpty() || !p->collectedPreSales.isEmpty();
    // Collected numbers and a collection row must come together or not at all.
    if (collected != p->hasCollectionRow)
        return Refuse(message, collected ? QStringLiteral("有统收单据但付款明细没有统收行")
                                         : QStringLiteral("付款明细有统收行但没有统收单据"));
    if (collected && p->suspended)
        return Refuse(message, QStringLiteral("挂账的单据不能统收其他单据"));
    // Example: a 50.00 sale that also collects 30.00 owed; paid 80, change 0, collection -30 gives
    // own = 50.
    p->own = RoundMoney(p->paid - p->change + p->collection);

    // own must lie within 0.1 below the total, tolerance included: with total 99.97, 99.90 passes,
    // while 99.80 and 100.00 fail.
    if (doc.kind == SaleKind::StorePickup) {
        // The document total may be rounded down to 0.1 at checkout.
        if (p->own > p->total + MoneyEpsilon || p->own < p->total - 0.1 - MoneyEpsilon)
            return Refuse(message, QStringLiteral("付款金额") + Money(p->own) + QStringLiteral("与销售金额") +
                                       Money(p->total) + QStringLiteral("不符"));
    } else {
        // For a pre-sale, own must equal doc.amount, and doc.amount must lie between 0 and the
        // line total.
        if (!MoneyEquals(p->own, doc.amount))
            return Refuse(message, QStringLiteral("付款金额") + Money(p->own) +
                                       QStringLiteral("与本单应收金额") + Money(doc.amount) +
                                       QStringLiteral("不符"));
        if (doc.amount > p->total + MoneyEpsilon || doc.amount < -MoneyEpsilon)
            return Refuse(message, QStringLiteral("定金") + Money(doc.amount) +
                                       QStringLiteral("不能大于销售金额") + Money(p->total));
    }
    // cash becomes the cash kept, stored as f_Xjje: cash 100, change 20 and collection -30 give
    // 50.
    p->cash = RoundMoney(p->cash - p->change + p->collection);
    return true;
}

bool CheckPayments(const SaleDocument& doc, Prepared* p, QString* message)
{
    DataPacket pay;
    // The order matters: ReadBundle fills serials, the collected lists and suspended;
    // ReadPaymentRows fills the sums that CheckPaidAmounts compares.
    return ReadBundle(doc, p, &pay, message) && ReadPaymentRows(pay, p, message) &&
           CheckPaidAmounts(doc, p, message);
}

// Collected documents must still carry the marker; each becomes collected
// by this document. Refuses when one is already collected or unknown, and
// when the collection row is not what the documents still owe.
bool CheckCollected(HostContext& ctx, const Prepared& p, QString* message)
{
    // Looks in the current month's tables only, so collected numbers are found only when stored
    // there.
    double sum = 0;
    auto read = [&](const QString& header, const QString& payments, const QString& number) {
        DataPacket d;
        if (!ctx.store->query(OwedAmountSql(header, payments), {number}, &d, message))
            return false;
        // The remark must still carry CollectionMarker, which StoreHeader writes for a suspended
        // document and MarkCollected replaces.
        if (d.rowCount() == 0 || !d.value(0, 1).toString().contains(CollectionMarker()))
            return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("不存在或已经统收过"));
        // The owed amount is column 0 of OwedAmountSql.
        sum += d.value(0, 0).toDouble();
        return true;
    };
    for (const QString& n : p.collectedSales)
        if (!read(MonthlyTableName(p.month, QStringLiteral("Xsmxzb")),
                  MonthlyTableName(p.month, QStringLiteral("Xszffs")), n))
            return false;
    for (const QString& n : p.collectedPreSales)
        if (!read(MonthlyTableName(p.month, QStringLiteral("Yxsmxzb")),
                  MonthlyTableName(p.month, QStringLiteral("Yxszffs")), n))
            return false;
    // A collection row of -30.00 requires the collected documents to owe 30.00 in total.
    if (!MoneyEquals(-p.collection, sum))
        return Refuse(message, QStringLiteral("统收金额") + Money(-p.collection) +
                                   QStringLiteral("与统收单据待收合计") + Money(sum) +
                                   QStringLiteral("不符"));
    return true;
}

// A compare-and-set: the update matches only while the remark is still the one just read. When
// another till has replaced it first, n is 0 and this document is refused.
bool MarkCollected(HostContext& ctx, const QString& table, const QString& number, const QString& by,
                   QString* message)
{
    QVariant v;
    bool found = false;
    if (!ctx.store->scalar(QStringLiteral("SELECT f_Xsbz FROM ") + table + QStringLiteral(" WHERE f_Djh = ?"),
                           {number}, &v, &found, message))
        return false;
    const QString remark = v.toString();
    if (!found || !remark.contains(CollectionMarker()))
        return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("已经被其他收银台统收"));
    QString marked = remark;
    // The marker is replaced by text naming the collecting document, so CheckCollected no longer
    // accepts the document.
    marked.replace(CollectionMarker(), QStringLiteral("统收单据") + by);
    int n = 0;
    if (!ctx.store->execCount(QStringLiteral("UPDATE ") + table +
                                  QStringLiteral(" SET f_Xsbz = ? WHERE f_Djh = ? AND f_Xsbz = ?"),
                              {marked, number, remark}, &n, message))
        return false;
    if (n != 1)
        return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("已经被其他收银台统收"));
    return true;
}

// Null or invalid becomes "\x01", kept apart from an empty string. Doubles use 17 significant
// digits, so every bit counts. Lists are canonicalised element by element, joined by 0x1f and
// bracketed.
QString Canonical(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01");
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant& e : v.toList())
            parts.append(Canonical(e));
        return QStringLiteral("[") + parts.join(QChar(0x1f)) + QStringLiteral("]");
    }
    default:
        return v.toString();
    }
}

} // namespace

// Column names are lowercased, so their case does not change the digest, but the order of columns
// and rows does.
void AddPacketToDigest(QCryptographicHash& h, const DataPacket& p)
{
    QStringList names;
    for (const DataColumn& c : p.columns())
        names.append(c.name.toLower());
    h.addData(names.join(QChar(0x1f)).toUtf8());
    for (int r = 0; r < p.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < p.columnCount(); ++c)
            row.append(Canonical(p.value(r, c)));
        // 0x1e opens each row and 0x1d closes the packet, keeping one packet's rows apart from the
        // next packet's column names.
        h.addData(QByteArrayLiteral("\x1e"));
        h.addData(row.join(QChar(0x1f)).toUtf8());
    }
    h.addData(QByteArrayLiteral("\x1d"));
}

namespace {

// What makes a document the same document: who and where, lines, amounts,
// payments, bank card rows, suspension and collected numbers. Names, the
// operator tag and the customer text are not part of it.
QString Digest(const SaleDocument& doc, const Prepared& p)
{
    // The head joins the identifying fields with 0x1f; the amount uses 17 significant digits, like
    // Canonical.
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QStringList head = {QString::number(int(doc.kind)),
                              doc.number,
                              doc.cashier,
                              doc.salesperson,
                              doc.group,
                              doc.warehouse,
                              doc.centre,
                              doc.cardNo,
                              doc.memberAccount,
                              QString::number(doc.amount, 'g', 17),
                              QString::number(p.suspended),
                              p.collectedSales.join(QLatin1Char(',')),
                              p.collectedPreSales.join(QLatin1Char(','))};
    h.addData(head.join(QChar(0x1f)).toUtf8());
    AddPacketToDigest(h, doc.lines);
    bool ok = false;
    // The first bundle item is hashed as a packet, and ok is not consulted here.
    AddPacketToDigest(h, packetFromVariant(doc.bundle.value(0), &ok));
    AddPacketToDigest(h, p.cards);
    // The units sold, as stored; a document without any keeps the digest it
    // always had.
    for (const SoldSerial& u : p.serials)
        h.addData((QStringLiteral("\x1c%1\x1f").arg(u.line) + u.product + QChar(0x1f) + u.serial).toUtf8());
    // The hex of a SHA-256 result: 64 characters, stored in f_Nrzy at the store and the centre.
    return QString::fromLatin1(h.result().toHex());
}

// Why the number could not be claimed: recorded already (the same document
// is a retry and succeeds), not handed out, or a cashier or counter group
// that does not exist.
bool Unclaimed(HostContext& ctx, const SaleDocument& doc, const Prepared& p, double* points, QString* message)
{
    // Runs after the claim matched no row. One query with left joins on cashier and group gives
    // the log row together with the reason the claim failed.
    DataPacket d;
    if (!ctx.store->query(
            QStringLiteral("SELECT l.f_Lx, l.f_Ny, l.f_Nrzy, z.f_Zt, b.f_Bmbm FROM tbHostDjhLog l "
                           "LEFT JOIN tbZyda z ON z.f_Zybm = ? LEFT JOIN tbBmda b ON b.f_Bmbm = ? "
                           "WHERE l.f_Djh = ?"),
            {doc.cashier, doc.group, doc.number}, &d, message))
        return false;
    // No log row, or a row of the other kind, means the number was not issued for this kind.
    if (d.rowCount() == 0 || d.value(0, 0).toString() != NumberKindCode(doc.kind))
        return Refuse(message, QStringLiteral("单据号") + doc.number + QStringLiteral("不是本店分配的"));
    // A non-empty month means the number is already recorded in that month.
    const QString month = d.value(0, 1).toString();
    if (!month.isEmpty()) {
        const QString header = MonthlyTableName(month, IsPreSale(doc.kind) ? QStringLiteral("Yxsmxzb")
                                                                           : QStringLiteral("Xsmxzb"));
        DataPacket stored;
        if (!ctx.store->query(QStringLiteral("SELECT f_Syybm, f_Jfje FROM ") + header +
                                  QStringLiteral(" WHERE f_Djh = ?"),
                              {doc.number}, &stored, message))
            return false;
        // Recorded by another cashier: refused and named.
        if (stored.rowCount() == 1 && stored.value(0, 0).toString() != doc.cashier)
            return Refuse(message, QStringLiteral("单据号") + doc.number + QStringLiteral("已被收银员") +
                                       stored.value(0, 0).toString() + QStringLiteral("使用"));
        // A missing header, or a different digest, means different content under the same number,
        // refused without changes.
        if (stored.rowCount() != 1 || d.value(0, 2).toString() != p.digest)
            return Refuse(message,
                          QStringLiteral("单据号") + doc.number + QStringLiteral("已经保存在") + month +
                              QStringLiteral("，本次提交与已保存的内容不同（商品、数量、金额或付款），"
                                             "没有作任何修改"));
        *points = stored.value(0, 1).toDouble();
        return true;
    }
    // The cashier is missing from tbZyda, or its f_Zt is not 1.
    if (d.value(0, 3).isNull() || d.value(0, 3).toInt() != 1)
        return Refuse(message, QStringLiteral("收银员") + doc.cashier + QStringLiteral("不存在或已停用"));
    if (d.value(0, 4).isNull())
        return Refuse(message, QStringLiteral("柜组") + doc.group + QStringLiteral("在部门档案中不存在"));
    // Otherwise the number is unrecorded and cashier and group are valid, so another attempt holds
    // the claim.
    return Refuse(message,
                  QStringLiteral("单据号") + doc.number + QStringLiteral("正由其他收银台保存，请稍后重试"));
}

// Takes back a delivery order of the centre: its stock returns and its
// offer reservations are free again.
bool RemoveCentreOrder(Database& c, const QString& number, const QString& month, QString* message)
{
    QVariant warehouse;
    bool found = false;
    if (!c.scalar(QStringLiteral("SELECT f_Ckbm FROM tbPsckd WHERE f_Djh = ?"), {number}, &warehouse, &found,
                  message))
        return false;
    // No order under this number counts as success; SettleCentreOrders and UndoCentreOrder rely on
    // that.
    if (!found)
        return true;
    // Stock goes back only for an order with a warehouse, mirroring RecordCentreOrder, which takes
    // stock only then.
    if (!warehouse.toString().isEmpty()) {
        DataPacket lines;
        if (!c.query(QStringLiteral("SELECT f_Spbm, f_Sl FROM tbPsckmx WHERE f_Djh = ?"), {number}, &lines,
                     message))
            return false;
        for (int r = 0; r < lines.rowCount(); ++r)
            if (!c.exec(
                    QStringLiteral("UPDATE tbCkkc SET f_Kcsl = f_Kcsl + ? WHERE f_Ckbm = ? AND f_Spbm = ?"),
                    {lines.value(r, 1).toDouble(), warehouse.toString(), lines.value(r, 0).toString()},
                    message))
                return false;
    }
    // Lines, then header, then the month's reservations for the number are set back to 0.
    return c.exec(QStringLiteral("DELETE FROM tbPsckmx WHERE f_Djh = ?"), {number}, message) &&
           c.exec(QStringLiteral("DELETE FROM tbPsckd WHERE f_Djh = ?"), {number}, message) &&
           c.exec(QStringLiteral("UPDATE tbXsxlqK SET f_Zt = 0 WHERE f_Ny = ? AND f_Djh = ?"),
                  {month, number}, message);
}

// The centre's delivery order of the document, committed at the centre
// while the store's transaction is still open. An order of this number left
// by an earlier attempt is kept when it is this document and replaced when
// it is not, so that a retry converges on what the store records.
bool RecordCentreOrder(HostContext& ctx, const SaleDocument& doc, const Prepared& p, QString* message)
{
    Database& c = *ctx.centre;
    // A separate centre transaction; the guard handles any early return before commit.
    if (!c.begin(message))
        return false;
    TransactionGuard guard(c);
    QVariant v;
    bool found = false;
    if (!c.scalar(QStringLiteral("SELECT f_Nrzy FROM tbPsckd WHERE f_Djh = ?"), {doc.number}, &v, &found,
                  message))
        return false;
    // An order with this digest is already this document, so nothing changes.
    if (found && v.toString() == p.digest)
        return guard.commit(message);
    // An order with other content is removed first, its stock returned and its reservations freed.
    if (found && !RemoveCentreOrder(c, doc.number, p.month, message))
        return false;
    if (!doc.warehouse.isEmpty()) {
        if (!c.scalar(QStringLiteral("SELECT 1 FROM tbCkda WHERE f_Ckbm = ?"), {doc.warehouse}, &v, &found,
                      message))
            return false;
        if (!found)
            return Refuse(message, QStringLiteral("配送中心仓库") + doc.warehouse + QStringLiteral("不存在"));
    }
    // The store code is read from the store's tbSysmsg entry dybm and written into the centre
    // order.
    if (!ctx.store->scalar(QStringLiteral("SELECT f_Csz FROM tbSysmsg WHERE f_Csmc = 'dybm'"), {}, &v, &found,
                           message))
        return false;
    const QString store = v.toString().trimmed();
    // The order is stored with PendingOrder and the digest, so SettleCentreOrders can match it
    // against the store's number log.
    if (!c.exec(QStringLiteral("INSERT INTO tbPsckd (f_Djh, f_Dybm, f_Ckbm, f_Zdrq, f_Nrzy, f_Zt) VALUES (?, "
                               "?, ?, ?, ?, ?)"),
                {doc.number, store, doc.warehouse, ctx.today(), p.digest, PendingOrder}, message))
        return false;
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        const QString product = doc.lines.value(r, QStringLiteral("f_Spbm")).toString().trimmed();
        const double q = doc.lines.value(r, QStringLiteral("f_Xssl")).toDouble();
        if (!c.exec(QStringLiteral("INSERT INTO tbPsckmx (f_Djh, f_Dnxh, f_Spbm, f_Sl) VALUES (?, ?, ?, ?)"),
                    {doc.number, r, product, q}, message))
            return false;
        // The upsert lowers the centre warehouse's stock, creating a negative row when the product
        // had none.
        if (!doc.warehouse.isEmpty() &&
            !c.exec(QStringLiteral("INSERT INTO tbCkkc (f_Ckbm, f_Spbm, f_Kcsl) VALUES (?, ?, ?) ON CONFLICT "
                                   "(f_Ckbm, f_Spbm) DO UPDATE SET f_Kcsl = tbCkkc.f_Kcsl + excluded.f_Kcsl"),
                    {doc.warehouse, product, -q}, message))
            return false;
    }
    // The document's reservations become sold at the centre, together with the order.
    if (!c.exec(QStringLiteral("UPDATE tbXsxlqK SET f_Zt = 1 WHERE f_Ny = ? AND f_Djh = ?"),
                {p.month, doc.number}, message))
        return false;
    // The commit happens while the store transaction is still open; when the store then fails to
    // commit, UndoCentreOrder takes it back.
    return guard.commit(message);
}

// After the store did not commit: the centre's order of this attempt goes.
void UndoCentreOrder(HostContext& ctx, const SaleDocument& doc, const Prepared& p)
{
    Database& c = *ctx.centre;
    QString ignored;
    // Errors are ignored: an order left behind is replaced or kept by a later attempt, or resolved
    // by SettleCentreOrders.
    if (!c.begin(&ignored))
        return; // a retry converges
    TransactionGuard guard(c);
    QVariant v;
    bool found = false;
    // Only an order with this attempt's digest is removed, so another content's order stays.
    if (c.scalar(QStringLiteral("SELECT f_Nrzy FROM tbPsckd WHERE f_Djh = ?"), {doc.number}, &v, &found,
                 &ignored) &&
        found && v.toString() == p.digest && RemoveCentreOrder(c, doc.number, p.month, &ignored))
        guard.commit(&ignored);
}

bool AccountRefusal(HostContext& ctx, const QString& month, const QString& customer, double amount,
                    QString* message)
{
    DataPacket acc;
    // Available balance is opening plus received minus spent, the same expression the booking
    // checks. The left join shows an existing customer without a month row as 0 available.
    const QString sql = QStringLiteral("SELECT COALESCE(b.f_Qcye, 0) + COALESCE(b.f_Skje, 0) - "
                                       "COALESCE(b.f_Sxje, 0) FROM tbMdkhda a LEFT JOIN %1 b "
                                       "ON a.f_Khbm = b.f_Khbm WHERE a.f_Khbm = ?")
                            .arg(MonthlyTableName(month, QStringLiteral("mdkhwlyhj")));
    if (!ctx.store->query(sql, {customer}, &acc, message))
        return false;
    // No customer row: the booking failed because the customer does not exist.
    if (acc.rowCount() == 0)
        return Refuse(message, QStringLiteral("客户") + customer + QStringLiteral("不存在"));
    return Refuse(message, QStringLiteral("客户") + customer + QStringLiteral("余额不足：可用") +
                               Money(acc.value(0, 0).toDouble()) + QStringLiteral("，本次消费") +
                               Money(amount));
}

// Books the customers' account payments, each only while the balance
// covers it (the check is part of the booking). A month that a later
// session has opened since carries the charge in its opening balance.
bool BookCustomerAccounts(HostContext& ctx, const Prepared& p, QString* message)
{
    if (p.customerAccounts.isEmpty())
        return true;
    Database& s = *ctx.store;
    // The sale's month comes first, followed by each later month up to the store's accounting
    // month whose account table exists.
    QStringList months{p.month};
    QString latest;
    if (!StoreAccountingMonth(s, &latest, message))
        return false;
    for (QString m = NextMonth(p.month); m <= latest; m = NextMonth(m))
        if (s.tableExists(MonthlyTableName(m, QStringLiteral("mdkhwlyhj"))))
            months.append(m);
    for (auto it = p.customerAccounts.cbegin(); it != p.customerAccounts.cend(); ++it) {
        const double amount = RoundMoney(it.value());
        // A zero or negative total books nothing, but the customer code must still exist.
        if (amount <= MoneyEpsilon) { // nothing to book; the customer must exist
            QVariant v;
            bool found = false;
            if (!s.scalar(QStringLiteral("SELECT 1 FROM tbMdkhda WHERE f_Khbm = ?"), {it.key()}, &v, &found,
                          message))
                return false;
            if (!found)
                return Refuse(message, QStringLiteral("客户") + it.key() + QStringLiteral("不存在"));
            continue;
        }
        // The sale month adds to f_Sxje. Each later month lowers its opening balance f_Qcye, so
        // the charge carries forward.
        for (int i = 0; i < months.size(); ++i) {
            const QString change =
                i == 0 ? QStringLiteral("f_Sxje = f_Sxje + ?") : QStringLiteral("f_Qcye = f_Qcye - ?");
            int n = 0;
            // The balance condition sits in the update itself: amount 50 with 40 available matches
            // no row.
            if (!s.execCount(QStringLiteral("UPDATE %1 SET %2 WHERE f_Khbm = ? AND "
                                            "f_Qcye + f_Skje - f_Sxje >= ?")
                                 .arg(MonthlyTableName(months[i], QStringLiteral("mdkhwlyhj")), change),
                             {amount, it.key(), amount - MoneyEpsilon}, &n, message))
                return false;
            // A month that cannot cover the amount refuses the whole document; the caller's
            // transaction takes back months already booked.
            if (n != 1)
                return AccountRefusal(ctx, months[i], it.key(), amount, message);
        }
    }
    return true;
}

// The steps of storing a document, each inside the caller's transaction.

bool StoreHeader(HostContext& ctx, const SaleDocument& doc, const Prepared& p, double points,
                 QString* message)
{
    // Only a suspended document gets the marker, which lets a later document collect it.
    const QString remark = p.suspended ? CollectionMarker() : QString();
    const QString header =
        QStringLiteral(
            "INSERT INTO %1 (f_Djh, f_Bmbm, f_Xjje, f_Xsje, f_Djje, f_Rzrq, f_Zdrq, f_Zdsj, f_Syybm, "
            "f_Syymc, f_Czybz, f_Yyybm, f_Yyymc, f_Ckbm, f_Pszxbm, f_Hykh, f_Hyzh, f_Khxx, f_Xsbz, "
            "f_Gqbz, f_Xsfs, f_Flje, f_Jfje) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?)")
            .arg(p.header);
    // The binds follow the column list: f_Xjje is the cash kept, f_Xsje the line total, f_Djje
    // own, f_Xsfs the kind as int and f_Jfje the points. The customer text is cut to 255
    // characters.
    return ctx.store->exec(header,
                           {doc.number,
                            doc.group,
                            p.cash,
                            p.total,
                            p.own,
                            ctx.today(),
                            ctx.today(),
                            ctx.stamp(),
                            doc.cashier,
                            doc.cashierName,
                            doc.operatorTag,
                            doc.salesperson,
                            doc.salespersonName,
                            doc.warehouse,
                            doc.centre,
                            doc.cardNo,
                            doc.memberAccount,
                            doc.customerInfo.left(255),
                            remark,
                            p.suspended,
                            int(doc.kind),
                            p.rebate,
                            points},
                           message);
}

// What the lines take out of the counter group's stock: the quantity per
// product, and the products whose stock must stay above zero.
struct StockLeaving {
    // Summed per product, and ordered by code as a QMap, so BookStock walks products in code
    // order.
    QMap<QString, double> quantity;
    // Products with at least one line that must not take stock below zero.
    QSet<QString> kept;
};

bool StoreLines(HostContext& ctx, const SaleDocument& doc, const Prepared& p, StockLeaving* stock,
                QString* message)
{
    Database& s = *ctx.store;
    const QString line =
        QStringLiteral("INSERT INTO %1 (f_Djh, f_Dnxh, f_Spbm, f_Spmc, f_Jldw, f_Xssl, f_Xsje, f_Xxsj, "
                       "f_Zdzkzr, f_Sgzkzr, f_Sl, f_Ssje, f_Flsp, f_Yxjj, f_Zhjj, f_Tgj, f_Dwbl) VALUES ")
            .arg(p.lines);
    // Seventeen placeholders per row: 50 rows bind 850 values in one statement.
    static const QString lineRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Up to this many lines per statement (17 values each, under the
    // smallest limit of bound values).
    constexpr int linesPerStatement = 50;
    QStringList rows;
    QVariantList lineValues;
    // Runs the batched insert and clears the batch, even when the insert fails.
    auto flushLines = [&] {
        if (rows.isEmpty())
            return true;
        const bool ok = s.exec(line + rows.join(QStringLiteral(", ")), lineValues, message);
        rows.clear();
        lineValues.clear();
        return ok;
    };
    const DataPacket& l = doc.lines;
    // A null numeric column is stored as the fallback: 0, or 1 for f_Dwbl.
    auto num = [&](int r, const char* c, double fallback = 0) {
        const QVariant v = l.value(r, QString::fromLatin1(c));
        return v.isNull() ? fallback : v.toDouble();
    };
    for (int r = 0; r < l.rowCount(); ++r) {
        const QString product = l.value(r, QStringLiteral("f_Spbm")).toString().trimmed();
        rows.append(lineRow);
        // f_Dnxh is the line index; f_Flsp and f_Yxjj are stored truncated to int.
        lineValues << doc.number << r << product << l.value(r, QStringLiteral("f_Spmc")).toString()
                   << l.value(r, QStringLiteral("f_Jldw")).toString() << num(r, "f_Xssl") << num(r, "f_Xsje")
                   << num(r, "f_Xxsj") << num(r, "f_Zdzkzr") << num(r, "f_Sgzkzr") << num(r, "f_Sl")
                   << num(r, "f_Ssje") << int(num(r, "f_Flsp")) << int(num(r, "f_Yxjj")) << num(r, "f_Zhjj")
                   << num(r, "f_Tgj") << num(r, "f_Dwbl", 1);
        // The batch is flushed at 50 rows, and any rest after the loop.
        if (rows.size() == linesPerStatement && !flushLines())
            return false;
        // Stock leaves the store unless the centre delivers or the product
        // is booked as purchased when sold.
        if (doc.kind != SaleKind::CentralDelivery && !p.soldThenPurchased[r]) {
            // Lines of one product add up: quantities 2 and 3 take 5 out in one update.
            stock->quantity[product] += num(r, "f_Xssl");
            if (p.stockKept[r])
                stock->kept.insert(product);
        }
    }
    return flushLines();
}

// One change per product, in code order: tills lock stock rows in the same
// order.
bool BookStock(HostContext& ctx, const QString& group, const StockLeaving& leaving, QString* message)
{
    Database& s = *ctx.store;
    for (auto it = leaving.quantity.cbegin(); it != leaving.quantity.cend(); ++it) {
        // Only a positive quantity of a kept product is checked. Other quantities, returns
        // included, go straight to the upsert below.
        if (leaving.kept.contains(it.key()) && it.value() > 0) {
            // Checked and booked in one statement: of two tills selling the
            // last units, one is refused.
            int booked = 0;
            // The 1e-6 tolerance lets stock of exactly the quantity pass despite floating-point
            // noise.
            if (!s.execCount(QStringLiteral("UPDATE tbGzkc SET f_Kcsl = f_Kcsl - ? WHERE f_Gzbm = ? AND "
                                            "f_Spbm = ? AND f_Kcsl >= ?"),
                             {it.value(), group, it.key(), it.value() - 1e-6}, &booked, message))
                return false;
            if (booked == 1)
                continue;
            // With a bookOverdrawn handler, the shortfall is booked below zero anyway and the
            // handler records it; a failing handler refuses.
            if (ctx.bookOverdrawn) {
                if (!s.exec(QStringLiteral("INSERT INTO tbGzkc (f_Gzbm, f_Spbm, f_Kcsl) VALUES (?, ?, ?) ON "
                                           "CONFLICT (f_Gzbm, f_Spbm) DO UPDATE SET f_Kcsl = tbGzkc.f_Kcsl + "
                                           "excluded.f_Kcsl"),
                            {group, it.key(), -it.value()}, message) ||
                    !ctx.bookOverdrawn(group, it.key(), it.value(), message))
                    return false;
                continue;
            }
            QVariant stock;
            bool found = false;
            // Without a handler, the current stock is read only for the refusal text; a missing
            // row reads as 0.
            if (!s.scalar(QStringLiteral("SELECT f_Kcsl FROM tbGzkc WHERE f_Gzbm = ? AND f_Spbm = ?"),
                          {group, it.key()}, &stock, &found, message))
                return false;
            return Refuse(message, GroupStockRefusal(it.key(), group, stock.toDouble(), 0, it.value()));
        }
        // Creates the row with a negative quantity when the counter group had none.
        if (!s.exec(QStringLiteral("INSERT INTO tbGzkc (f_Gzbm, f_Spbm, f_Kcsl) VALUES (?, ?, ?) ON CONFLICT "
                                   "(f_Gzbm, f_Spbm) DO UPDATE SET f_Kcsl = tbGzkc.f_Kcsl + excluded.f_Kcsl"),
                    {group, it.key(), -it.value()}, message))
            return false;
    }
    return true;
}

bool StorePayments(HostContext& ctx, const SaleDocument& doc, const Prepared& p, QString* message)
{
    const QString pay =
        QStringLiteral("INSERT INTO %1 (f_Djh, f_Xh, f_Zffs, f_Zfje, f_Hykh, f_Hyzh, f_Hyklx) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(p.payments);
    // Rows keep the sent order, with f_Xh as their index; amounts are rounded.
    for (int i = 0; i < p.entries.size(); ++i) {
        const PaymentRow& e = p.entries[i];
        if (!ctx.store->exec(
                pay, {doc.number, i, e.type, RoundMoney(e.amount), e.card, e.account, e.cardType}, message))
            return false;
    }
    return true;
}

bool StoreCardRows(HostContext& ctx, const SaleDocument& doc, const Prepared& p, QString* message)
{
    static const char* cardColumns[] = {"f_Bmbm", "f_Rzrq", "f_Jydm", "f_Khxx", "f_Jyje",   "f_Jysk",
                                        "f_Jyrq", "f_2gxx", "f_3gxx", "f_zdxx", "f_Poslsh", "f_YposLsh"};
    const QString insert =
        QStringLiteral(
            "INSERT INTO %1 (f_Djh, f_Xh, f_Bmbm, f_Rzrq, f_Jydm, f_Khxx, f_Jyje, f_Jysk, f_Jyrq, "
            "f_2gxx, f_3gxx, f_zdxx, f_Poslsh, f_YposLsh) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)")
            .arg(MonthlyTableName(p.month, QStringLiteral("Xykmx")));
    // Each card row is written with the twelve listed columns converted to text; the table is the
    // month's Xykmx for every kind.
    for (int r = 0; r < p.cards.rowCount(); ++r) {
        QVariantList binds{doc.number, r};
        for (const char* c : cardColumns)
            binds.append(p.cards.value(r, QString::fromLatin1(c)).toString());
        if (!ctx.store->exec(insert, binds, message))
            return false;
    }
    return true;
}

// The limited-offer quantities this document reserved become sold; a
// central delivery's reservations are the centre's, confirmed with its order.
bool ConfirmReservations(HostContext& ctx, const SaleDocument& doc, const Prepared& p, QString* message)
{
    // A central delivery touches nothing here; RecordCentreOrder confirms its reservations at the
    // centre.
    return doc.kind == SaleKind::CentralDelivery ||
           ctx.store->exec(QStringLiteral("UPDATE tbXsxlqK SET f_Zt = 1 WHERE f_Ny = ? AND f_Djh = ?"),
                           {p.month, doc.number}, message);
}

bool MarkCollectedDocuments(HostContext& ctx, const SaleDocument& doc, const Prepared& p, QString* message)
{
    // The same lists CheckCollected checked earlier in the same transaction.
    for (const QString& n : p.collectedSales)
        if (!MarkCollected(ctx, MonthlyTableName(p.month, QStringLiteral("Xsmxzb")), n, doc.number, message))
            return false;
    for (const QString& n : p.collectedPreSales)
        if (!MarkCollected(ctx, MonthlyTableName(p.month, QStringLiteral("Yxsmxzb")), n, doc.number, message))
            return false;
    return true;
}

// An installation sale makes an installation document in the month of its
// number.
bool StoreInstallation(HostContext& ctx, const SaleDocument& doc, QString* message)
{
    if (doc.kind != SaleKind::Installation)
        return true;
    // The month is the number's first six characters, and its tables were ensured in RecordOnce.
    const QString month = doc.number.left(6);
    qint64 n = 0;
    if (!NextCounter(*ctx.store, QStringLiteral("GJ"), month, &n, message))
        return false;
    // The number is "AZ", the month and the counter padded to six digits: counter 7 ends in
    // 000007.
    return ctx.store->exec(
        QStringLiteral("INSERT INTO %1 (f_Djh, f_YDjh, f_Zdrq) VALUES (?, ?, ?)")
            .arg(MonthlyTableName(month, QStringLiteral("Spgjcb"))),
        {QStringLiteral("AZ") + month + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')), doc.number,
         ctx.today()},
        message);
}

bool StoreDocument(HostContext& ctx, const SaleDocument& doc, const Prepared& p, double points,
                   QString* message)
{
    StockLeaving leaving;
    // Steps run in this order and stop at the first failure, and the caller's transaction takes
    // back all earlier writes. StoreLines fills leaving before BookStock reads it.
    return StoreHeader(ctx, doc, p, points, message) && StoreLines(ctx, doc, p, &leaving, message) &&
           StoreSoldSerials(*ctx.store, doc.number, NumberKindCode(doc.kind), p.month, p.serials, message) &&
           BookStock(ctx, doc.group, leaving, message) && StorePayments(ctx, doc, p, message) &&
           StoreCardRows(ctx, doc, p, message) && BookCustomerAccounts(ctx, p, message) &&
           ConfirmReservations(ctx, doc, p, message) && MarkCollectedDocuments(ctx, doc, p, message) &&
           StoreInstallation(ctx, doc, message);
}

} // namespace

QString OwedAmountSql(const QString& header, const QString& payments)
{
    // Owed is the amount of the document's highest-numbered cash payment row, or the header's
    // f_Xjje when there is none. The remark f_Xsbz comes back as the second column.
    return QStringLiteral("SELECT COALESCE((SELECT p.f_Zfje FROM %2 p WHERE p.f_Djh = h.f_Djh AND p.f_Xh = "
                          "(SELECT MAX(q.f_Xh) FROM %2 q WHERE q.f_Djh = h.f_Djh AND q.f_Zffs = %3)), "
                          "h.f_Xjje), h.f_Xsbz FROM %1 h WHERE h.f_Djh = ?")
        .arg(header, payments)
        .arg(CashType);
}

namespace {

// Confirms the pending delivery order of a recorded central-delivery
// document; SettleCentreOrders does it later when this fails.
void ConfirmCentreOrder(HostContext& ctx, const SaleDocument& doc)
{
    // Best effort: only an order still pending becomes 0, and a failure is ignored.
    if (doc.kind != SaleKind::CentralDelivery)
        return;
    QString ignored;
    ctx.centre->exec(QStringLiteral("UPDATE tbPsckd SET f_Zt = 0 WHERE f_Djh = ? AND f_Zt = ?"),
                     {doc.number, PendingOrder}, &ignored);
}

// One attempt, in one store transaction.
bool RecordOnce(HostContext& ctx, const SaleDocument& doc, double* pointsAmount, QString* message)
{
    Prepared p;
    // The month's tables are ensured before any check, since later statements name them.
    if (!ctx.accountingMonth(&p.month, message) || !ctx.store->ensureMonth(p.month, message))
        return false;
    // Table names are built from the month and a suffix that depends on the kind.
    const QString prefix = QStringLiteral("tb") + p.month;
    p.header = prefix + (IsPreSale(doc.kind) ? QStringLiteral("_Yxsmxzb") : QStringLiteral("_Xsmxzb"));
    p.lines = prefix + (IsPreSale(doc.kind) ? QStringLiteral("_Yxsmxcb") : QStringLiteral("_xsmxcb"));
    p.payments = prefix + (IsPreSale(doc.kind) ? QStringLiteral("_Yxszffs") : QStringLiteral("_Xszffs"));

    // These checks read only the document and ctx, not the store tables.
    if (!CheckNumber(ctx, doc, message) || !CheckLines(doc, &p, message) || !CheckPayments(doc, &p, message))
        return false;
    // An installation writes into its number's month, whose tables must exist too.
    if (doc.kind == SaleKind::Installation && !ctx.store->ensureMonth(doc.number.left(6), message))
        return false;
    // The digest needs suspended, the collected lists, the cards and the serials that
    // CheckPayments filled.
    p.digest = Digest(doc, p);
    // Points exclude member-card payments, with zero as the minimum: own 100 with member card 30
    // gives 70.
    const double points = RoundMoney(std::max(0.0, p.own - p.memberCard));

    if (!ctx.store->begin(message))
        return false;
    {
        TransactionGuard guard(*ctx.store);
        // The number is claimed first: of all attempts with one number, one
        // records it, and the log says in which month. The claim also checks
        // the number's kind, the cashier and the counter group.
        int claimed = 0;
        // The claim matches only a log row of this kind that is still unclaimed, with an active
        // cashier and an existing group; it writes the month and the digest.
        if (!ctx.store->execCount(
                QStringLiteral(
                    "UPDATE tbHostDjhLog SET f_Ny = ?, f_Nrzy = ? WHERE f_Djh = ? AND f_Lx = ? AND "
                    "f_Ny = '' AND EXISTS (SELECT 1 FROM tbZyda WHERE f_Zybm = ? AND f_Zt = 1) AND "
                    "EXISTS (SELECT 1 FROM tbBmda WHERE f_Bmbm = ?)"),
                {p.month, p.digest, doc.number, NumberKindCode(doc.kind), doc.cashier, doc.group}, &claimed,
                message))
            return false;
        // Only the claimant checks products and collected documents and writes; these reads happen
        // inside its transaction.
        if (claimed == 1) {
            if (!CheckProducts(ctx, doc, &p, message) || !CheckCollected(ctx, p, message) ||
                !StoreDocument(ctx, doc, p, points, message))
                return false;
            // An optional hook gets month and digest before commit; its refusal rolls the attempt
            // back.
            if (ctx.beforeSaleCommit && !ctx.beforeSaleCommit(p.month, p.digest, message))
                return false;
            // The centre order comes after all store writes, so a refusal inside the store never
            // leaves a centre order.
            if (doc.kind == SaleKind::CentralDelivery && !RecordCentreOrder(ctx, doc, p, message))
                return false;
            // A failed commit with a known outcome undoes the centre order. An unknown outcome
            // leaves it pending for SettleCentreOrders.
            if (!guard.commit(message)) {
                // A lost answer may hide a stored document: its order stays
                // pending until the number log tells.
                if (doc.kind == SaleKind::CentralDelivery && !ctx.store->commitOutcomeUnknown())
                    UndoCentreOrder(ctx, doc, p);
                return false;
            }
            // Confirmation follows the store commit.
            ConfirmCentreOrder(ctx, doc);
            *pointsAmount = points;
            return true;
        }
    }
    // No row was claimed, so nothing was written. Unclaimed tells a retry of the same content from
    // a refusal.
    if (!Unclaimed(ctx, doc, p, pointsAmount, message))
        return false;
    ConfirmCentreOrder(ctx, doc); // a retry of a document whose answer was lost
    return true;
}

// The centre counts for a central delivery only: a store sale does not
// wait for it.
Database* CentreOf(const HostContext& ctx, const SaleDocument& doc)
{
    // Store pickups and pre-sales other than central delivery need no centre connection.
    return doc.kind == SaleKind::CentralDelivery ? ctx.centre : nullptr;
}

// Compared before and after an attempt to see whether a connection broke while it ran.
int ConnectionBreaks(const HostContext& ctx, const SaleDocument& doc)
{
    Database* centre = CentreOf(ctx, doc);
    return ctx.store->connectionBreaks() + (centre ? centre->connectionBreaks() : 0);
}

bool Reconnect(Database* db, QString* why)
{
    // No database, or a live connection, needs nothing; otherwise reconnection is attempted.
    return !db || !db->connectionLost() || db->reconnect(why);
}

QString OutcomeUnknownMessage(const QString& number, const QString& reason)
{
    return QStringLiteral("单据") + number +
           QStringLiteral("已提交，但与门店数据库的连接中断，尚不能确定是否已保存（") + reason +
           QStringLiteral("）。单据已保留，按回车再次查询并保存");
}

} // namespace

bool RecordSaleDocument(HostContext& ctx, const SaleDocument& doc, double* pointsAmount, QString* message)
{
    // A connection that breaks during an attempt rolls it back, unless its
    // COMMIT went through with the answer lost. The number log settles
    // that: the next attempt's claim finds the number recorded with this
    // content and answers as a retry, or records the document. So an
    // attempt is repeated whole on a new connection, a few times.
    constexpr int Attempts = 3;
    // Each pass reconnects and runs a whole attempt; the count is checked at the end of the loop.
    for (int attempt = 1;; ++attempt) {
        QString why;
        Database* centre = CentreOf(ctx, doc);
        const bool storeUp = Reconnect(ctx.store, &why);
        // When reconnection fails, the message reports an unknown outcome for a number left
        // unsettled, otherwise the unreachable database.
        if (!storeUp || !Reconnect(centre, &why)) {
            *message = ctx.unsettledDocuments.contains(doc.number)
                           ? OutcomeUnknownMessage(doc.number, why)
                           : UnreachableMessage(storeUp ? DatabaseKind::Centre : DatabaseKind::Store, why);
            return false;
        }
        const int breaks = ConnectionBreaks(ctx, doc);
        if (RecordOnce(ctx, doc, pointsAmount, message)) {
            // A success settles any earlier unknown outcome for this number.
            ctx.unsettledDocuments.remove(doc.number);
            return true;
        }
        // A commit whose answer was lost keeps the number in unsettledDocuments until a later
        // attempt succeeds.
        if (ctx.store->commitOutcomeUnknown())
            ctx.unsettledDocuments.insert(doc.number);
        // A change in break count or a lost connection means the attempt may have failed on the
        // connection.
        const bool broke = ConnectionBreaks(ctx, doc) != breaks || ctx.store->connectionLost() ||
                           (centre && centre->connectionLost());
        // A refusal on a healthy connection is returned at once and not repeated.
        if (!broke)
            return false; // refused
        qCWarning(lcHostStore).noquote()
            << "recording" << doc.number << "attempt" << attempt << "lost its connection:" << *message;
        // After the third broken attempt it stops, reporting an unknown outcome when one is
        // outstanding.
        if (attempt == Attempts) {
            if (ctx.unsettledDocuments.contains(doc.number))
                *message = OutcomeUnknownMessage(doc.number, *message);
            return false;
        }
    }
}

bool SettleCentreOrders(HostContext& ctx, QString* message)
{
    // Without a centre there are no delivery orders to settle.
    if (!ctx.centre)
        return true;
    Database& c = *ctx.centre;
    Database& s = *ctx.store;
    DataPacket pending;
    if (!c.query(QStringLiteral("SELECT f_Djh, f_Nrzy FROM tbPsckd WHERE f_Zt = ?"), {PendingOrder}, &pending,
                 message))
        return false;
    QString month;
    // The month is needed only to free reservations when removing, so it is read only when orders
    // are pending.
    if (pending.rowCount() > 0 && !ctx.accountingMonth(&month, message))
        return false;
    for (int r = 0; r < pending.rowCount(); ++r) {
        const QString number = pending.value(r, 0).toString();
        // An attempt still running holds its number's log row (PostgreSQL)
        // or the store's write lock (SQLite, waited for).
        if (!s.begin(message))
            return false;
        // One store read transaction per pending order.
        TransactionGuard read(s);
        DataPacket log;
        QString busy;
        // On PostgreSQL NOWAIT fails at once on a log row locked by a running attempt; on SQLite
        // the query waits for the write lock.
        const QString sql = s.backend() == SqlBackend::Postgres
                                ? QStringLiteral("SELECT f_Ny, f_Nrzy FROM tbHostDjhLog WHERE f_Djh = ? FOR "
                                                 "UPDATE NOWAIT")
                                : QStringLiteral("SELECT f_Ny, f_Nrzy FROM tbHostDjhLog WHERE f_Djh = ?");
        // A failed read skips this order for now, and busy is discarded.
        if (!s.query(sql, {number}, &log, &busy))
            continue;
        // The order is this store's document when the log row has a month and the order's digest.
        const bool recorded = log.rowCount() == 1 && !log.value(0, 0).toString().isEmpty() &&
                              log.value(0, 1).toString() == pending.value(r, 1).toString();
        if (!c.begin(message))
            return false;
        TransactionGuard write(c);
        // A recorded order is confirmed; any other is removed, with its stock returned and
        // reservations freed.
        if (recorded ? !c.exec(QStringLiteral("UPDATE tbPsckd SET f_Zt = 0 WHERE f_Djh = ? AND f_Zt = ?"),
                               {number, PendingOrder}, message)
                     : !RemoveCentreOrder(c, number, month, message))
            return false;
        // Each order commits separately, so orders already settled stay settled when a later one
        // fails.
        if (!write.commit(message))
            return false;
    }
    return true;
}

} // namespace qiantai::host

/*
 * Loads a sale so a till can return items from it, and records a return against that sale.
 * LoadReturnOriginal reads the sale through ReadOriginal (header, lines, payments, then bank card
 * transactions) and turns it into packets that show what can still be returned.
 * RecordReturnDocument runs RecordOnce up to three times while the connection keeps breaking.
 * RecordOnce first claims the return number in tbHostDjhLog together with a digest of the
 * submission. Inside the same transaction it then reads the sale again, prepares lines and
 * refunds, books them with guarded UPDATEs, writes the return's monthly rows, takes in registered
 * terminal refunds, credits customer accounts and commits. tbHostReturnLine and tbHostRefund keep
 * the running totals per sale line and per payment kind that both loading and recording read.
 */
#include "returns.h"

#include "catalogue.h"
#include "docnumbers.h"
#include "recording.h"
#include "returncardrefunds.h"
#include "serials.h"

#include "base/linerefund.h"
#include "base/logcategories.h"
#include "base/money.h"
#include "qiantai/hostcontract.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace qiantai::host {
namespace {

namespace op = qiantai::contract;

// Tolerance for quantity comparisons, including the bound in the guarded UPDATE of
// tbHostReturnLine, so a float sum like 2.9999999 still fits 3 sold.
constexpr double QuantityEpsilon = 1e-6;
// Kinds of numbers logged in tbHostDjhLog; a return may be recorded under either, since
// AllocateReturnNumber can hand out sale numbers.
const QString SaleNumberKind = QStringLiteral("XS");
const QString ReturnNumberKind = QStringLiteral("TH");

// Writes the text and returns false, so a check can end with `return Refuse(...)` or sit at the
// end of an `||`; `message` must not be null.
bool Refuse(QString* message, const QString& text)
{
    *message = text;
    return false;
}

// Money for messages and the log: rounded by RoundMoney, then always shown with two decimals, so 5
// is shown as "5.00".
QString Money(double v)
{
    return QString::number(RoundMoney(v), 'f', 2);
}

// Up to twelve significant digits without trailing zeros: 2.0 is shown as "2" and 1.5 as "1.5".
QString Quantity(double v)
{
    return QString::number(v, 'g', 12);
}

// False for an invalid, null, non-numeric, infinite or NaN value; `*out` is written even when
// false, so callers only use it after a true result.
bool Finite(const QVariant& v, double* out)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    *out = v.toDouble(&ok);
    return ok && std::isfinite(*out);
}

// Any failure or absence of the parameter yields an empty string and the error text is dropped, so
// each caller falls back to its own default.
QString Parameter(Database& store, const char* key)
{
    QVariant v;
    bool found = false;
    QString ignored;
    if (!store.scalar(QStringLiteral("SELECT f_Csz FROM tbSysmsg WHERE f_Csmc = ?"), {QLatin1String(key)}, &v,
                      &found, &ignored) ||
        !found)
        return {};
    return v.toString().trimmed();
}

// A missing, non-numeric or negative setting gives op::DefaultReturnDays; zero is kept and allows
// only sales from today.
int ReturnDays(Database& store)
{
    bool ok = false;
    const int days = Parameter(store, op::ReturnDaysKey).toInt(&ok);
    return ok && days >= 0 ? days : op::DefaultReturnDays;
}

// The key of a payment kind: its type and the card or customer it used.
QString PaymentKey(int type, const QString& card)
{
    // Trimming makes " 123" and "123" the same kind: type 3 with card " 123" gives "3|123".
    return QString::number(type) + QLatin1Char('|') + card.trimmed();
}

// One line of the sale. `line` is the stored line number, shown one higher in messages. `left()`
// can go below zero if more was booked than sold, so users clamp it.
struct OriginalLine {
    int line = 0;
    QString product, name, unit;
    double taxRate = 0, sold = 0, net = 0, amount = 0; // as sold
    bool soldThenPurchased = false, wholeOnly = false;
    double paid = 0;                   // with its share of a discount on the whole sale
    double returned = 0, refunded = 0; // by earlier returns
    double left() const { return sold - returned; }
    double paidLeft() const { return RoundMoney(paid - refunded); }
};

// One payment kind of the sale: `paid` is the sum of its rows, with change taken off cash.
// `refunded` is the running total that tbHostRefund keeps for the kind.
struct OriginalPayment {
    int type = 0;
    QString card, account;
    int cardType = 0;
    double paid = 0, refunded = 0;
};

// The sale as read for a return. `cards` holds its card transactions with each amount cut to what
// can still be refunded, followed by the registered refunds still pending.
struct Original {
    QString number, month, group, date, cashier, salesperson, salespersonName, memberCard;
    double total = 0, own = 0;
    QList<OriginalLine> lines;
    QList<OriginalPayment> payments; // by kind, in first-paid order
    QSet<QString> serials;           // its bank card transactions' terminal serials
    DataPacket cards;
};

// Checks run in this order: the number must be logged with a month and the sale kind; then one
// header row must exist in that month's table; then it must not be a return or an on-account sale
// awaiting collection; last comes the return period.
bool ReadHeader(HostContext& ctx, const QString& number, Original* o, QString* message)
{
    const QString notOurs = QStringLiteral("单据") + number + QStringLiteral("不是本店的销售单，不能退货");
    DataPacket log;
    if (!ctx.store->query(QStringLiteral("SELECT f_Lx, f_Ny FROM tbHostDjhLog WHERE f_Djh = ?"), {number},
                          &log, message))
        return false;
    // A logged number without a month was handed out but never recorded, so it is treated as not a
    // sale of this store.
    if (log.rowCount() == 0 || log.value(0, 1).toString().isEmpty())
        return Refuse(message, notOurs);
    // A number logged as a return gets its own message; any other kind that is not a sale is
    // treated as not ours.
    if (log.value(0, 0).toString() == ReturnNumberKind)
        return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("是退货单，不能再退货"));
    if (log.value(0, 0).toString() != SaleNumberKind)
        return Refuse(message, notOurs);
    o->number = number;
    o->month = log.value(0, 1).toString();
    DataPacket h;
    if (!ctx.store->query(QStringLiteral("SELECT f_Bmbm, f_Zdrq, f_Syybm, f_Yyybm, f_Yyymc, f_Hykh, f_Xsje, "
                                         "f_Djje, f_Xsfs, f_Gqbz, f_Xsbz FROM %1 WHERE f_Djh = ?")
                              .arg(MonthlyTableName(o->month, QStringLiteral("Xsmxzb"))),
                          {number}, &h, message))
        return false;
    if (h.rowCount() != 1)
        return Refuse(message, notOurs);
    // Column 8 is f_Xsfs; the return sale method marks a return that was stored under a sale-kind
    // number.
    if (h.value(0, 8).toInt() == op::ReturnSaleMethod)
        return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("是退货单，不能再退货"));
    // Columns 9 and 10 are f_Gqbz and f_Xsbz: an on-account flag together with the collection
    // marker in the remark blocks the return.
    if (h.value(0, 9).toInt() == 1 && h.value(0, 10).toString().contains(CollectionMarker()))
        return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("挂账待统收，不能退货"));
    o->group = h.value(0, 0).toString();
    o->date = h.value(0, 1).toString();
    o->cashier = h.value(0, 2).toString();
    o->salesperson = h.value(0, 3).toString();
    o->salespersonName = h.value(0, 4).toString();
    o->memberCard = h.value(0, 5).toString();
    o->total = h.value(0, 6).toDouble();
    o->own = h.value(0, 7).toDouble();
    const int days = ReturnDays(*ctx.store);
    const QDate sold = QDate::fromString(o->date, QStringLiteral("yyyyMMdd"));
    const QDate today = QDate::fromString(ctx.today(), QStringLiteral("yyyyMMdd"));
    // daysTo counts from the sale to today: with 7 days allowed, a sale 7 days back passes and one
    // 8 days back is refused. A sale date that does not parse as yyyyMMdd is refused too, and the
    // message then shows an empty date.
    if (!sold.isValid() || sold.daysTo(today) > days)
        return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("是") +
                                   sold.toString(QStringLiteral("yyyy-MM-dd")) +
                                   QStringLiteral("的销售，已超过%1天的退货期限，不能退货").arg(days));
    return true;
}

bool ReadLines(HostContext& ctx, Original* o, QString* message)
{
    DataPacket l;
    // The left joins bring in the product's whole-only flag and the totals of earlier returns;
    // lines without such rows read as 0.
    if (!ctx.store->query(
            QStringLiteral(
                "SELECT l.f_Dnxh, l.f_Spbm, l.f_Spmc, l.f_Jldw, l.f_Sl, l.f_Xssl, l.f_Xsje, l.f_Ssje, "
                "l.f_Yxjj, COALESCE(p.f_Xskz, 0), COALESCE(r.f_Thsl, 0), COALESCE(r.f_Thje, 0) "
                "FROM %1 l LEFT JOIN tbSpda p ON p.f_Spbm = l.f_Spbm LEFT JOIN tbHostReturnLine r "
                "ON r.f_Ydjh = l.f_Djh AND r.f_Dnxh = l.f_Dnxh WHERE l.f_Djh = ? ORDER BY l.f_Dnxh")
                .arg(MonthlyTableName(o->month, QStringLiteral("xsmxcb"))),
            {o->number}, &l, message))
        return false;
    // What the customer paid is spread over the lines by their amounts; the
    // last line takes what rounding leaves.
    const double share = std::fabs(o->total) > MoneyEpsilon ? o->own / o->total : 1.0;
    // Running sum of what the earlier lines took, so the last line gets exactly the remainder.
    double spread = 0;
    for (int r = 0; r < l.rowCount(); ++r) {
        OriginalLine x;
        x.line = l.value(r, 0).toInt();
        x.product = l.value(r, 1).toString();
        x.name = l.value(r, 2).toString();
        x.unit = l.value(r, 3).toString();
        x.taxRate = l.value(r, 4).toDouble();
        x.sold = l.value(r, 5).toDouble();
        x.net = l.value(r, 6).toDouble();
        x.amount = l.value(r, 7).toDouble();
        x.soldThenPurchased = l.value(r, 8).toInt() == 1;
        x.wholeOnly = l.value(r, 9).toInt() == 1;
        x.returned = l.value(r, 10).toDouble();
        x.refunded = l.value(r, 11).toDouble();
        // With a total of 30, own 20 and three lines of 10, share is 0.6667 and the lines get
        // 6.67, 6.67 and 20 − 13.34 = 6.66. A zero total gives a share of 1, so each line keeps
        // its amount.
        x.paid = r + 1 < l.rowCount() ? RoundMoney(x.amount * share) : RoundMoney(o->own - spread);
        spread += x.paid;
        o->lines.append(x);
    }
    return true;
}

bool ReadPayments(HostContext& ctx, Original* o, QString* message)
{
    DataPacket p;
    if (!ctx.store->query(
            QStringLiteral("SELECT f_Zffs, f_Zfje, f_Hykh, f_Hyzh, f_Hyklx FROM %1 WHERE f_Djh = "
                           "? ORDER BY f_Xh")
                .arg(MonthlyTableName(o->month, QStringLiteral("Xszffs"))),
            {o->number}, &p, message))
        return false;
    // Maps a kind key to its position in `payments`, which keeps the kinds in first-paid order.
    QHash<QString, int> index;
    // Finds or adds the kind. The returned reference is used at once, before any later append
    // could move the list. A refund row for a kind that was never paid adds that kind with paid 0.
    auto kind = [&](int type, const QString& card) -> OriginalPayment& {
        const QString key = PaymentKey(type, card);
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            OriginalPayment e;
            e.type = type;
            e.card = card.trimmed();
            index.insert(key, int(o->payments.size()));
            o->payments.append(e);
            return o->payments.last();
        }
        return o->payments[it.value()];
    };
    // Cash is what stayed in the drawer: the change and the unified
    // collection (after the change row) come off it.
    for (int r = 0; r < p.rowCount(); ++r) {
        const int type = p.value(r, 0).toInt();
        const double amount = p.value(r, 1).toDouble();
        // A change row's amount is subtracted as stored. A negative cash row is added, which also
        // lowers cash: a cash row of 100 and one of −5 leave 95.
        if (type == paytype::Change || (type == paytype::Cash && amount < 0)) {
            kind(paytype::Cash, QString()).paid -= type == paytype::Change ? amount : -amount;
            continue;
        }
        OriginalPayment& e = kind(type, p.value(r, 2).toString());
        e.paid += amount;
        // Account and card type are taken from the last row of the kind.
        e.account = p.value(r, 3).toString();
        e.cardType = p.value(r, 4).toInt();
    }
    // Rounded and clamped at zero, so change larger than the recorded cash leaves 0, not a
    // negative amount.
    for (OriginalPayment& e : o->payments)
        e.paid = std::max(0.0, RoundMoney(e.paid));
    DataPacket refunded;
    if (!ctx.store->query(QStringLiteral("SELECT f_Zffs, f_Hykh, f_Thje FROM tbHostRefund WHERE f_Ydjh = ?"),
                          {o->number}, &refunded, message))
        return false;
    // Assigned, not added: tbHostRefund keeps one running total per sale, type and trimmed card
    // (see BookRefunds).
    for (int r = 0; r < refunded.rowCount(); ++r)
        kind(refunded.value(r, 0).toInt(), refunded.value(r, 1).toString()).refunded =
            refunded.value(r, 2).toDouble();
    return true;
}

bool ReadCards(HostContext& ctx, Original* o, QString* message)
{
    // The empty f_Syybm and f_Thje columns give the sale's rows the same layout as the pending
    // refunds that are appended after them. Column 5 is f_Jyje in fen as text, and column 11 is
    // f_Poslsh.
    if (!ctx.store->query(
            QStringLiteral("SELECT f_Bmbm, f_Djh, f_Rzrq, f_Jydm, f_Khxx, f_Jyje, f_Jysk, f_Jyrq, "
                           "f_2gxx, f_3gxx, f_zdxx, f_Poslsh, f_YposLsh, '' AS f_Syybm, '' AS f_Thje "
                           "FROM %1 WHERE f_Djh = ? ORDER BY f_Xh")
                .arg(MonthlyTableName(o->month, QStringLiteral("Xykmx"))),
            {o->number}, &o->cards, message))
        return false;
    for (int r = 0; r < o->cards.rowCount(); ++r)
        o->serials.insert(o->cards.value(r, 11).toString().trimmed());
    // Each transaction's amount (fen) less what earlier returns refunded of
    // it through the terminal, and what refunds registered for a return not
    // recorded yet took: what can still go back to that card.
    DataPacket returns;
    if (!ctx.store->query(QStringLiteral("SELECT f_Djh, f_Ny FROM tbHostReturn WHERE f_Ydjh = ?"),
                          {o->number}, &returns, message))
        return false;
    // Refund amounts are negative fen, so subtracting them leaves a positive total per original
    // serial. A 10000 fen transaction with an earlier refund of −3000 and a pending one of −2000
    // gets 5000, and 5000 is left.
    QHash<QString, qint64> refunded;
    for (int r = 0; r < returns.rowCount(); ++r) {
        DataPacket back;
        if (!ctx.store->query(
                QStringLiteral("SELECT f_YposLsh, f_Jyje FROM %1 WHERE f_Djh = ?")
                    .arg(MonthlyTableName(returns.value(r, 1).toString(), QStringLiteral("Xykmx"))),
                {returns.value(r, 0)}, &back, message))
            return false;
        for (int b = 0; b < back.rowCount(); ++b)
            refunded[back.value(b, 0).toString().trimmed()] -= back.value(b, 1).toString().toLongLong();
    }
    DataPacket pending;
    if (!ReadPendingCardRefunds(*ctx.store, o->number, &pending, message))
        return false;
    for (int r = 0; r < pending.rowCount(); ++r)
        refunded[pending.value(r, QStringLiteral("f_YposLsh")).toString().trimmed()] -=
            pending.value(r, QStringLiteral("f_Jyje")).toString().toLongLong();
    for (int r = 0; r < o->cards.rowCount(); ++r) {
        const QString serial = o->cards.value(r, 11).toString().trimmed();
        // A transaction with nothing refunded keeps its amount unchanged.
        if (refunded.value(serial) == 0)
            continue;
        const qint64 fen = o->cards.value(r, 5).toString().toLongLong() - refunded.value(serial);
        // Clamped at zero, so over-refunding never shows a negative amount left.
        o->cards.setValue(r, 5, QString::number(std::max<qint64>(0, fen)));
        // Removed so a second row with the same serial is not cut a second time.
        refunded.remove(serial);
    }
    // The registered refunds follow, with who made them.
    for (int r = 0; r < pending.rowCount(); ++r)
        o->cards.appendRow(pending.row(r));
    return true;
}

// The header must be read first because it sets the month that the other three readers use in
// their table names. The first failure stops the rest.
bool ReadOriginal(HostContext& ctx, const QString& number, Original* o, QString* message)
{
    if (!ReadHeader(ctx, number, o, message) || !ReadLines(ctx, o, message) ||
        !ReadPayments(ctx, o, message) || !ReadCards(ctx, o, message))
        return false;
    // The sale is refused only when every line has at most the tolerance left.
    for (const OriginalLine& l : o->lines)
        if (l.left() > QuantityEpsilon)
            return true;
    return Refuse(message, QStringLiteral("单据") + number + QStringLiteral("的商品已经全部退货"));
}

// Builds the packets the till sees: the quantity left is clamped at zero, each payment kind shows
// paid and paid minus refunded, and the adjusted card rows are copied whole.
void ToPackets(const Original& o, ReturnOriginal* out)
{
    out->number = o.number;
    out->month = o.month;
    out->header = op::PacketWithColumns(op::ReturnHeaderColumns);
    out->header.appendRow({o.number, o.group, o.date, o.cashier, o.salesperson, o.salespersonName,
                           o.memberCard, o.total, o.own});
    out->lines = op::PacketWithColumns(op::ReturnLineColumns);
    for (const OriginalLine& l : o.lines)
        out->lines.appendRow({l.line, l.product, l.name, l.unit, l.taxRate, l.sold, std::max(0.0, l.left()),
                              l.paid, l.paidLeft(), int(l.wholeOnly)});
    out->payments = op::PacketWithColumns(op::ReturnPaymentColumns);
    for (const OriginalPayment& e : o.payments)
        out->payments.appendRow(
            {e.type, e.card, e.account, e.cardType, e.paid, RoundMoney(e.paid - e.refunded)});
    out->cards = o.cards;
}

// --- Recording ---

struct ReturnLine {
    // Points into the Original's `lines`, so that Original must outlive the prepared return and
    // must not change while it is in use; RecordOnce keeps both alive until commit.
    const OriginalLine* original = nullptr;
    // `refund` is the customer's money for this quantity; `net` is that refund scaled by the
    // line's net to amount ratio.
    double quantity = 0, refund = 0, net = 0;
};

// The checked return: `total` is the rounded sum of line refunds. `cash`, `memberCard` and
// `customerAccounts` sum the refund rows by kind, and `digest` identifies the submission.
struct PreparedReturn {
    QString month;
    QList<ReturnLine> lines;
    QList<PaymentRow> refunds;
    double total = 0, cash = 0, memberCard = 0;
    QMap<QString, double> customerAccounts;
    QString digest;
};

bool CheckReturnNumber(const QString& number, QString* message)
{
    // Ten digits, or T plus nine digits as AllocateReturnNumber builds them: "T000000042" matches,
    // "T42" does not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{10}|T\\d{9})$"));
    return pattern.match(number).hasMatch() ||
           Refuse(message, QStringLiteral("退货单号") + number + QStringLiteral("不正确"));
}

bool PrepareLines(const ReturnDocument& doc, const Original& o, PreparedReturn* p, QString* message)
{
    if (!RequireColumns(doc.lines, {QStringLiteral("f_Dnxh"), QStringLiteral("f_Thsl")},
                        QStringLiteral("退货明细"), message))
        return false;
    // An empty return is refused before any row is looked at.
    if (doc.lines.rowCount() == 0)
        return Refuse(message, QStringLiteral("退货明细为空，不能保存退货单"));
    QSet<int> seen;
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        const QString row = QStringLiteral("退货明细第%1行").arg(r + 1);
        double line = 0, q = 0;
        // A line number has to be a whole number, so 2.5 is refused.
        if (!Finite(doc.lines.value(r, QStringLiteral("f_Dnxh")), &line) || line != std::trunc(line))
            return Refuse(message, row + QStringLiteral("的原单行号不正确"));
        if (!Finite(doc.lines.value(r, QStringLiteral("f_Thsl")), &q) || q <= QuantityEpsilon)
            return Refuse(message, row + QStringLiteral("的退货数量必须是大于0的数字"));
        // A linear search; if line numbers repeated, the last match would win.
        const OriginalLine* original = nullptr;
        for (const OriginalLine& l : o.lines)
            if (l.line == int(line))
                original = &l;
        if (!original)
            return Refuse(message, row + QStringLiteral("：原单") + o.number +
                                       QStringLiteral("没有第%1行").arg(int(line) + 1));
        // One original line per return, so splitting a line over two rows cannot get past the
        // quantity check against `left()`.
        if (seen.contains(original->line))
            return Refuse(message, row + QStringLiteral("：原单第%1行重复").arg(original->line + 1));
        seen.insert(original->line);
        // For whole-only products 1.5 is refused, while 2.0000001 counts as 2.
        if (original->wholeOnly && std::fabs(q - std::round(q)) > QuantityEpsilon)
            return Refuse(message, row + QStringLiteral("：商品") + original->product +
                                       QStringLiteral("只能按整数退货"));
        // With 3 left, a request for 3.5 is refused with "只有3，不能退3.5".
        if (q > original->left() + QuantityEpsilon)
            return Refuse(message, row + QStringLiteral("：商品") + original->product +
                                       QStringLiteral("可退数量只有") +
                                       Quantity(std::max(0.0, original->left())) +
                                       QStringLiteral("，不能退") + Quantity(q));
        ReturnLine x;
        x.original = original;
        x.quantity = q;
        x.refund = LineRefund(original->paid, original->sold, original->paidLeft(), original->left(), q);
        // A refund of 50 on a line with amount 100 and net 88.5 gives a net of 44.25. A line with
        // zero amount takes the refund as its net.
        x.net = std::fabs(original->amount) > MoneyEpsilon
                    ? RoundMoney(x.refund * original->net / original->amount)
                    : x.refund;
        p->total += x.refund;
        p->lines.append(x);
    }
    // Rounded once after summing, so the cents of the line refunds add up before refunds are
    // compared with the total.
    p->total = RoundMoney(p->total);
    return true;
}

bool PrepareRefunds(const ReturnDocument& doc, const Original& o, PreparedReturn* p, QString* message)
{
    if (!RequireColumns(doc.payments, {QStringLiteral("f_Zffs"), QStringLiteral("f_Zfje")},
                        QStringLiteral("退款明细"), message))
        return false;
    // Only these refund kinds are accepted; change and any other kind are refused.
    static const QList<int> known = {paytype::Cash,       paytype::Coupon,     paytype::Transfer,
                                     paytype::BankCard,   paytype::MemberCard, paytype::CustomerAccount,
                                     paytype::Certificate};
    double sum = 0;
    for (int r = 0; r < doc.payments.rowCount(); ++r) {
        const QString row = QStringLiteral("退款明细第%1行").arg(r + 1);
        double type = 0, amount = 0, cardType = 0;
        if (!Finite(doc.payments.value(r, QStringLiteral("f_Zffs")), &type) || type != std::trunc(type) ||
            !known.contains(int(type)))
            return Refuse(message, row + QStringLiteral("的退款方式不正确"));
        // A tiny negative within the money tolerance passes and is rounded away.
        if (!Finite(doc.payments.value(r, QStringLiteral("f_Zfje")), &amount) || amount < -MoneyEpsilon)
            return Refuse(message, row + QStringLiteral("的金额必须是不小于0的数字"));
        const QVariant ct = doc.payments.value(r, QStringLiteral("f_Hyklx"));
        // The card type is optional and stays 0 when absent; a value whose magnitude is above 1000
        // is refused.
        if (ct.isValid() && !ct.isNull() && (!Finite(ct, &cardType) || std::fabs(cardType) > 1000))
            return Refuse(message, row + QStringLiteral("的卡类型不正确"));
        // Card and account are trimmed so they match the trimmed keys of the sale's payment kinds.
        PaymentRow e{int(type), RoundMoney(amount),
                     doc.payments.value(r, QStringLiteral("f_Hykh")).toString().trimmed(),
                     doc.payments.value(r, QStringLiteral("f_Hyzh")).toString().trimmed(), int(cardType)};
        sum += e.amount;
        if (e.type == paytype::Cash)
            p->cash += e.amount;
        if (e.type == paytype::MemberCard)
            p->memberCard += e.amount;
        if (e.type == paytype::CustomerAccount) {
            if (e.card.isEmpty())
                return Refuse(message, row + QStringLiteral("：退回客户帐户没有客户编码"));
            // A refund to a customer account needs the customer code, because it keys the account
            // credit.
            p->customerAccounts[e.card] += e.amount;
        }
        p->refunds.append(e);
    }
    // The refunds must add up to the line refunds: a total of 20.00 paid back as 15 cash plus 5.01
    // card is refused.
    if (!MoneyEquals(sum, p->total))
        return Refuse(message, QStringLiteral("退款合计") + Money(sum) + QStringLiteral("与退货金额") +
                                   Money(p->total) + QStringLiteral("不符"));
    // A bank card refund goes back to a transaction of the original.
    for (int r = 0; r < doc.cards.rowCount(); ++r)
        if (!o.serials.contains(doc.cards.value(r, QStringLiteral("f_YposLsh")).toString().trimmed()))
            return Refuse(message, QStringLiteral("银行卡退款第%1行的原交易流水号不是原单").arg(r + 1) +
                                       o.number + QStringLiteral("的交易"));
    return true;
}

// The terminal's refunds are the bank card refund: each approved, of a
// negative amount in fen, adding up to what the return gives back by card.
bool CheckBankCardRefunds(const ReturnDocument& doc, const PreparedReturn& p, QString* message)
{
    // `byCard` sums the bank card refund rows and `fen` sums the negated terminal amounts. 12.34
    // by card is 1234 fen and matches terminal rows of −1000 and −234.
    double byCard = 0;
    for (const PaymentRow& e : p.refunds)
        if (e.type == paytype::BankCard)
            byCard += e.amount;
    qint64 fen = 0;
    for (int r = 0; r < doc.cards.rowCount(); ++r) {
        bool ok = false;
        const qint64 amount =
            doc.cards.value(r, QStringLiteral("f_Jyje")).toString().trimmed().toLongLong(&ok);
        // An amount of "0", a positive one or text that is not a number refuses the whole return.
        if (!ok || amount >= 0)
            return Refuse(message, QStringLiteral("银行卡退款第%1行的金额必须是负数（分）").arg(r + 1));
        fen -= amount;
    }
    if (fen != std::llround(RoundMoney(byCard) * 100))
        return Refuse(message, QStringLiteral("银行卡退款") + Money(byCard) + QStringLiteral("与卡终端退款") +
                                   Money(double(fen) / 100.0) + QStringLiteral("不符"));
    return true;
}

QString ReturnDigest(const ReturnDocument& doc)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // The unit separator 0x1f between the fields keeps one field's end from running into the next
    // field's start.
    h.addData(QStringList{QStringLiteral("return"), doc.number, doc.cashier, doc.original}
                  .join(QChar(0x1f))
                  .toUtf8());
    AddPacketToDigest(h, doc.lines);
    AddPacketToDigest(h, doc.payments);
    AddPacketToDigest(h, doc.cards);
    // A return of untracked lines keeps the digest it always had.
    if (doc.serials.rowCount() > 0)
        AddPacketToDigest(h, doc.serials);
    // The hex SHA-256 is stored in f_Nrzy when the number is claimed, and Unclaimed compares it to
    // tell a retry of the same return from a different one under the same number.
    return QString::fromLatin1(h.result().toHex());
}

// Why the number could not be claimed; a retry of the same return succeeds.
bool Unclaimed(HostContext& ctx, const ReturnDocument& doc, const QString& digest, QString* message)
{
    DataPacket d;
    if (!ctx.store->query(
            QStringLiteral("SELECT l.f_Lx, l.f_Ny, l.f_Nrzy, z.f_Zt FROM tbHostDjhLog l LEFT JOIN "
                           "tbZyda z ON z.f_Zybm = ? WHERE l.f_Djh = ?"),
            {doc.cashier, doc.number}, &d, message))
        return false;
    // With no log row the kind is empty and refused here, so the later reads of row 0 always have
    // a row.
    const QString kind = d.rowCount() ? d.value(0, 0).toString() : QString();
    if (kind != SaleNumberKind && kind != ReturnNumberKind)
        return Refuse(message, QStringLiteral("退货单号") + doc.number + QStringLiteral("不是本店分配的"));
    const QString month = d.value(0, 1).toString();
    if (!month.isEmpty()) {
        DataPacket stored;
        if (!ctx.store->query(
                QStringLiteral("SELECT h.f_Syybm FROM %1 h JOIN tbHostReturn r ON r.f_Djh = h.f_Djh "
                               "WHERE h.f_Djh = ?")
                    .arg(MonthlyTableName(month, QStringLiteral("Xsmxzb"))),
                {doc.number}, &stored, message))
            return false;
        // A single row needs both the header in the logged month and the tbHostReturn row.
        // Together with an equal digest it means this return was already committed, so the retry
        // succeeds without writing anything.
        if (stored.rowCount() == 1 && d.value(0, 2).toString() == digest)
            return true;
        return Refuse(message, QStringLiteral("单据号") + doc.number + QStringLiteral("已经保存在") + month +
                                   QStringLiteral("，本次提交与已保存的内容不同（原单、商品、数量或退款），"
                                                  "没有作任何修改"));
    }
    // No month yet: the claim failed either because the cashier is missing or disabled (f_Zt not
    // 1) or because another till holds the row unfinished.
    if (d.value(0, 3).isNull() || d.value(0, 3).toInt() != 1)
        return Refuse(message, QStringLiteral("收银员") + doc.cashier + QStringLiteral("不存在或已停用"));
    return Refuse(message,
                  QStringLiteral("单据号") + doc.number + QStringLiteral("正由其他收银台保存，请稍后重试"));
}

// Books the returned quantities and refunded amounts against the original,
// each checked by the statement that books it.
bool BookReturnedLines(HostContext& ctx, const Original& o, const PreparedReturn& p, QString* message)
{
    Database& s = *ctx.store;
    for (const ReturnLine& l : p.lines) {
        int n = 0;
        // The INSERT creates the line's counter with the sold quantity only once. The UPDATE
        // matches only while the new total stays within sold plus tolerance, so concurrent tills
        // cannot return more than was sold. With 5 sold and 4 returned, returning 2 gives 6 > 5,
        // no row matches, and the return is refused.
        if (!s.exec(
                QStringLiteral("INSERT INTO tbHostReturnLine (f_Ydjh, f_Dnxh, f_Xssl) VALUES (?, ?, ?) ON "
                               "CONFLICT (f_Ydjh, f_Dnxh) DO NOTHING"),
                {o.number, l.original->line, l.original->sold}, message) ||
            !s.execCount(
                QStringLiteral("UPDATE tbHostReturnLine SET f_Thsl = f_Thsl + ?, f_Thje = f_Thje + ? "
                               "WHERE f_Ydjh = ? AND f_Dnxh = ? AND f_Thsl + ? <= f_Xssl + ?"),
                {l.quantity, l.refund, o.number, l.original->line, l.quantity, QuantityEpsilon}, &n, message))
            return false;
        if (n != 1)
            return Refuse(message, QStringLiteral("原单") + o.number +
                                       QStringLiteral("第%1行的商品").arg(l.original->line + 1) +
                                       l.original->product +
                                       QStringLiteral("已由其他收银台退货，可退数量不足"));
    }
    return true;
}

bool BookRefunds(HostContext& ctx, const Original& o, const PreparedReturn& p, QString* message)
{
    Database& s = *ctx.store;
    // Refund rows of the same kind are merged first, so the cap applies to the kind's whole
    // refund.
    QMap<QString, PaymentRow> byKind;
    for (const PaymentRow& e : p.refunds) {
        PaymentRow& k = byKind[PaymentKey(e.type, e.card)];
        k.type = e.type;
        k.card = e.card;
        k.amount += e.amount;
    }
    for (const PaymentRow& e : std::as_const(byKind)) {
        double paid = 0;
        // Matched by type and trimmed card, as the sale's kinds were keyed; a kind the sale never
        // paid keeps paid 0.
        for (const OriginalPayment& op : o.payments)
            if (op.type == e.type && op.card == e.card)
                paid = op.paid;
        // Cash may take more than it paid: the rest of a refund goes there.
        const bool capped = e.type != paytype::Cash;
        // A card kind that paid 30 cannot refund 40.
        if (capped && e.amount > paid + MoneyEpsilon)
            return Refuse(
                message,
                QStringLiteral("原单") + o.number + QStringLiteral("的付款方式%1").arg(e.type) +
                    (e.card.isEmpty() ? QString() : QStringLiteral("（") + e.card + QStringLiteral("）")) +
                    QStringLiteral("只付了") + Money(paid) + QStringLiteral("，不能退") + Money(e.amount));
        int n = 0;
        // The first refund of a kind stores what it paid as f_Zfje. Capped kinds then grow f_Thje
        // only while it stays within f_Zfje, so another till that refunded meanwhile makes the
        // UPDATE match no row.
        if (!s.exec(QStringLiteral(
                        "INSERT INTO tbHostRefund (f_Ydjh, f_Zffs, f_Hykh, f_Zfje) VALUES (?, ?, ?, ?) ON "
                        "CONFLICT (f_Ydjh, f_Zffs, f_Hykh) DO NOTHING"),
                    {o.number, e.type, e.card, paid}, message) ||
            !s.execCount(
                QStringLiteral("UPDATE tbHostRefund SET f_Thje = f_Thje + ? WHERE f_Ydjh = ? AND f_Zffs = ? "
                               "AND f_Hykh = ?") +
                    (capped ? QStringLiteral(" AND f_Thje + ? <= f_Zfje + ?") : QString()),
                capped ? QVariantList{e.amount, o.number, e.type, e.card, e.amount, MoneyEpsilon}
                       : QVariantList{e.amount, o.number, e.type, e.card},
                &n, message))
            return false;
        // The INSERT guarantees the row exists, so n is 0 only when the cap refused the amount.
        if (n != 1)
            return Refuse(message, QStringLiteral("原单") + o.number +
                                       QStringLiteral("的付款方式%1").arg(e.type) +
                                       QStringLiteral("可退金额不足，已由其他退货单退回"));
    }
    return true;
}

bool StoreReturn(HostContext& ctx, const ReturnDocument& doc, const Original& o, const PreparedReturn& p,
                 QString* message)
{
    Database& s = *ctx.store;
    const QString header = MonthlyTableName(p.month, QStringLiteral("Xsmxzb"));
    // Points are the refund not paid back to a member card, negated and floored at zero: a total
    // of 100 with 30 to the member card gives −70.
    const double points = -std::max(0.0, RoundMoney(p.total - p.memberCard));
    if (!s.exec(
            QStringLiteral("INSERT INTO %1 (f_Djh, f_Bmbm, f_Xjje, f_Xsje, f_Djje, f_Rzrq, f_Zdrq, f_Zdsj, "
                           "f_Syybm, f_Syymc, f_Czybz, f_Yyybm, f_Yyymc, f_Hykh, f_Xsbz, f_Xsfs, f_Jfje) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(header),
            {doc.number, o.group, -RoundMoney(p.cash), -p.total, -p.total, ctx.today(), ctx.today(),
             ctx.stamp(), doc.cashier, doc.cashierName, doc.operatorTag, o.salesperson, o.salespersonName,
             o.memberCard, QStringLiteral("原单号") + o.number, op::ReturnSaleMethod, points},
            message))
        return false;
    const QString lines =
        QStringLiteral("INSERT INTO %1 (f_Djh, f_Dnxh, f_Spbm, f_Spmc, f_Jldw, f_Xssl, f_Xsje, "
                       "f_Xxsj, f_Sl, f_Ssje, f_Yxjj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(MonthlyTableName(p.month, QStringLiteral("xsmxcb")));
    QMap<QString, double> stock;
    for (int i = 0; i < p.lines.size(); ++i) {
        const ReturnLine& l = p.lines[i];
        // The return's own line numbers run 0, 1, … in request order; the column after the net
        // carries minus the difference between refund and net.
        if (!s.exec(lines,
                    {doc.number, i, l.original->product, l.original->name, l.original->unit, -l.quantity,
                     -l.net, -RoundMoney(l.refund - l.net), l.original->taxRate, -l.refund,
                     int(l.original->soldThenPurchased)},
                    message))
            return false;
        // Lines sold then purchased do not go back to stock; the others are summed per product, so
        // two lines of one product make one stock update.
        if (!l.original->soldThenPurchased)
            stock[l.original->product] += l.quantity;
    }
    // Stock goes back to the counter group that sold it, in code order.
    for (auto it = stock.cbegin(); it != stock.cend(); ++it)
        if (!s.exec(QStringLiteral("INSERT INTO tbGzkc (f_Gzbm, f_Spbm, f_Kcsl) VALUES (?, ?, ?) ON CONFLICT "
                                   "(f_Gzbm, f_Spbm) DO UPDATE SET f_Kcsl = tbGzkc.f_Kcsl + excluded.f_Kcsl"),
                    {o.group, it.key(), it.value()}, message))
            return false;
    const QString pay =
        QStringLiteral("INSERT INTO %1 (f_Djh, f_Xh, f_Zffs, f_Zfje, f_Hykh, f_Hyzh, f_Hyklx) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(MonthlyTableName(p.month, QStringLiteral("Xszffs")));
    int row = 0;
    for (const PaymentRow& e : p.refunds)
        if (!s.exec(pay, {doc.number, row++, e.type, -e.amount, e.card, e.account, e.cardType}, message))
            return false;
    // A closing change row of 0 follows the refunds, after the last refund number.
    if (!s.exec(pay, {doc.number, row, int(paytype::Change), 0.0, QString(), QString(), 0}, message))
        return false;
    // In the INSERT's order after f_Djh and f_Xh; each value is read from the request's card rows
    // by name and stored as text.
    static const char* cardColumns[] = {"f_Bmbm", "f_Rzrq", "f_Jydm", "f_Khxx", "f_Jyje",   "f_Jysk",
                                        "f_Jyrq", "f_2gxx", "f_3gxx", "f_zdxx", "f_Poslsh", "f_YposLsh"};
    const QString card =
        QStringLiteral("INSERT INTO %1 (f_Djh, f_Xh, f_Bmbm, f_Rzrq, f_Jydm, f_Khxx, f_Jyje, f_Jysk, "
                       "f_Jyrq, f_2gxx, f_3gxx, f_zdxx, f_Poslsh, f_YposLsh) VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(MonthlyTableName(p.month, QStringLiteral("Xykmx")));
    for (int r = 0; r < doc.cards.rowCount(); ++r) {
        QVariantList binds{doc.number, r};
        for (const char* c : cardColumns)
            binds.append(doc.cards.value(r, QString::fromLatin1(c)).toString());
        if (!s.exec(card, binds, message))
            return false;
    }
    // This row links the return to the sale and both months; ReadCards and Unclaimed find returns
    // through it.
    return s.exec(QStringLiteral("INSERT INTO tbHostReturn (f_Djh, f_Ny, f_Ydjh, f_Yny) VALUES (?, ?, ?, ?)"),
                  {doc.number, p.month, o.number, o.month}, message);
}

// The units the return names fit its lines; they are marked returned, each
// only while the customer has it, so two returns cannot take one unit.
bool TakeBackUnits(HostContext& ctx, const ReturnDocument& doc, const Original& o, const PreparedReturn& p,
                   QString* message)
{
    QList<DocumentUnit> sold;
    QList<ReturnedUnit> given;
    if (!ReadDocumentUnits(*ctx.store, o.number, &sold, message) ||
        !ReadReturnedUnits(doc.serials, &given, message))
        return false;
    // Pairs of original line and returned quantity, which CheckReturnedUnits compares with the
    // units sold and the units named.
    QList<QPair<int, double>> taken;
    for (const ReturnLine& l : p.lines)
        taken.append({l.original->line, l.quantity});
    if (!CheckReturnedUnits(o.number, taken, sold, given, message))
        return false;
    // When no units are named and the check passed, there is nothing to mark.
    if (given.isEmpty())
        return true;
    QStringList serials;
    for (const ReturnedUnit& u : given)
        serials.append(u.serial);
    const QDateTime now = ctx.now();
    return MarkSerialsReturned(*ctx.store, o.number, doc.number, serials,
                               now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), message);
}

// Customers' accounts get the refund back: in the return's month, and in
// the opening balance of each later month already opened.
bool CreditCustomerAccounts(HostContext& ctx, const PreparedReturn& p, QString* message)
{
    // Returns early so a return without customer account refunds never reads the accounting month.
    if (p.customerAccounts.isEmpty())
        return true;
    Database& s = *ctx.store;
    QString latest;
    if (!StoreAccountingMonth(s, &latest, message))
        return false;
    for (auto it = p.customerAccounts.cbegin(); it != p.customerAccounts.cend(); ++it) {
        // Rounded once per customer, then booked negated as f_Sxje in the return's month and added
        // to f_Qcye in later months, so a refund of 50 books −50 and +50.
        const double amount = RoundMoney(it.value());
        if (!s.exec(QStringLiteral(
                        "INSERT INTO %1 (f_Khbm, f_Sxje) VALUES (?, ?) ON CONFLICT (f_Khbm) DO UPDATE SET "
                        "f_Sxje = %1.f_Sxje + excluded.f_Sxje")
                        .arg(MonthlyTableName(p.month, QStringLiteral("mdkhwlyhj"))),
                    {it.key(), -amount}, message))
            return false;
        // Months are compared as text up to the latest accounting month; months whose table does
        // not exist are skipped.
        for (QString m = NextMonth(p.month); m <= latest; m = NextMonth(m)) {
            const QString table = MonthlyTableName(m, QStringLiteral("mdkhwlyhj"));
            if (s.tableExists(table) &&
                !s.exec(QStringLiteral("UPDATE %1 SET f_Qcye = f_Qcye + ? WHERE f_Khbm = ?").arg(table),
                        {amount, it.key()}, message))
                return false;
        }
    }
    return true;
}

// The number is checked and the month tables are set up before the transaction. The claim then
// sets month and digest in one statement, and only on an unclaimed number of an allowed kind with
// an active cashier. A second till's claim therefore touches no row and goes to Unclaimed.
bool RecordOnce(HostContext& ctx, const ReturnDocument& doc, QString* message)
{
    PreparedReturn p;
    if (!CheckReturnNumber(doc.number, message) || !ctx.accountingMonth(&p.month, message) ||
        !ctx.store->ensureMonth(p.month, message))
        return false;
    p.digest = ReturnDigest(doc);
    if (!ctx.store->begin(message))
        return false;
    TransactionGuard guard(*ctx.store);
    int claimed = 0;
    if (!ctx.store->execCount(
            QStringLiteral("UPDATE tbHostDjhLog SET f_Ny = ?, f_Nrzy = ? WHERE f_Djh = ? AND f_Lx "
                           "IN (?, ?) AND f_Ny = '' AND EXISTS (SELECT 1 FROM tbZyda WHERE f_Zybm "
                           "= ? AND f_Zt = 1)"),
            {p.month, p.digest, doc.number, SaleNumberKind, ReturnNumberKind, doc.cashier}, &claimed,
            message))
        return false;
    if (claimed != 1)
        return Unclaimed(ctx, doc, p.digest, message);
    Original o;
    // The sale is read after the claim, inside the transaction. Every step runs in that one
    // transaction, the first failure stops the rest, and the commit comes last.
    if (!ReadOriginal(ctx, doc.original, &o, message) || !PrepareLines(doc, o, &p, message) ||
        !PrepareRefunds(doc, o, &p, message) || !BookReturnedLines(ctx, o, p, message) ||
        !TakeBackUnits(ctx, doc, o, p, message) || !BookRefunds(ctx, o, p, message) ||
        !CheckBankCardRefunds(doc, p, message) || !StoreReturn(ctx, doc, o, p, message) ||
        !AttachCardRefunds(*ctx.store, o.number, doc.number, doc.cards, message) ||
        !CreditCustomerAccounts(ctx, p, message) || !guard.commit(message))
        return false;
    // Logged only after a successful commit.
    qCInfo(lcHostStore).noquote() << "return" << doc.number << "of" << o.number << "refund" << Money(p.total);
    return true;
}

bool Reconnect(Database& db, QString* why)
{
    // True when the connection was never lost or reconnecting worked; `why` explains a failed
    // reconnect.
    return !db.connectionLost() || db.reconnect(why);
}

} // namespace

bool LoadReturnOriginal(HostContext& ctx, const QString& number, ReturnOriginal* out, QString* message)
{
    // Spaces typed around the number are dropped before the lookup.
    const QString n = number.trimmed();
    if (n.isEmpty())
        return Refuse(message, QStringLiteral("请输入原销售单号"));
    Original o;
    QList<DocumentUnit> units;
    if (!ReadOriginal(ctx, n, &o, message) || !ReadDocumentUnits(*ctx.store, n, &units, message))
        return false;
    ToPackets(o, out);
    out->serials = op::PacketWithColumns(op::ReturnSerialColumns);
    // Only units that no return has taken yet are offered, with the line they belong to.
    for (const DocumentUnit& u : units)
        if (u.returnedBy.isEmpty())
            out->serials.appendRow({u.line, u.serial});
    return true;
}

bool AllocateReturnNumber(HostContext& ctx, const QString& cashier, const QString& group, QString* number,
                          QString* message)
{
    // Unless the tbdhscfs parameter is "1", a return takes an ordinary sale number.
    if (Parameter(*ctx.store, "tbdhscfs") != QStringLiteral("1"))
        return AllocateNumber(ctx, NumberKind::Sale, cashier, group, number, message);
    QVariant v;
    bool found = false;
    if (!ctx.store->scalar(QStringLiteral("SELECT f_Zt FROM tbZyda WHERE f_Zybm = ?"), {cashier}, &v, &found,
                           message))
        return false;
    // A separate return number is given only to an existing cashier whose f_Zt is 1.
    if (!found || v.toInt() != 1)
        return Refuse(message, QStringLiteral("收银员") + cashier +
                                   (found ? QStringLiteral("已停用") : QStringLiteral("不存在")) +
                                   QStringLiteral("，不能取退货单号"));
    qint64 n = 0;
    if (!NextCounter(*ctx.store, ReturnNumberKind, QString(), &n, message))
        return false;
    // The counter must fit nine digits: 42 becomes "T000000042", and anything above 999999999 is
    // refused.
    if (n > 999999999)
        return Refuse(message, QStringLiteral("退货单号已用完"));
    *number = QStringLiteral("T%1").arg(n, 9, 10, QLatin1Char('0'));
    // Logged with the return kind and no month; RecordOnce fills in the month when it claims the
    // number.
    return ctx.store->exec(
        QStringLiteral("INSERT INTO tbHostDjhLog (f_Djh, f_Lx, f_Syybm, f_Gzbm, f_Sj) VALUES "
                       "(?, ?, ?, ?, ?)"),
        {*number, ReturnNumberKind, cashier, group, ctx.stamp()}, message);
}

bool RecordReturnDocument(HostContext& ctx, const ReturnDocument& doc, QString* message)
{
    // As a sale: an attempt whose connection broke is repeated whole; the
    // number claim answers a return whose COMMIT went through as a retry.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        QString why;
        if (!Reconnect(*ctx.store, &why))
            return Refuse(message, UnreachableMessage(DatabaseKind::Store, why));
        // Breaks are counted around the attempt. A failure without a new break while still
        // connected is a refusal and is returned as it is.
        const int breaks = ctx.store->connectionBreaks();
        if (RecordOnce(ctx, doc, message))
            return true;
        if (ctx.store->connectionBreaks() == breaks && !ctx.store->connectionLost())
            return false;
        // At most three attempts; the last attempt's message is returned.
        if (attempt == Attempts)
            return false;
    }
}

} // namespace qiantai::host

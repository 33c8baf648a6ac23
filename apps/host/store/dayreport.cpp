/*
 * Builds cashier day reports from the store's monthly sale and pre-sale tables. MonthTables lists
 * the existing tables for the months around the requested dates. A Selection supplies the WHERE
 * clause and its bind values. Reader runs in a fixed order: read once per table set, then
 * readGrants, then finish. Document numbers collected by read are what readGrants and finish later
 * look up. ReadDayReport and ReadPeriodReport check their input and pass it to ReadSelection,
 * which drives that order.
 */
#include "dayreport.h"

#include "base/money.h"
#include "recording.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace qiantai::host {

namespace {

// The names of one month's header, line and payment tables, and whether they hold pre-sale
// documents.
struct Tables {
    QString header, lines, payments;
    bool preSale;
};

// The monthly tables that may hold documents posted on `day`: its month and
// the months next to it (the accounting month may lag or lead the date).
QList<Tables> MonthTables(Database& store, const QDate& first, const QDate& last)
{
    QList<Tables> found;
    // The loop runs from the first day of the month before `first` up to the first day of the
    // month after `last`. For a single day in some month, that visits the previous month, that
    // month and the next month: three months, up to six table sets.
    const QDate end(last.addMonths(1).year(), last.addMonths(1).month(), 1);
    for (QDate d(first.addMonths(-1).year(), first.addMonths(-1).month(), 1); d <= end; d = d.addMonths(1)) {
        const QString month = d.toString(QStringLiteral("yyyyMM"));
        const auto table = [&](const char* suffix) {
            return MonthlyTableName(month, QString::fromLatin1(suffix));
        };
        const Tables sale{table("Xsmxzb"), table("xsmxcb"), table("Xszffs"), false};
        const Tables preSale{table("Yxsmxzb"), table("Yxsmxcb"), table("Yxszffs"), true};
        // Only the header table's existence is checked; the line and payment tables of a kept set
        // are assumed to exist.
        for (const Tables& t : {sale, preSale})
            if (store.tableExists(t.header))
                found.append(t);
    }
    return found;
}

// What the payment and finishing passes need to know about a document read from any of the tables,
// keyed by document number in Reader::documents_.
struct Document {
    QString cashier;
    QString collectedBy; // the document that collected this one
    QString returns;     // a return: the sale it returns
};

// Which documents: those posted on a day, or those made in a period.
struct Selection {
    QString day;
    QString from, to;

    // A period is chosen by a non-empty `from`; `day` is still set for a period, for the report's
    // day field.
    bool period() const { return !from.isEmpty(); }
    QString where(const char* header) const
    {
        // A day matches the posting date exactly. A period matches creation stamps inclusively at
        // both ends, so the bind values must be in the same 14-digit form.
        return period() ? QStringLiteral("%1.f_Zdsj >= ? AND %1.f_Zdsj <= ?").arg(QLatin1String(header))
                        : QStringLiteral("%1.f_Rzrq = ?").arg(QLatin1String(header));
    }
    // f_Zdsj is written YYYYMMDDHHMMSS.
    QVariantList binds() const { return period() ? QVariantList{Stamp(from), Stamp(to)} : QVariantList{day}; }
    // Strips separators, so "YYYY-MM-DD HH:MM:SS" becomes the 14 digits YYYYMMDDHHMMSS. The bounds
    // then compare as strings in the right order.
    static QString Stamp(const QString& time)
    {
        QString digits = time;
        digits.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char(':'));
        return digits;
    }
};

// Accumulates per-cashier figures over every table set passed to read, before anything is filtered
// or rounded.
class Reader {
public:
    Reader(Database& store, const Selection& selection)
        : store_(store), selection_(selection), day_(selection.day)
    {
    }

    // Reads one table set in two queries. The header query gives each document's amounts, its line
    // count and discount sums from subqueries, its sale method and any sale it returns. The
    // payment query then books each payment row to the cashier of its document. Returns false with
    // `error` set as soon as a query fails.
    bool read(const Tables& t, QString* error)
    {
        DataPacket docs;
        if (!store_.query(
                QStringLiteral("SELECT h.f_Djh, h.f_Syybm, h.f_Syymc, h.f_Xsje, h.f_Djje, h.f_Xjje, "
                               "h.f_Gqbz, h.f_Xsbz, (SELECT COUNT(*) FROM %2 l WHERE l.f_Djh = "
                               "h.f_Djh), (SELECT COALESCE(SUM(l.f_Zdzkzr), 0) FROM %2 l WHERE "
                               "l.f_Djh = h.f_Djh), (SELECT COALESCE(SUM(l.f_Sgzkzr), 0) FROM %2 l "
                               "WHERE l.f_Djh = h.f_Djh), h.f_Xsfs, (SELECT r.f_Ydjh FROM tbHostReturn r "
                               "WHERE r.f_Djh = h.f_Djh) FROM %1 h WHERE %3")
                    .arg(t.header, t.lines, selection_.where("h")),
                selection_.binds(), &docs, error))
            return false;
        static const QRegularExpression collectedBy(QStringLiteral("统收单据(\\d+)"));
        for (int r = 0; r < docs.rowCount(); ++r) {
            const QString number = docs.value(r, 0).toString();
            // Column 2 is the cashier's name; cashier() keeps the first name seen for a code.
            CashierDay& c = cashier(docs.value(r, 1).toString(), docs.value(r, 2).toString());
            // Return documents count only as returns, not in documents, lines or totals. They are
            // still recorded in documents_, so their payment rows are treated as refunds below.
            if (!t.preSale && docs.value(r, 11).toInt() == contract::ReturnSaleMethod) {
                ++c.returns;
                c.returnAmount -= docs.value(r, 3).toDouble();
                Document& d = documents_[number];
                d.cashier = c.cashier;
                d.returns = docs.value(r, 12).toString();
                continue;
            }
            ++c.documents;
            c.lines += docs.value(r, 8).toInt();
            c.total += docs.value(r, 3).toDouble();
            c.autoDiscount += docs.value(r, 9).toDouble();
            c.manualDiscount += docs.value(r, 10).toDouble();
            if (t.preSale) {
                ++c.deposits;
                c.depositAmount += docs.value(r, 4).toDouble();
            }
            // Column 6 is the suspension flag. For each flagged document one extra query gets the
            // amount still owed.
            if (docs.value(r, 6).toInt() == 1) {
                // The cash of a suspended document's suspension entry was never
                // taken: it is what the collecting document takes.
                DataPacket owed;
                if (!store_.query(OwedAmountSql(t.header, t.payments), {number}, &owed, error))
                    return false;
                ++c.suspended;
                c.suspendedAmount += owed.value(0, 0).toDouble(); // f_Xjje without payment rows
            }
            Document& d = documents_[number];
            d.cashier = c.cashier;
            // A marker followed by digits in column 7 names the document that collected this one.
            // The collector's cashier is credited in finish, once all tables are read.
            const QRegularExpressionMatch m = collectedBy.match(docs.value(r, 7).toString());
            if (m.hasMatch())
                d.collectedBy = m.captured(1);
        }

        DataPacket pay;
        // The payment query joins the header table so it selects exactly the documents read above.
        // It orders rows by document and sequence.
        if (!store_.query(
                QStringLiteral("SELECT p.f_Djh, p.f_Zffs, p.f_Zfje, p.f_Hykh FROM %1 p JOIN %2 h ON "
                               "h.f_Djh = p.f_Djh WHERE %3 ORDER BY p.f_Djh, p.f_Xh")
                    .arg(t.payments, t.header, selection_.where("h")),
                selection_.binds(), &pay, error))
            return false;
        for (int r = 0; r < pay.rowCount(); ++r) {
            const QString number = pay.value(r, 0).toString();
            const int type = pay.value(r, 1).toInt();
            const double amount = pay.value(r, 2).toDouble();
            const QString card = pay.value(r, 3).toString().trimmed();
            // value() yields an empty Document for a number not read above, so such a payment is
            // booked to an empty cashier code.
            const Document& doc = documents_.value(number);
            CashierDay& c = byCode_[doc.cashier];
            if (!doc.returns.isEmpty()) { // refunds, stored negative
                if (type == paytype::Change)
                    continue;
                // Refund rows are stored negative and subtracted, so the map holds positive
                // amounts. For example, a cash row of -20 adds 20 to refunds[Cash].
                c.refunds[type] -= amount;
                if (type == paytype::MemberCard || type == paytype::Certificate)
                    cards_.append({number, c.cashier, type, card, amount, doc.returns});
                continue;
            }
            if (type == paytype::Change) {
                c.change += amount;
            } else if (type == paytype::Cash && amount < 0) { // the collection row
                c.collectedAmount -= amount;
            } else {
                c.payments[type] += amount;
                if (type == paytype::CustomerAccount)
                    c.customerAccounts[card] += amount;
                if (type == paytype::MemberCard || type == paytype::Certificate)
                    cards_.append({number, c.cashier, type, card, amount});
            }
        }
        return true;
    }

    bool readGrants(QString* error)
    {
        // The window starts the day before the first date and ends before the day after the last.
        // For a day, that is a two-day span ending with that day, compared as yyyy-MM-dd strings.
        const QDate first = selection_.period()
                                ? QDate::fromString(selection_.from.left(10), QStringLiteral("yyyy-MM-dd"))
                                : QDate::fromString(day_, QStringLiteral("yyyyMMdd"));
        const QDate last = selection_.period()
                               ? QDate::fromString(selection_.to.left(10), QStringLiteral("yyyy-MM-dd"))
                               : first;
        DataPacket grants;
        // A document's grants come before it is recorded, possibly the day
        // before.
        if (!store_.query(QStringLiteral("SELECT DISTINCT g.f_Djh, g.f_Qxbm, g.f_Sqr, COALESCE(z.f_Zymc, '') "
                                         "FROM tbHostGrant g LEFT JOIN tbZyda z ON z.f_Zybm = g.f_Sqr WHERE "
                                         "g.f_Sj >= ? AND g.f_Sj < ? ORDER BY 1, 2, 3"),
                          {first.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")),
                           last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))},
                          &grants, error))
            return false;
        for (int r = 0; r < grants.rowCount(); ++r) {
            // Grants for documents outside the selection are dropped. Rows come back sorted, so
            // each cashier's grants are in document, right and grantor order.
            const auto d = documents_.constFind(grants.value(r, 0).toString());
            if (d == documents_.constEnd())
                continue;
            byCode_[d->cashier].grants.append({d.key(), grants.value(r, 1).toString(),
                                               grants.value(r, 2).toString(), grants.value(r, 3).toString()});
        }
        return true;
    }

    // Collector counts are made only here, because a collector may sit in another month's table or
    // come later in the hash. Cashier filtering also happens only here, so collections across
    // cashiers still count. Each cashier is rounded before being added to the total, and the total
    // is rounded again.
    void finish(const QString& only, DayReport* report, QList<StoredCardPayment>* cards)
    {
        for (const Document& d : std::as_const(documents_)) {
            const auto collector = documents_.constFind(d.collectedBy);
            if (collector != documents_.constEnd())
                ++byCode_[collector->cashier].collected;
        }
        report->day = day_;
        report->cashiers.clear();
        report->total = CashierDay();
        // byCode_ is a QMap, so report->cashiers comes out ordered by cashier code.
        for (CashierDay& c : byCode_) {
            if (!only.isEmpty() && c.cashier != only)
                continue;
            Round(c);
            report->cashiers.append(c);
            Add(report->total, c);
        }
        Round(report->total);
        // Card payments are optional; a null `cards` skips them.
        if (cards) {
            cards->clear();
            for (const StoredCardPayment& p : std::as_const(cards_))
                if (only.isEmpty() || p.cashier == only)
                    cards->append(p);
        }
    }

private:
    CashierDay& cashier(const QString& code, const QString& name)
    {
        CashierDay& c = byCode_[code];
        c.cashier = code;
        // The first name read for a code is kept even if later documents carry another name.
        if (c.name.isEmpty())
            c.name = name;
        return c;
    }

    static void Round(CashierDay& c)
    {
        for (double* v : {&c.total, &c.change, &c.depositAmount, &c.suspendedAmount, &c.collectedAmount,
                          &c.autoDiscount, &c.manualDiscount, &c.returnAmount})
            *v = RoundMoney(*v);
        for (double& v : c.payments)
            v = RoundMoney(v);
        for (double& v : c.refunds)
            v = RoundMoney(v);
        for (double& v : c.customerAccounts)
            v = RoundMoney(v);
    }

    static void Add(CashierDay& sum, const CashierDay& c)
    {
        sum.documents += c.documents;
        sum.lines += c.lines;
        sum.total += c.total;
        for (auto it = c.payments.cbegin(); it != c.payments.cend(); ++it)
            sum.payments[it.key()] += it.value();
        sum.change += c.change;
        sum.deposits += c.deposits;
        sum.depositAmount += c.depositAmount;
        sum.suspended += c.suspended;
        sum.suspendedAmount += c.suspendedAmount;
        sum.collected += c.collected;
        sum.collectedAmount += c.collectedAmount;
        for (auto it = c.customerAccounts.cbegin(); it != c.customerAccounts.cend(); ++it)
            sum.customerAccounts[it.key()] += it.value();
        sum.autoDiscount += c.autoDiscount;
        sum.manualDiscount += c.manualDiscount;
        // Grants are concatenated, so the total lists every cashier's grants.
        sum.grants += c.grants;
        sum.returns += c.returns;
        sum.returnAmount += c.returnAmount;
        for (auto it = c.refunds.cbegin(); it != c.refunds.cend(); ++it)
            sum.refunds[it.key()] += it.value();
    }

    Database& store_;
    Selection selection_;
    QString day_;
    // Every cashier met while reading, keyed by code; only finish filters by cashier.
    QMap<QString, CashierDay> byCode_;
    // Keyed by document number across all table sets; a number repeated in another table
    // overwrites the earlier entry.
    QHash<QString, Document> documents_;
    QList<StoredCardPayment> cards_;
};

} // namespace

const QList<PaymentTypeName>& PaymentTypeNames()
{
    // This order sets the order of the payment and refund figures in the text and CSV output.
    static const QList<PaymentTypeName> names = {
        {paytype::Cash, "现金"},
        {paytype::Transfer, "转帐"},
        {paytype::Coupon, "券类"},
        {paytype::BankCard, "信用卡"},
        {paytype::MemberCard, "会员卡"},
        {paytype::Certificate, "福利证"},
        {paytype::CustomerAccount, "消费"},
    };
    return names;
}

double CashierDay::cashToHandIn() const
{
    // For example, cash 500, change 20, suspended 100 and cash refunds 30 give 350 to hand in.
    return RoundMoney(payment(paytype::Cash) - change - suspendedAmount - refund(paytype::Cash));
}

bool IsDayText(const QString& day)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    // Both checks are needed: the regex rejects other lengths and separators, and the date check
    // rejects impossible dates such as the 31st of a 30-day month.
    return digits.match(day).hasMatch() && QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid();
}

namespace {

bool ReadSelection(Database& store, const Selection& selection, const QString& cashier, const QDate& first,
                   const QDate& last, DayReport* report, QList<StoredCardPayment>* cardPayments,
                   QString* error)
{
    // An unknown cashier code fails before any document is read; an empty code means every
    // cashier.
    if (!cashier.isEmpty()) {
        QVariant v;
        bool found = false;
        if (!store.scalar(QStringLiteral("SELECT 1 FROM tbZyda WHERE f_Zybm = ?"), {cashier}, &v, &found,
                          error))
            return false;
        if (!found) {
            *error = QStringLiteral("收银员%1不存在").arg(cashier);
            return false;
        }
    }
    Reader reader(store, selection);
    for (const Tables& t : MonthTables(store, first, last))
        if (!reader.read(t, error))
            return false;
    if (!reader.readGrants(error))
        return false;
    reader.finish(cashier, report, cardPayments);
    return true;
}

} // namespace

// The day is both ends of the month range; the selection matches by posting date.
bool ReadDayReport(Database& store, const DayReportQuery& query, DayReport* report,
                   QList<StoredCardPayment>* cardPayments, QString* error)
{
    if (!IsDayText(query.day)) {
        *error = QStringLiteral("日期%1不是YYYYMMDD格式的日期").arg(query.day);
        return false;
    }
    const QDate day = QDate::fromString(query.day, QStringLiteral("yyyyMMdd"));
    return ReadSelection(store, {query.day, QString(), QString()}, query.cashier, day, day, report,
                         cardPayments, error);
}

bool ReadPeriodReport(Database& store, const QString& cashier, const QString& from, const QString& to,
                      DayReport* report, QString* error)
{
    const QDate first = QDate::fromString(from.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to.left(10), QStringLiteral("yyyy-MM-dd"));
    // `to < from` compares the strings; this orders correctly only when both use the same
    // "YYYY-MM-DD HH:MM:SS" form.
    if (!first.isValid() || !last.isValid() || to < from) {
        *error = QStringLiteral("时段%1至%2不是有效的时段").arg(from, to);
        return false;
    }
    // A period reads no card payments. The report's day is the first date as YYYYMMDD.
    return ReadSelection(store, {first.toString(QStringLiteral("yyyyMMdd")), from, to}, cashier, first, last,
                         report, nullptr, error);
}

} // namespace qiantai::host

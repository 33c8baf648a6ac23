/*
 * Reconciles the store's booked member card and certificate payments with the card server's
 * journal. JournalFromAnswer turns the server's rows into JournalEntry values and stops at the
 * first bad row. ReconcileCardPayments groups both sides by PairKey, after first setting aside
 * reversed charges that a return's negative payment gives back. Reconcile then pairs the payments
 * within each group and reports the leftovers as differences. Groups hold pointers into the
 * caller's lists, so those lists must stay alive for the whole call.
 */
#include "cardreconciliation.h"

#include "base/money.h"

#include <QMap>
#include <QSet>
#include <QVariantMap>

#include <algorithm>

namespace qiantai::host {

namespace {

using Kind = CardDifference::Kind;

// What pairs a payment with a charge.
QString PairKey(const QString& document, int type, const QString& cardNo)
{
    // Example: document "D1" with a member card "8800" gives "D1|" + the type number + "|8800". A
    // certificate drops the card number, giving "D1|" + the type number + "|", so certificates
    // pair only by document and type.
    return document + QLatin1Char('|') + QString::number(type) + QLatin1Char('|') +
           (type == paytype::MemberCard ? cardNo : QString());
}

struct Group {
    QString document;
    int type = 0;
    QList<const StoredCardPayment*> stored;
    QList<const JournalEntry*> charged, reversed;
};

CardDifference Difference(Kind kind, const Group& g, const StoredCardPayment* s, const JournalEntry* j)
{
    CardDifference d;
    d.kind = kind;
    d.document = g.document;
    d.type = g.type;
    // The card number comes from the journal side when there is one, otherwise from the store. A
    // missing side's amount is 0.
    d.cardNo = j ? j->cardNo : s->cardNo;
    d.storeAmount = s ? s->amount : 0;
    d.journalAmount = j ? j->amount : 0;
    return d;
}

// Takes from `from` the first entry whose amount equals `amount`.
const JournalEntry* TakeEqual(QList<const JournalEntry*>& from, double amount)
{
    // Takes the first equal entry in list order and removes it, so each charge pairs at most once.
    for (int i = 0; i < from.size(); ++i)
        if (MoneyEquals(from[i]->amount, amount))
            return from.takeAt(i);
    return nullptr;
}

// Example: stored 50 and 30 against charges 30 and 45, with nothing reversed. Pass one pairs 30
// with 30. Pass two finds no reversed 50. Pass three pairs 50 with the leftover 45 as
// AmountDiffers. Reversed charges still left at the end are never reported.
void Reconcile(Group& g, QList<CardDifference>* out)
{
    QList<const StoredCardPayment*> left;
    for (const StoredCardPayment* s : std::as_const(g.stored))
        if (!TakeEqual(g.charged, s->amount))
            left.append(s);
    QList<const StoredCardPayment*> unpaired;
    for (const StoredCardPayment* s : std::as_const(left)) {
        if (const JournalEntry* j = TakeEqual(g.reversed, s->amount))
            out->append(Difference(Kind::ReversedButBooked, g, s, j));
        else
            unpaired.append(s);
    }
    for (const StoredCardPayment* s : std::as_const(unpaired)) {
        if (!g.charged.isEmpty())
            out->append(Difference(Kind::AmountDiffers, g, s, g.charged.takeFirst()));
        else if (!g.reversed.isEmpty())
            out->append(Difference(Kind::ReversedButBooked, g, s, g.reversed.takeFirst()));
        else
            out->append(Difference(Kind::StoreOnly, g, s, nullptr));
    }
    for (const JournalEntry* j : std::as_const(g.charged))
        out->append(Difference(Kind::JournalOnly, g, nullptr, j));
}

} // namespace

bool JournalFromAnswer(const QVariantList& rows, QList<JournalEntry>* journal, QString* error)
{
    // On a bad row the function returns false with the earlier rows already in `journal`.
    journal->clear();
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap m = rows[i].toMap();
        const QString type = m.value(QStringLiteral("card_type")).toString();
        const QString state = m.value(QStringLiteral("state")).toString();
        bool fenOk = false;
        const qint64 fen = m.value(QStringLiteral("amount_fen")).toLongLong(&fenOk);
        // Row numbers in the message start at 1. A "refund" row passes the check but is not marked
        // reversed, so it counts as a charge.
        if ((type != QLatin1String("0") && type != QLatin1String("1")) || !fenOk ||
            (state != QLatin1String("done") && state != QLatin1String("reversed") &&
             state != QLatin1String("refund"))) {
            *error = QStringLiteral("卡前置机流水第%1行不正确").arg(i + 1);
            return false;
        }
        JournalEntry e;
        e.id = m.value(QStringLiteral("id")).toLongLong();
        e.type = type == QLatin1String("0") ? paytype::MemberCard : paytype::Certificate;
        e.cardNo = m.value(QStringLiteral("card_no")).toString();
        e.document = m.value(QStringLiteral("document_no")).toString();
        e.cashier = m.value(QStringLiteral("cashier_code")).toString();
        // Fen become yuan: an amount_fen of 1250 gives 12.50.
        e.amount = double(fen) / 100.0;
        e.reversed = state == QLatin1String("reversed");
        journal->append(e);
    }
    return true;
}

QList<CardDifference> ReconcileCardPayments(const QList<StoredCardPayment>& stored,
                                            const QList<JournalEntry>& journal)
{
    // A QMap is used so that groups are reconciled in key order. group() creates a group on first
    // use.
    QMap<QString, Group> groups;
    auto group = [&groups](const QString& document, int type, const QString& cardNo) -> Group& {
        Group& g = groups[PairKey(document, type, cardNo)];
        g.document = document;
        g.type = type;
        return g;
    };
    // A return's refund is the charge of the sale it returns given back:
    // such a charge pairs with the sale's payment as charged, and the
    // refund is settled. A refund without one is the store's alone.
    QSet<const JournalEntry*> givenBackByReturn;
    for (const StoredCardPayment& s : stored) {
        // A payment that is not negative, or that names no original sale, is paired in its own
        // document.
        if (s.amount >= 0 || s.original.isEmpty()) {
            group(s.document, s.type, s.cardNo).stored.append(&s);
            continue;
        }
        const QString key = PairKey(s.original, s.type, s.cardNo);
        const JournalEntry* back = nullptr;
        // Looks for a reversed charge of the original sale with the same type and card, whose
        // amount equals the refund's magnitude. A refund of -20 on a return of sale S1 finds S1's
        // reversed 20. When several match, the last one wins.
        for (const JournalEntry& j : journal)
            if (j.reversed && !givenBackByReturn.contains(&j) &&
                PairKey(j.document, j.type, j.cardNo) == key && MoneyEquals(j.amount, -s.amount))
                back = &j;
        if (back)
            givenBackByReturn.insert(back);
        else
            group(s.document, s.type, s.cardNo).stored.append(&s);
    }
    for (const JournalEntry& j : journal) {
        Group& g = group(j.document, j.type, j.cardNo);
        (j.reversed && !givenBackByReturn.contains(&j) ? g.reversed : g.charged).append(&j);
    }
    QList<CardDifference> out;
    for (Group& g : groups)
        Reconcile(g, &out);
    // The sort is stable and looks only at the document, so differences within one document keep
    // their group and pairing order.
    std::stable_sort(out.begin(), out.end(), [](const CardDifference& a, const CardDifference& b) {
        return a.document < b.document;
    });
    return out;
}

QString DifferenceKindText(CardDifference::Kind kind)
{
    switch (kind) {
    case Kind::StoreOnly:
        return QStringLiteral("仅门店有");
    case Kind::JournalOnly:
        return QStringLiteral("仅卡前置机有");
    case Kind::AmountDiffers:
        return QStringLiteral("金额不符");
    case Kind::ReversedButBooked:
        return QStringLiteral("已冲正但门店已记账");
    }
    // Reached only for a value outside the four kinds.
    return {};
}

} // namespace qiantai::host

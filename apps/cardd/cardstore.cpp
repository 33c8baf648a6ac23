/*
 * Keeps member cards, welfare certificates and the card_journal in an SQL database reached through
 * Connection, Rows and Exec, each public method opening its own Connection on location_. A charge,
 * a give-back or a refund runs in one transaction on a request_key ("pay:" plus the payment id, or
 * "refund:" plus the refund id), reading that key's journal row first. A repeat of the key is
 * answered from the row instead of touching the card again, and the key's uniqueness settles twins
 * that race. Tests of balance, certificate state, password lock and refunded amount sit in the
 * WHERE clause of the UPDATE that acts on them, judged by numRowsAffected, so concurrent requests
 * cannot both pass a test meant for one. paymentStatus can close a never-charged id with a "void"
 * row so that a late charge cannot book under it.
 */
#include "cardstore.h"

#include "cardclock.h"
#include "cardconnection.h"
#include "logtext.h"

#include "base/logcategories.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace qiantai::cardd {

namespace {

// ISO text: journalForDay and the clean-up of closed ids compare created_at as text, which orders
// correctly only while every row is written in this same format.
QString Now()
{
    return CardClockNow().toString(Qt::ISODate);
}

// How long a payment id closed without a charge is kept: far longer than a
// charge on its way can take.
constexpr qint64 ClosedIdSeconds = 3600;

// Two decimals for refusal texts: 5000 fen reads "50.00".
QString Yuan(qint64 fen)
{
    return QString::number(double(fen) / 100.0, 'f', 2);
}

// A journal row's state: charged, given back, or a payment id closed
// without a charge.
const QString Charged = QStringLiteral("done");
const QString GivenBack = QStringLiteral("reversed");
const QString Closed = QStringLiteral("void");
// Refund rows keep their amount as a negative number of fen.
const QString Refunded = QStringLiteral("refund");

// The prefix keeps payment ids and refund ids apart in the one request_key column; reverseJournal
// tells payments from refunds by it.
QString PaymentKey(const QString& paymentId)
{
    return QStringLiteral("pay:") + paymentId;
}

QString RefundKey(const QString& refundId)
{
    return QStringLiteral("refund:") + refundId;
}

// "frozen" and "lost" have texts of their own; any other status that is not active gets the
// general refusal.
QString StatusRefusal(const QString& status)
{
    if (status == QLatin1String("frozen"))
        return QStringLiteral("会员卡已冻结");
    if (status == QLatin1String("lost"))
        return QStringLiteral("会员卡已挂失");
    return QStringLiteral("会员卡不可用");
}

template <typename Answer> Answer Refusal(const QString& text)
{
    Answer a;
    a.outcome = Outcome::Refused;
    a.message = text;
    return a;
}

template <typename Answer> Answer FailedAnswer(const QString& text)
{
    Answer a;
    a.outcome = Outcome::Failed;
    a.message = text;
    return a;
}

// The journal row of `key`, if there is one.
bool FindJournal(Connection& c, const QString& key, qint64* id, QString* error)
{
    // *id is 0 when no row has the key; callers read 0 as "no row".
    Rows q(c);
    if (!Exec(q, QStringLiteral("SELECT id FROM card_journal WHERE request_key = ?"), {key}, error))
        return false;
    *id = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

// The columns ReadJournal reads by request_key; on a refund row amountFen is negative and
// saleDocumentNo names the sale.
struct JournalRow {
    qint64 id = 0; // 0: no row
    QString state;
    QString cardType;
    QString cardNo;
    QString documentNo;
    qint64 amountFen = 0;
    QString till; // who charged (or closed the id); empty on rows older than the column
    qint64 refundedFen = 0;
    QString saleDocumentNo; // a refund's sale
};

// The row is reset first, so a key with no row leaves id 0 rather than values from an earlier
// read.
bool ReadJournal(Connection& c, const QString& key, JournalRow* row, QString* error)
{
    Rows q(c);
    if (!Exec(q,
              QStringLiteral("SELECT id, state, card_type, card_no, document_no, amount_fen, till,"
                             " refunded_fen, sale_document_no FROM card_journal WHERE request_key = ?"),
              {key}, error))
        return false;
    *row = JournalRow();
    if (q.next())
        *row = {q.value(0).toLongLong(), q.value(1).toString(),   q.value(2).toString(),
                q.value(3).toString(),   q.value(4).toString(),   q.value(5).toLongLong(),
                q.value(6).toString(),   q.value(7).toLongLong(), q.value(8).toString()};
    return true;
}

// The new row is always in state Charged; its id is not taken from the insert but read back by
// request_key once the insert has added exactly one row.
bool InsertJournal(Connection& c, const QString& key, const QString& type, const Charge& charge,
                   const QVariant& balanceAfter, qint64* id, QString* error)
{
    Rows q(c);
    if (!Exec(
            q,
            QStringLiteral(
                "INSERT INTO card_journal (request_key, card_type, card_no, document_no, unit_code,"
                " amount_fen, balance_after_fen, cashier_code, cashier_name, station_no, created_at, state,"
                " till) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (request_key) DO NOTHING"),
            {key, type, charge.cardNo, charge.documentNo, charge.unitCode, charge.amountFen, balanceAfter,
             charge.cashierCode, charge.cashierName, charge.stationNo, Now(), Charged, charge.till},
            error))
        return false;
    // A twin of the same payment (or the status question that closed its
    // id) came first: no error, so that the transaction stays usable.
    if (q.numRowsAffected() != 1) {
        *error = QStringLiteral("payment id taken meanwhile");
        return false;
    }
    return FindJournal(c, key, id, error);
}

// Done, booked as journal row `id`.
ChargeAnswer Booked(qint64 id)
{
    ChargeAnswer a;
    a.outcome = Outcome::Done;
    a.journalId = id;
    return a;
}

// Done with the first booking's id, flagged so callers know nothing was charged again.
ChargeAnswer Replayed(qint64 id)
{
    ChargeAnswer a = Booked(id);
    a.replayed = true;
    return a;
}

// A write transaction on one payment id: its journal row read first.
class PaymentTransaction {
public:
    // Begins a transaction on the payment's key; the other constructor takes any journal key as
    // given, its bool only choosing that overload.
    PaymentTransaction(const StoreLocation& location, const QString& paymentId)
        : PaymentTransaction(location, PaymentKey(paymentId), true)
    {
    }
    // On a journal key of its own (a refund's).
    PaymentTransaction(const StoreLocation& location, const QString& journalKey, bool)
        : c(location), key(journalKey)
    {
        // Connect, begin and read the key's row, each step only after the one before succeeded;
        // failure_ keeps the failing step's message and ok() turns false. On success the
        // transaction stays open for the caller, who must commit or end it through fail() or
        // refuse(), both of which roll back.
        if (!c.ok())
            failure_ = c.error();
        else if (!c.begin())
            failure_ = c.lastError();
        else if (!ReadJournal(c, key, &row, &error)) {
            failure_ = error;
            c.rollback();
        }
    }
    // False when the transaction could not begin; failed() says why.
    bool ok() const { return failure_.isNull(); }
    // For a transaction that never began, so there is nothing to roll back.
    ChargeAnswer failed() const { return FailedAnswer<ChargeAnswer>(failure_); }
    ChargeAnswer fail(const QString& text)
    {
        c.rollback();
        return FailedAnswer<ChargeAnswer>(text);
    }
    ChargeAnswer refuse(const QString& text)
    {
        c.rollback();
        return Refusal<ChargeAnswer>(text);
    }

    Connection c;
    const QString key;
    JournalRow row;
    QString error;

private:
    QString failure_;
};

// A payment id met again: its first charge stands, for that charge only.
ChargeAnswer Repeat(const JournalRow& row, const QString& type, const Charge& charge)
{
    // Another till's id tells this one nothing of that payment.
    if (row.till != charge.till)
        return Refusal<ChargeAnswer>(QStringLiteral("支付编号已用于另一笔支付"));
    // A closed id and a given-back charge are not repeats of a live charge: the till must pay
    // again under a new id.
    if (row.state == Closed)
        return Refusal<ChargeAnswer>(QStringLiteral("该笔支付已作废,请重新支付"));
    if (row.state == GivenBack)
        return Refusal<ChargeAnswer>(QStringLiteral("该笔支付已撤销,请重新支付"));
    // The amount is compared only for members: a certificate's journal row keeps its face value,
    // not the amount the till sent, so comparing it would refuse every genuine certificate repeat.
    if (row.cardType != type || row.cardNo != charge.cardNo || row.documentNo != charge.documentNo ||
        (type == QLatin1String("0") && row.amountFen != charge.amountFen))
        return Refusal<ChargeAnswer>(QStringLiteral("支付编号已用于另一笔支付"));
    return Replayed(row.id);
}

// After a failed insert: a concurrent twin of the same payment (or the
// status question that closed its id) may have won.
ChargeAnswer AfterFailedInsert(const StoreLocation& location, const QString& key, const QString& type,
                               const Charge& charge, const QString& insertError)
{
    // A fresh connection, as the caller has rolled its transaction back; a single read needs no
    // transaction. If the read fails or finds no row, the insert's own error is the answer.
    Connection c(location);
    JournalRow row;
    QString error;
    if (c.ok() && ReadJournal(c, key, &row, &error) && row.id != 0)
        return Repeat(row, type, charge);
    return FailedAnswer<ChargeAnswer>(insertError);
}

// The card's own part of a charge, inside the payment's transaction: it
// debits the card and may set what the journal keeps (the amount charged,
// the balance after), or answers with a refusal or failure it rolled back.
using Debit =
    std::function<std::optional<ChargeAnswer>(PaymentTransaction&, Charge* journal, QVariant* balanceAfter)>;

// One charge per payment id: a repeat of the id is answered from its
// journal row without a second debit.
ChargeAnswer ChargeOnce(const StoreLocation& location, const Charge& charge, const QString& type,
                        const Debit& debit)
{
    // Begin and read the key's row; a row means a repeat, answered without a debit. Otherwise
    // debit the card, insert the journal row and commit, all in the one transaction.
    PaymentTransaction t(location, charge.paymentId);
    if (!t.ok())
        return t.failed();
    // Rolled back because nothing was written.
    if (t.row.id != 0) {
        t.c.rollback();
        return Repeat(t.row, type, charge);
    }
    // A copy, so the debit may change what the journal keeps (a certificate's face value) without
    // touching the caller's charge.
    Charge journal = charge;
    QVariant balanceAfter;
    // A debit that answers has already rolled the transaction back.
    if (const std::optional<ChargeAnswer> answer = debit(t, &journal, &balanceAfter))
        return *answer;
    qint64 id = 0;
    if (!InsertJournal(t.c, t.key, type, journal, balanceAfter, &id, &t.error)) {
        // Rolling back undoes the debit before the twin is looked for, so a lost race never leaves
        // the card debited twice.
        t.c.rollback();
        return AfterFailedInsert(location, t.key, type, journal, t.error);
    }
    if (!t.c.commit())
        return t.fail(t.c.lastError());
    return Booked(id);
}

// Commits when `done`, else rolls back and fails with `error`, the failed
// statement's message.
Result<> CommitOrRollBack(Connection& c, bool done, const QString& error)
{
    // When done is true but the commit fails, the message is the commit's error, since `error` is
    // then empty; either way the transaction is rolled back.
    if (done && c.commit())
        return {};
    const QString message = done ? c.lastError() : error;
    c.rollback();
    return Failure{message};
}

QString NoSuchPayment()
{
    return QStringLiteral("没有这笔支付");
}

// Gives the charge of `paymentId` back (balance or certificate), once.
// `till`: only for the till that charged; null: for the store itself.
ChargeAnswer GiveBack(const StoreLocation& location, const QString& paymentId, const QString* till)
{
    PaymentTransaction t(location, paymentId);
    if (!t.ok())
        return t.failed();
    const JournalRow& row = t.row;
    // An unknown id, a closed id and another till's id all get the same refusal, so a till learns
    // nothing of ids it did not use.
    if (row.id == 0 || row.state == Closed || (till && row.till != *till))
        return t.refuse(NoSuchPayment());
    // A second give-back is a repeat: answered as done with the replayed flag, and nothing is
    // credited again.
    if (row.state == GivenBack) {
        t.c.rollback();
        return Replayed(row.id);
    }
    // A return gave part of it back already: the rest goes back by refunds.
    if (row.refundedFen != 0)
        return t.refuse(QStringLiteral("这笔支付已有退货退款,不能撤销"));
    Rows q(t.c);
    const bool member = row.cardType == QLatin1String("0");
    // A member's amount goes back on the balance; a certificate returns to unused only while it is
    // still marked used for this charge's document.
    const bool done =
        member
            ? Exec(q,
                   QStringLiteral("UPDATE member_card SET balance_fen = balance_fen + ? WHERE card_no = ?"),
                   {row.amountFen, row.cardNo}, &t.error)
            : Exec(q,
                   QStringLiteral(
                       "UPDATE welfare_certificate SET state = 'unused', used_document_no = NULL,"
                       " used_unit_code = NULL, used_at = NULL WHERE certificate_no = ? AND state = 'used'"
                       " AND used_document_no = ?"),
                   {row.cardNo, row.documentNo}, &t.error);
    if (!done)
        return t.fail(t.error);
    // No row changed: the member card is gone, or the certificate is no longer used for this
    // document.
    if (q.numRowsAffected() != 1)
        return t.refuse(QStringLiteral("这笔支付的卡或券已变更,不能撤销"));
    // The state changes only while no refund took part of the charge.
    if (!Exec(q,
              QStringLiteral(
                  "UPDATE card_journal SET state = ? WHERE id = ? AND state = ? AND refunded_fen = 0"),
              {GivenBack, row.id, Charged}, &t.error))
        return t.fail(t.error);
    if (q.numRowsAffected() != 1)
        return t.refuse(QStringLiteral("这笔支付已有退货退款,不能撤销"));
    if (!t.c.commit())
        return t.fail(t.c.lastError());
    qCInfo(lcCardServer).noquote() << "journal" << row.id << "given back for"
                                   << (till ? LogText(*till) : QStringLiteral("the store"));
    return Booked(row.id);
}

} // namespace

Result<StoreLocation> ParseStoreLocation(const QString& text)
{
    StoreLocation l;
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text);
        if (!url.isValid() || url.path().size() < 2)
            return Failure{QStringLiteral("PostgreSQL URL without a database: %1")
                               .arg(url.toString(QUrl::RemovePassword))};
        l.driver = QStringLiteral("QPSQL");
        l.database = url.path().mid(1);
        // As the host reads its URLs: the query's host (a socket folder
        // too), port and user stand in for those the URL leaves out.
        const QUrlQuery query(url);
        l.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        if (l.host.isEmpty())
            l.host = url.host();
        l.port = url.port(-1) > 0 ? url.port() : query.queryItemValue(QStringLiteral("port")).toInt();
        if (l.port <= 0)
            l.port = -1;
        l.user = url.userName(QUrl::FullyDecoded);
        if (l.user.isEmpty())
            l.user = query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
        // The password comes only from the URL's user part, never from its query.
        l.password = url.password(QUrl::FullyDecoded);
    } else if (text.isEmpty()) {
        return Failure{QStringLiteral("no database given")};
    } else {
        l.database = text.startsWith(QLatin1String("sqlite:")) ? text.mid(7) : text;
    }
    return l;
}

CardStore::CardStore(StoreLocation location) : location_(std::move(location)) {}

CardStore::~CardStore()
{
    Connection::forget(location_);
}

Result<> CardStore::initialise()
{
    if (location_.driver == QLatin1String("QSQLITE") && !location_.database.isEmpty() &&
        location_.database != QLatin1String(":memory:")) {
        // Created here, before SQLite would make it with the umask's mode;
        // its -wal and -shm files take the mode of the database.
        const QByteArray path = QFile::encodeName(location_.database);
        // With O_EXCL the open fails when the file already exists, so an existing database keeps
        // its mode; that failure is ignored.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // The tables come from the migration files as the connection opens.
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    return {};
}

// Closed ids do not count: a journal that holds only ids closed by status questions reads as
// empty, while refunds and give-backs count.
Result<bool> CardStore::hasJournal()
{
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    Rows q(c);
    QString error;
    if (!Exec(q, QStringLiteral("SELECT COUNT(*) FROM card_journal WHERE state <> ?"), {Closed}, &error))
        return Failure{error};
    if (!q.next())
        return Failure{QStringLiteral("no count")};
    return q.value(0).toLongLong() > 0;
}

// All three tables go in one transaction; the loop stops at the first failed DELETE and
// CommitOrRollBack then rolls every deletion back.
Result<> CardStore::eraseAll()
{
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    if (!c.begin())
        return Failure{c.lastError()};
    Rows q(c);
    bool done = true;
    QString error;
    for (const char* table : {"card_journal", "member_card", "welfare_certificate"}) {
        done = q.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), {}, &error);
        if (!done)
            break;
    }
    return CommitOrRollBack(c, done, error);
}

// The hash is made before any connection opens, so a failed hash writes nothing. The card is
// replaced whole, delete then insert in one transaction, and an empty status becomes "active".
Result<> CardStore::putMemberCard(const MemberCard& card, const std::string& password, HashCost cost)
{
    const std::string hash = HashPassword(password, cost);
    if (hash.empty())
        return Failure{QStringLiteral("password hashing failed")};
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    if (!c.begin())
        return Failure{c.lastError()};
    Rows q(c);
    QString error;
    const bool done =
        Exec(q, QStringLiteral("DELETE FROM member_card WHERE card_no = ?"), {card.cardNo}, &error) &&
        Exec(q,
             QStringLiteral(
                 "INSERT INTO member_card (card_no, member_account, password_hash, balance_fen, points,"
                 " status) VALUES (?, ?, ?, ?, ?, ?)"),
             {card.cardNo, card.memberAccount, QString::fromStdString(hash), card.balanceFen, card.points,
              card.status.isEmpty() ? QStringLiteral("active") : card.status},
             &error);
    // Finished so the statement lets go of its result before the commit.
    q.finish();
    return CommitOrRollBack(c, done, error);
}

Result<> CardStore::putCertificate(const Certificate& certificate)
{
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    if (!c.begin())
        return Failure{c.lastError()};
    Rows q(c);
    QString error;
    const bool done =
        Exec(q, QStringLiteral("DELETE FROM welfare_certificate WHERE certificate_no = ?"),
             {certificate.certificateNo}, &error) &&
        Exec(q,
             QStringLiteral(
                 "INSERT INTO welfare_certificate (certificate_no, face_value_fen, deduction_fen, state)"
                 " VALUES (?, ?, ?, ?)"),
             {certificate.certificateNo, certificate.faceValueFen, certificate.deductionFen,
              certificate.state.isEmpty() ? QStringLiteral("unused") : certificate.state},
             &error);
    q.finish();
    return CommitOrRollBack(c, done, error);
}

// Every password is hashed before the transaction begins. Cards and then certificates are inserted
// in one transaction, and the first one already in the database or failing to insert rolls back
// the whole batch. *failedRow is the failing index within whichever list was being inserted, and
// -1 after success. Unlike putMemberCard and putCertificate, empty statuses are stored as given.
Result<> CardStore::insertCards(const QList<MemberCard>& cards, const QList<std::string>& passwords,
                                const QList<Certificate>& certificates, HashCost cost, int* failedRow)
{
    QStringList hashes;
    for (const std::string& password : passwords) {
        hashes << QString::fromStdString(HashPassword(password, cost));
        if (hashes.last().isEmpty())
            return Failure{QStringLiteral("password hashing failed")};
    }
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    if (!c.begin())
        return Failure{c.lastError()};
    Rows q(c);
    QString error;
    const QString exists = QStringLiteral("%1 is already in the database");
    for (int i = 0; i < cards.size(); ++i) {
        const MemberCard& card = cards[i];
        *failedRow = i;
        // A failed SELECT leaves known false but sets error, which the test below also catches.
        const bool known =
            Exec(q, QStringLiteral("SELECT 1 FROM member_card WHERE card_no = ?"), {card.cardNo}, &error) &&
            q.next();
        if (known)
            error = exists.arg(card.cardNo);
        if (known || !error.isEmpty() ||
            !Exec(
                q,
                QStringLiteral("INSERT INTO member_card (card_no, member_account, password_hash, balance_fen,"
                               " points, status) VALUES (?, ?, ?, ?, ?, ?)"),
                {card.cardNo, card.memberAccount, hashes.value(i), card.balanceFen, card.points, card.status},
                &error))
            return CommitOrRollBack(c, false, error);
    }
    for (int i = 0; i < certificates.size(); ++i) {
        const Certificate& certificate = certificates[i];
        *failedRow = i;
        const bool known =
            Exec(q, QStringLiteral("SELECT 1 FROM welfare_certificate WHERE certificate_no = ?"),
                 {certificate.certificateNo}, &error) &&
            q.next();
        if (known)
            error = exists.arg(certificate.certificateNo);
        if (known || !error.isEmpty() ||
            !Exec(q,
                  QStringLiteral(
                      "INSERT INTO welfare_certificate (certificate_no, face_value_fen, deduction_fen,"
                      " state) VALUES (?, ?, ?, ?)"),
                  {certificate.certificateNo, certificate.faceValueFen, certificate.deductionFen,
                   certificate.state},
                  &error))
            return CommitOrRollBack(c, false, error);
    }
    *failedRow = -1;
    q.finish();
    return CommitOrRollBack(c, true, QString());
}

// Goes through putMemberCard and putCertificate, so existing entries with these numbers are
// replaced; the frozen card and the void certificate exercise the refusal paths.
Result<> CardStore::putDemoData(HashCost cost)
{
    const struct {
        MemberCard card;
        const char* password;
    } cards[] = {
        {{QStringLiteral("8800000001"), QStringLiteral("M00000001"), 50000, 1200, QStringLiteral("active")},
         "123456"},
        {{QStringLiteral("8800000002"), QStringLiteral("M00000002"), 10000, 300, QStringLiteral("active")},
         "654321"},
        {{QStringLiteral("8800000003"), QStringLiteral("M00000003"), 5000, 0, QStringLiteral("frozen")},
         "111111"},
    };
    for (const auto& c : cards) {
        if (Result<> put = putMemberCard(c.card, c.password, cost); !put)
            return put;
    }
    const Certificate certificates[] = {
        {QStringLiteral("7700000001"), 5000, 0, QStringLiteral("unused")},
        {QStringLiteral("7700000002"), 5000, 0, QStringLiteral("unused")},
        {QStringLiteral("7700000003"), 10000, 2000, QStringLiteral("unused")},
        {QStringLiteral("7700000004"), 5000, 0, QStringLiteral("void")},
    };
    for (const auto& c : certificates) {
        if (Result<> put = putCertificate(c); !put)
            return put;
    }
    return {};
}

// Made once, on first use and under the mutex, at passwordCost_; later calls return the same
// string.
const std::string& CardStore::unknownCardHash()
{
    std::lock_guard<std::mutex> lock(unknownCardHashMutex_);
    if (unknownCardHash_.empty())
        unknownCardHash_ = HashPassword("no card has this password", passwordCost_);
    return unknownCardHash_;
}

QString CardOrPasswordRefusal()
{
    return QStringLiteral("会员卡号或密码错误");
}

// Reads the card, refuses a missing or inactive one, counts the guess under the lock test, then
// checks the password. Each statement runs on its own, with no transaction around them, which is
// why the count and the lock test share one statement.
MemberAnswer CardStore::queryMember(const QString& cardNo, const std::string& password,
                                    const LockPolicy& policy)
{
    Connection c(location_);
    if (!c.ok())
        return FailedAnswer<MemberAnswer>(c.error());
    Rows q(c);
    QString error;
    if (!Exec(q,
              QStringLiteral("SELECT member_account, password_hash, balance_fen, points, status FROM"
                             " member_card WHERE card_no = ?"),
              {cardNo}, &error))
        return FailedAnswer<MemberAnswer>(error);
    if (!q.next()) {
        // The same work as a wrong password, so that time tells nothing.
        VerifyPassword(unknownCardHash(), password);
        return Refusal<MemberAnswer>(CardOrPasswordRefusal());
    }
    MemberAnswer a;
    a.card.cardNo = cardNo;
    a.card.memberAccount = q.value(0).toString();
    const std::string hash = q.value(1).toString().toStdString();
    a.card.balanceFen = q.value(2).toLongLong();
    a.card.points = q.value(3).toLongLong();
    a.card.status = q.value(4).toString();
    q.finish();
    // The card's state first: a card that may not pay takes no guesses.
    if (a.card.status != QLatin1String("active"))
        return Refusal<MemberAnswer>(StatusRefusal(a.card.status));
    // A guess is counted before it is checked, in the statement that tests
    // the lock: guesses at once can never check more than the policy allows.
    const int attempts = qMax(1, policy.attempts);
    const QString now = Now();
    // With attempts 3, wrong guesses move failed_attempts from 0 to 1, 2 and 3; a fourth guess,
    // even with the right password, matches no row and is refused. A locked_until that has passed
    // is cleared by this same statement.
    if (!Exec(
            q,
            QStringLiteral("UPDATE member_card SET failed_attempts = failed_attempts + 1, locked_until = NULL"
                           " WHERE card_no = ? AND status = 'active' AND failed_attempts < ? AND"
                           " (locked_until IS NULL OR locked_until <= ?)"),
            {cardNo, attempts, now}, &error))
        return FailedAnswer<MemberAnswer>(error);
    if (q.numRowsAffected() != 1)
        return Refusal<MemberAnswer>(QStringLiteral("会员卡密码错误次数过多,已锁定,请稍后再试"));
    // Only the guess that brought the count up to attempts matches failed_attempts >= ?, so it
    // resets the count to 0 and sets locked_until to now plus policy.minutes; earlier wrong
    // guesses change nothing here. With 0 minutes the lock is over at once.
    if (!VerifyPassword(hash, password)) {
        // The last guess allowed locks the card; the count starts again
        // once the lock is over.
        const QString until =
            CardClockNow().addSecs(qint64(qMax(0, policy.minutes)) * 60).toString(Qt::ISODate);
        if (!Exec(q,
                  QStringLiteral(
                      "UPDATE member_card SET failed_attempts = 0, locked_until = ? WHERE card_no = ?"
                      " AND failed_attempts >= ?"),
                  {until, cardNo, attempts}, &error))
            return FailedAnswer<MemberAnswer>(error);
        return Refusal<MemberAnswer>(CardOrPasswordRefusal());
    }
    // A right password clears the count, so only wrong guesses in a row lead to a lock.
    if (!Exec(q, QStringLiteral("UPDATE member_card SET failed_attempts = 0 WHERE card_no = ?"), {cardNo},
              &error))
        return FailedAnswer<MemberAnswer>(error);
    a.outcome = Outcome::Done;
    return a;
}

// "used" and any other state but "unused" get separate refusals.
CertificateAnswer CardStore::queryCertificate(const QString& certificateNo)
{
    Connection c(location_);
    if (!c.ok())
        return FailedAnswer<CertificateAnswer>(c.error());
    Rows q(c);
    QString error;
    if (!Exec(q,
              QStringLiteral("SELECT face_value_fen, deduction_fen, state FROM welfare_certificate"
                             " WHERE certificate_no = ?"),
              {certificateNo}, &error))
        return FailedAnswer<CertificateAnswer>(error);
    if (!q.next())
        return Refusal<CertificateAnswer>(QStringLiteral("福利证不存在"));
    CertificateAnswer a;
    a.certificate = {certificateNo, q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()};
    if (a.certificate.state == QLatin1String("used"))
        return Refusal<CertificateAnswer>(QStringLiteral("福利证已使用"));
    if (a.certificate.state != QLatin1String("unused"))
        return Refusal<CertificateAnswer>(QStringLiteral("福利证已作废"));
    a.outcome = Outcome::Done;
    return a;
}

// Checked before any connection opens. The debit captures charge by reference, which holds because
// ChargeOnce calls it before returning.
ChargeAnswer CardStore::chargeMember(const Charge& charge)
{
    if (charge.paymentId.isEmpty())
        return Refusal<ChargeAnswer>(QStringLiteral("缺少支付编号"));
    if (charge.amountFen <= 0)
        return Refusal<ChargeAnswer>(QStringLiteral("支付金额无效"));
    return ChargeOnce(
        location_, charge, QStringLiteral("0"),
        [&charge](PaymentTransaction& t, Charge*, QVariant* balanceAfter) -> std::optional<ChargeAnswer> {
            Rows q(t.c);
            if (!Exec(q,
                      QStringLiteral("SELECT member_account, balance_fen, status FROM member_card "
                                     "WHERE card_no = ?"),
                      {charge.cardNo}, &t.error))
                return t.fail(t.error);
            if (!q.next())
                return t.refuse(QStringLiteral("会员卡不存在"));
            const QString account = q.value(0).toString();
            const qint64 balance = q.value(1).toLongLong();
            const QString status = q.value(2).toString();
            q.finish();
            // The member account the till sent must match the card's.
            if (account != charge.memberAccount)
                return t.refuse(QStringLiteral("会员帐号与卡号不符"));
            if (status != QLatin1String("active"))
                return t.refuse(StatusRefusal(status));
            // The balance test and the debit are one statement.
            if (!Exec(q,
                      QStringLiteral("UPDATE member_card SET balance_fen = balance_fen - ? WHERE "
                                     "card_no = ? AND balance_fen >= ?"),
                      {charge.amountFen, charge.cardNo, charge.amountFen}, &t.error))
                return t.fail(t.error);
            // No row changed: the balance was short when the statement ran. The text shows the
            // balance read above, so an 8000-fen charge on 5000 fen names "50.00".
            if (q.numRowsAffected() != 1)
                return t.refuse(QStringLiteral("会员卡余额不足,余额%1元").arg(Yuan(balance)));
            // Read again inside the transaction for the journal's balance_after_fen.
            if (!Exec(q, QStringLiteral("SELECT balance_fen FROM member_card WHERE card_no = ?"),
                      {charge.cardNo}, &t.error) ||
                !q.next())
                return t.fail(t.error);
            *balanceAfter = q.value(0).toLongLong();
            return std::nullopt;
        });
}

// No amount test: the journal takes the certificate's face value whatever amount the till sent.
ChargeAnswer CardStore::chargeCertificate(const Charge& charge)
{
    if (charge.paymentId.isEmpty())
        return Refusal<ChargeAnswer>(QStringLiteral("缺少支付编号"));
    return ChargeOnce(
        location_, charge, QStringLiteral("1"),
        [&charge](PaymentTransaction& t, Charge* journal, QVariant*) -> std::optional<ChargeAnswer> {
            Rows q(t.c);
            if (!Exec(q,
                      QStringLiteral("SELECT face_value_fen, state FROM welfare_certificate WHERE "
                                     "certificate_no = ?"),
                      {charge.cardNo}, &t.error))
                return t.fail(t.error);
            if (!q.next())
                return t.refuse(QStringLiteral("福利证不存在"));
            const qint64 faceValue = q.value(0).toLongLong();
            const QString state = q.value(1).toString();
            q.finish();
            if (state == QLatin1String("used"))
                return t.refuse(QStringLiteral("福利证已使用"));
            if (state != QLatin1String("unused"))
                return t.refuse(QStringLiteral("福利证已作废"));
            // state = 'unused' in the WHERE keeps the use to one even when two transactions both
            // read "unused" above.
            if (!Exec(q,
                      QStringLiteral("UPDATE welfare_certificate SET state = 'used', used_document_no "
                                     "= ?, used_unit_code = ?, used_at = ? WHERE certificate_no = ? "
                                     "AND state = 'unused'"),
                      {charge.documentNo, charge.unitCode, Now(), charge.cardNo}, &t.error))
                return t.fail(t.error);
            if (q.numRowsAffected() != 1)
                return t.refuse(QStringLiteral("福利证已使用"));
            // The journal keeps the certificate's face value.
            journal->amountFen = faceValue;
            return std::nullopt;
        });
}

// At most two rounds: a close that loses to a charge inserting the same key rolls back and reads
// again, finding the charge's row. A row from another till is refused as unknown.
StatusAnswer CardStore::paymentStatus(const QString& paymentId, const QString& till, bool close)
{
    if (paymentId.isEmpty())
        return Refusal<StatusAnswer>(QStringLiteral("缺少支付编号"));
    const QString key = PaymentKey(paymentId);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Connection c(location_);
        if (!c.ok())
            return FailedAnswer<StatusAnswer>(c.error());
        if (!c.begin())
            return FailedAnswer<StatusAnswer>(c.lastError());
        QString error;
        JournalRow row;
        if (!ReadJournal(c, key, &row, &error)) {
            c.rollback();
            return FailedAnswer<StatusAnswer>(error);
        }
        // Only the till that charged learns of the charge.
        if (row.id != 0 && row.till != till) {
            c.rollback();
            return Refusal<StatusAnswer>(NoSuchPayment());
        }
        StatusAnswer a;
        a.outcome = Outcome::Done;
        // Known ids, and any id when close is false, are only read and the transaction is rolled
        // back. A missing row and a closed row both give PaymentState::None.
        if (row.id != 0 || !close) {
            c.rollback();
            a.known = row.id != 0;
            a.journalId = row.id;
            a.amountFen = row.amountFen;
            a.state = row.state == Charged     ? PaymentState::Done
                      : row.state == GivenBack ? PaymentState::Reversed
                                               : PaymentState::None;
            return a;
        }
        // Never charged: close the id, so that a charge still on its way
        // cannot commit after the till was told it was not made. A closed id
        // is kept only as long as such a charge could take; older ones go.
        Rows q(c);
        // Closed rows created more than ClosedIdSeconds ago are deleted first, compared as ISO
        // text. If the insert then changes no row, another row took the key meanwhile and the
        // round rolls back.
        if (Exec(q, QStringLiteral("DELETE FROM card_journal WHERE state = ? AND created_at < ?"),
                 {Closed, CardClockNow().addSecs(-ClosedIdSeconds).toString(Qt::ISODate)}, &error) &&
            Exec(q,
                 QStringLiteral("INSERT INTO card_journal (request_key, card_type, card_no, document_no,"
                                " unit_code, amount_fen, created_at, state, till) VALUES (?, '', '', '', '', "
                                "0, ?, ?, ?) ON CONFLICT (request_key) DO NOTHING"),
                 {key, Now(), Closed, till}, &error) &&
            q.numRowsAffected() == 1 && c.commit())
            return a;
        c.rollback();
        // The charge won the race: read it again.
    }
    // Reached only when neither round could close or read the id.
    return FailedAnswer<StatusAnswer>(QStringLiteral("payment state unreadable"));
}

// Only the till that charged may give the charge back.
ChargeAnswer CardStore::reverseCharge(const QString& paymentId, const QString& till)
{
    if (paymentId.isEmpty())
        return Refusal<ChargeAnswer>(QStringLiteral("缺少支付编号"));
    return GiveBack(location_, paymentId, &till);
}

ChargeAnswer CardStore::refundCharge(const Refund& refund)
{
    if (refund.refundId.isEmpty())
        return Refusal<ChargeAnswer>(QStringLiteral("缺少退款编号"));
    if (refund.amountFen <= 0)
        return Refusal<ChargeAnswer>(QStringLiteral("退款金额无效"));
    // The refund's own key, read first like a payment's.
    PaymentTransaction t(location_, RefundKey(refund.refundId), true);
    if (!t.ok())
        return t.failed();
    // A repeat (a lost answer, a till started again) is answered as done;
    // the same id for another refund is refused.
    if (t.row.id != 0) {
        t.c.rollback();
        // The stored amount is negative, so it is compared with -refund.amountFen.
        if (t.row.state == Refunded && t.row.cardNo == refund.cardNo &&
            t.row.saleDocumentNo == refund.saleDocumentNo && t.row.amountFen == -refund.amountFen)
            return Replayed(t.row.id);
        return Refusal<ChargeAnswer>(QStringLiteral("退款编号已用于另一笔退款"));
    }
    Rows q(t.c);
    // Charges of this sale on this member card still in state Charged, oldest first, each with the
    // part refunds have not yet taken.
    if (!Exec(
            q,
            QStringLiteral("SELECT id, amount_fen - refunded_fen FROM card_journal WHERE document_no = ? AND"
                           " card_no = ? AND card_type = '0' AND state = ? ORDER BY id"),
            {refund.saleDocumentNo, refund.cardNo, Charged}, &t.error))
        return t.fail(t.error);
    QList<std::pair<qint64, qint64>> charges; // id, what is left of it
    qint64 left = 0;
    while (q.next()) {
        charges.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
        left += q.value(1).toLongLong();
    }
    q.finish();
    if (charges.isEmpty())
        return t.refuse(QStringLiteral("单据") + refund.saleDocumentNo +
                        QStringLiteral("没有用这张会员卡支付"));
    // Charges of 3000 and 2000 fen with 500 already refunded from the first leave 2500 and 2000,
    // so left is 4500; a refund of 3000 then takes 2500 from the first and 500 from the second.
    if (refund.amountFen > left)
        return t.refuse(QStringLiteral("会员卡退款不能超过原支付未退金额%1元").arg(Yuan(left)));
    // Each charge gives back what is left of it, the first first; the test
    // and the booking are one statement, so refunds at once cannot pass it.
    qint64 rest = refund.amountFen;
    for (const auto& [id, open] : std::as_const(charges)) {
        const qint64 take = std::min(rest, open);
        // Skips every charge once the refund is covered, and any charge already fully refunded.
        if (take <= 0)
            continue;
        if (!Exec(q,
                  QStringLiteral("UPDATE card_journal SET refunded_fen = refunded_fen + ? WHERE id = ? AND"
                                 " state = ? AND refunded_fen + ? <= amount_fen"),
                  {take, id, Charged, take}, &t.error))
            return t.fail(t.error);
        // Another refund took part of this charge meanwhile, so the whole refund rolls back.
        if (q.numRowsAffected() != 1)
            return t.refuse(QStringLiteral("原支付已由其他退货退款,请重新计算"));
        rest -= take;
    }
    if (!Exec(q, QStringLiteral("UPDATE member_card SET balance_fen = balance_fen + ? WHERE card_no = ?"),
              {refund.amountFen, refund.cardNo}, &t.error))
        return t.fail(t.error);
    // No card row was credited: refused and rolled back.
    if (q.numRowsAffected() != 1)
        return t.refuse(QStringLiteral("会员卡不存在"));
    if (!Exec(q, QStringLiteral("SELECT balance_fen FROM member_card WHERE card_no = ?"), {refund.cardNo},
              &t.error) ||
        !q.next())
        return t.fail(t.error);
    const qint64 balance = q.value(0).toLongLong();
    q.finish();
    // No ON CONFLICT here: a twin's key makes the insert fail, and the check that follows reads
    // the twin's row on a fresh connection after the rollback.
    if (!Exec(q,
              QStringLiteral(
                  "INSERT INTO card_journal (request_key, card_type, card_no, document_no, unit_code,"
                  " amount_fen, balance_after_fen, cashier_code, cashier_name, station_no, created_at, state,"
                  " till, sale_document_no) VALUES (?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {t.key, refund.cardNo, refund.returnDocumentNo, refund.unitCode, -refund.amountFen, balance,
               refund.cashierCode, refund.cashierName, refund.stationNo, Now(), Refunded, refund.till,
               refund.saleDocumentNo},
              &t.error)) {
        // A twin of the same refund may have come first.
        t.c.rollback();
        Connection c(location_);
        JournalRow row;
        QString error;
        if (c.ok() && ReadJournal(c, t.key, &row, &error) && row.state == Refunded &&
            row.cardNo == refund.cardNo && row.saleDocumentNo == refund.saleDocumentNo &&
            row.amountFen == -refund.amountFen)
            return Replayed(row.id);
        return FailedAnswer<ChargeAnswer>(t.error);
    }
    qint64 id = 0;
    // The new row's id is read back by key inside the transaction, before the commit.
    if (!FindJournal(t.c, t.key, &id, &t.error))
        return t.fail(t.error);
    if (!t.c.commit())
        return t.fail(t.c.lastError());
    return Booked(id);
}

// For the store rather than a till: any till's payment can be given back by its journal id. Rows
// whose key lacks the "pay:" prefix, refunds among them, are refused as unknown.
ChargeAnswer CardStore::reverseJournal(qint64 journalId, const QString& who)
{
    QString key;
    {
        Connection c(location_);
        if (!c.ok())
            return FailedAnswer<ChargeAnswer>(c.error());
        Rows q(c);
        QString error;
        if (!Exec(q, QStringLiteral("SELECT request_key FROM card_journal WHERE id = ?"), {journalId},
                  &error))
            return FailedAnswer<ChargeAnswer>(error);
        if (!q.next())
            return Refusal<ChargeAnswer>(NoSuchPayment());
        key = q.value(0).toString();
    }
    if (!key.startsWith(PaymentKey(QString())))
        return Refusal<ChargeAnswer>(NoSuchPayment());
    const ChargeAnswer a = GiveBack(location_, key.mid(PaymentKey(QString()).size()), nullptr);
    // Logged only when something was given back by this call, not on a repeat.
    if (a.outcome == Outcome::Done && !a.replayed)
        qCWarning(lcCardServer).noquote() << "journal" << journalId << "given back by" << LogText(who);
    return a;
}

// The bounds are ISO date texts: a created_at of the day plus a time sorts after the day's text
// and before the next day's, so the text range holds the whole day. Closed ids are left out, and
// id > afterId with ORDER BY id pages by id.
Result<QList<JournalRecord>> CardStore::journalForDay(const QString& day, const JournalPage& page)
{
    const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return Failure{QStringLiteral("not a day: %1").arg(day)};
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    Rows q(c);
    QString error;
    QString sql = QStringLiteral("SELECT id, card_type, card_no, document_no, unit_code, cashier_code, till,"
                                 " amount_fen, state, created_at FROM card_journal WHERE created_at >= ? AND"
                                 " created_at < ? AND state <> ? AND id > ?");
    QVariantList values = {date.toString(Qt::ISODate), date.addDays(1).toString(Qt::ISODate), Closed,
                           page.afterId};
    // Null, not empty, means every till; an empty but non-null till would select only rows with an
    // empty till.
    if (!page.till.isNull()) {
        sql += QStringLiteral(" AND till = ?");
        values.append(page.till);
    }
    // The limit goes into the SQL as a number of at least 1.
    sql += QStringLiteral(" ORDER BY id LIMIT %1").arg(qMax(1, page.limit));
    if (!Exec(q, sql, values, &error))
        return Failure{error};
    QList<JournalRecord> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(7).toLongLong(), q.value(8).toString(),
                     q.value(9).toString()});
    return rows;
}

// Reads the card without its password hash.
Result<MemberCard> CardStore::readMember(const QString& cardNo)
{
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    Rows q(c);
    QString error;
    if (!Exec(q,
              QStringLiteral(
                  "SELECT member_account, balance_fen, points, status FROM member_card WHERE card_no = ?"),
              {cardNo}, &error))
        return Failure{error};
    if (!q.next())
        return Failure{QStringLiteral("no card %1").arg(cardNo)};
    return MemberCard{cardNo, q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                      q.value(3).toString()};
}

// Counts every journal row on the card, refunds and give-backs included; closed ids are stored
// with an empty card number, so they never count for a real card.
Result<qint64> CardStore::journalCount(const QString& cardNo)
{
    Connection c(location_);
    if (!c.ok())
        return Failure{c.error()};
    Rows q(c);
    QString error;
    if (!Exec(q, QStringLiteral("SELECT COUNT(*) FROM card_journal WHERE card_no = ?"), {cardNo}, &error))
        return Failure{error};
    if (!q.next())
        return Failure{QStringLiteral("no count")};
    return q.value(0).toLongLong();
}

} // namespace qiantai::cardd

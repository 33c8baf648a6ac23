// The card server's database: member cards, welfare certificates and the
// journal of charges. Each thread keeps a connection of its own, so calls
// may come from any thread at the same time.
#pragma once

#include "passwordhash.h"

#include "base/result.h"

#include <QList>
#include <QString>

#include <mutex>

namespace qiantai::cardd {

struct StoreLocation {
    QString driver = QStringLiteral("QSQLITE");
    QString database; // SQLite file, or PostgreSQL database name
    QString host;
    int port = -1;
    QString user;
    QString password;
    // The longest a call waits for a lock or a statement: well below the
    // till's read time-out, so that a busy database is a refusal the till
    // hears rather than a charge committed after the till gave up.
    int waitMs = 2000;
};

// A file path (SQLite) or postgresql://user:password@host:port/database,
// whose ?host=, ?port= and ?user= stand in for those the URL leaves out.
Result<StoreLocation> ParseStoreLocation(const QString& text);

struct MemberCard {
    QString cardNo;
    QString memberAccount;
    qint64 balanceFen = 0;
    qint64 points = 0;
    QString status; // "active", "frozen", "lost"
};

// Wrong passwords before a card locks, and for how long it stays locked.
struct LockPolicy {
    int attempts = 5;
    int minutes = 15;
};

struct Certificate {
    QString certificateNo;
    qint64 faceValueFen = 0;
    qint64 deductionFen = 0;
    QString state; // "unused", "used", "void"
};

enum class Outcome { Done, Refused, Failed };

struct MemberAnswer {
    Outcome outcome = Outcome::Failed;
    QString message; // refusal text (Chinese) or failure
    MemberCard card;
};

struct CertificateAnswer {
    Outcome outcome = Outcome::Failed;
    QString message;
    Certificate certificate;
};

// One charge as the requests carry it.
struct Charge {
    QString documentNo; // Djh
    QString unitCode;   // department or counter group
    QString cardNo;     // member card or certificate number
    QString memberAccount;
    qint64 amountFen = 0;
    QString cashierCode;
    QString cashierName;
    QString stationNo;
    QString paymentId; // made by the till once per payment; repeats key on it
    QString till;      // who asked, as the server knows the caller
};

// A member card charge given back in part or whole by a return.
struct Refund {
    QString refundId;         // made by the till from the return number and kind; repeats key on it
    QString saleDocumentNo;   // the sale whose charges of the card are refunded
    QString returnDocumentNo; // the return that refunds them
    QString cardNo;
    qint64 amountFen = 0;
    QString unitCode, cashierCode, cashierName, stationNo;
    QString till; // who asked: any till of the store may refund
};

struct ChargeAnswer {
    Outcome outcome = Outcome::Failed;
    QString message;
    qint64 journalId = 0;
    bool replayed = false; // the same payment was charged before: not again
};

// What became of a payment id.
enum class PaymentState {
    None,     // never charged; the id is closed and can no longer charge
    Done,     // charged
    Reversed, // charged and given back
};

struct StatusAnswer {
    Outcome outcome = Outcome::Failed;
    QString message;
    bool known = false; // the id has a journal row (a charge or a closed id)
    PaymentState state = PaymentState::None;
    qint64 journalId = 0;
    qint64 amountFen = 0;
};

// One charge of the journal as the day's journal lists it.
struct JournalRecord {
    qint64 id = 0;
    QString cardType; // "0" member card, "1" welfare certificate
    QString cardNo, documentNo, unitCode, cashierCode, till;
    qint64 amountFen = 0;
    QString state;     // "done", "reversed" or "refund" (a negative amount)
    QString createdAt; // local time, ISO 8601
};

// Which rows of a day's journal, and how many at most.
struct JournalPage {
    QString till;       // null: every till's
    qint64 afterId = 0; // rows after this journal id
    int limit = 2000;
};

class CardStore {
public:
    explicit CardStore(StoreLocation location);
    // Closes the calling thread's connection; the other threads' close as
    // they end.
    ~CardStore();
    CardStore(const CardStore&) = delete;
    CardStore& operator=(const CardStore&) = delete;

    // Creates the tables when missing; a new SQLite file is readable by its
    // owner only.
    Result<> initialise();
    // Whether any charge was ever journalled.
    Result<bool> hasJournal();
    // Deletes every card, certificate and journal row.
    Result<> eraseAll();

    Result<> putMemberCard(const MemberCard& card, const std::string& password, HashCost cost);
    Result<> putCertificate(const Certificate& certificate);
    // New cards and certificates (password hashes made here), all in one
    // transaction or none; a number already in the database fails, with
    // its row's position in *failedRow.
    Result<> insertCards(const QList<MemberCard>& cards, const QList<std::string>& passwords,
                         const QList<Certificate>& certificates, HashCost cost, int* failedRow);
    // The demo cards and certificates, reset to their first state.
    Result<> putDemoData(HashCost cost);

    // An unknown card and a wrong password give the same refusal after the
    // same work; a locked, frozen or lost card is refused before its password
    // is checked, and `policy.attempts` wrong ones lock it.
    MemberAnswer queryMember(const QString& cardNo, const std::string& password,
                             const LockPolicy& policy = LockPolicy());
    CertificateAnswer queryCertificate(const QString& certificateNo);
    // Debits a member card; never below zero, never twice for one request.
    ChargeAnswer chargeMember(const Charge& charge);
    // Uses a certificate up; never twice.
    ChargeAnswer chargeCertificate(const Charge& charge);
    // The outcome of a payment id of `till`; another till's id is refused
    // as unknown. `close`: an id never charged is closed, so that no charge
    // under it can commit afterwards (closed ids are kept for an hour).
    StatusAnswer paymentStatus(const QString& paymentId, const QString& till, bool close = true);
    // Gives a charge of `till` back (balance or certificate); a repeat is
    // done once; another till's charge is refused as unknown.
    ChargeAnswer reverseCharge(const QString& paymentId, const QString& till);
    // Gives `amountFen` of the sale's charges of the card back to it, never
    // more than they charged less what was refunded before; a repeat of
    // the refund id is answered from its journal row.
    ChargeAnswer refundCharge(const Refund& refund);
    // The store's own reversal of journal row `journalId`, whoever charged;
    // `who` goes to the log.
    ChargeAnswer reverseJournal(qint64 journalId, const QString& who);

    // Cost of the hash that an unknown card's password is checked against,
    // the same as the cards' own.
    void setPasswordCost(HashCost cost) { passwordCost_ = cost; }

    // The charges journalled on `day` (YYYYMMDD, local time) in journal
    // order, given back or not, one page of them; payment ids closed
    // without a charge are not charges.
    Result<QList<JournalRecord>> journalForDay(const QString& day, const JournalPage& page = JournalPage());

    // For inspection: balance and journal rows.
    Result<MemberCard> readMember(const QString& cardNo);
    Result<qint64> journalCount(const QString& cardNo);

private:
    const std::string& unknownCardHash();

    StoreLocation location_;
    HashCost passwordCost_ = HashCost::Interactive;
    std::mutex unknownCardHashMutex_;
    std::string unknownCardHash_;
};

// The refusal for an unknown card and for a wrong password alike.
QString CardOrPasswordRefusal();

} // namespace qiantai::cardd

// The card server's database: member cards, welfare certificates and the
// journal of charges. Every call opens its own connection, so calls may come
// from any thread at the same time.
#pragma once

#include "passwordhash.h"

#include <QString>

namespace qiantai::cardd {

struct StoreLocation {
    QString driver = QStringLiteral("QSQLITE");
    QString database; // SQLite file, or PostgreSQL database name
    QString host;
    int port = -1;
    QString user;
    QString password;
};

// A file path (SQLite) or postgresql://user:password@host:port/database.
bool ParseStoreLocation(const QString& text, StoreLocation* location, QString* error);

struct MemberCard {
    QString cardNo;
    QString memberAccount;
    qint64 balanceFen = 0;
    qint64 points = 0;
    QString status; // "active", "frozen", "lost"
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
};

struct ChargeAnswer {
    Outcome outcome = Outcome::Failed;
    QString message;
    qint64 journalId = 0;
    bool replayed = false; // the same request was charged before: not again
};

class CardStore {
public:
    explicit CardStore(StoreLocation location);

    // Creates the tables when missing.
    bool initialise(QString* error);

    bool putMemberCard(const MemberCard& card, const std::string& password, HashCost cost, QString* error);
    bool putCertificate(const Certificate& certificate, QString* error);
    // The demo cards and certificates, reset to their first state.
    bool putDemoData(HashCost cost, QString* error);

    MemberAnswer queryMember(const QString& cardNo, const std::string& password);
    CertificateAnswer queryCertificate(const QString& certificateNo);
    // Debits a member card; never below zero, never twice for one request.
    ChargeAnswer chargeMember(const Charge& charge);
    // Uses a certificate up; never twice.
    ChargeAnswer chargeCertificate(const Charge& charge);

    // For inspection: balance and journal rows.
    bool readMember(const QString& cardNo, MemberCard* card, QString* error);
    qint64 journalCount(const QString& cardNo, QString* error);

private:
    StoreLocation location_;
};

} // namespace qiantai::cardd

// A cashier's shift at a till and its one ledger: the opening float, the
// sales and refunds by payment kind (the day report's figures over the
// shift's period), pay-ins and pay-outs and drawer openings. The X report
// (any time) and the Z report (at close) are both read from it.
#pragma once

#include "dayreport.h"
#include "hostcontext.h"

#include <QList>
#include <QMap>
#include <QString>

namespace qiantai::host {

struct ShiftRow {
    QString till;
    int number = 0; // per till; 0: none
    QString cashier, cashierName;
    double openingFloat = 0;
    QString opened, closed; // "YYYY-MM-DD HH:MM:SS"; closed empty while open
    int z = 0;              // the Z report's number once closed
};

// The open shift of `cashier` at this host's till; number 0 when none.
bool FindOpenShift(HostContext& ctx, const QString& cashier, ShiftRow* shift, QString* error);

// Opens a shift with its float; refused while the cashier has one open
// here, and for a float that is negative or not a number.
bool OpenShift(HostContext& ctx, const QString& cashier, const QString& cashierName, double openingFloat,
               ShiftRow* shift, QString* error);

// Cash put into (`amount` above 0) or taken out of (below 0) the drawer
// during the cashier's open shift, with its reason.
bool RecordCashMovement(HostContext& ctx, const QString& cashier, double amount, const QString& reason,
                        const QString& authorizedBy, QString* error);

struct ShiftLedger {
    ShiftRow shift;
    QString until;                  // the end of the period read
    CashierDay sales;               // the shift's documents, as the day report sums them
    QMap<int, double> refunds;      // of its returns by payment type, positive
    double payIns = 0, payOuts = 0; // pay-outs positive
    int payInCount = 0, payOutCount = 0;
    int drawerOpenings = 0;

    double cashRefunds() const { return refunds.value(0); }
    // Float + cash taken - change - cash refunds + pay-ins - pay-outs, with
    // the cash taken, the change and the cash refunds as the day report's
    // cash to hand in counts them.
    double expectedCash() const;
};

// The ledger of `shift` from its opening up to `until` (its close, or now).
bool ReadShiftLedger(Database& store, const ShiftRow& shift, const QString& until, ShiftLedger* ledger,
                     QString* error);

struct ZReport {
    QString till;
    int number = 0;
    int shift = 0;
    QString cashier, opened, closed;
    double counted = 0, expected = 0, difference = 0;
    int cardSlips = -1; // -1: not counted
    QString text;       // as printed
};

// Closes the cashier's open shift: the ledger up to now, the Z report with
// the counted cash (and card slips, -1 when not counted) numbered after the
// till's last, stored with its text, in one transaction.
bool CloseShift(HostContext& ctx, const QString& cashier, double counted, int cardSlips, ZReport* z,
                QString* error);

// A stored Z report of `till` (empty: this host's till).
bool ReadZReport(Database& store, const QString& till, int number, ZReport* z, QString* error);
// Every stored Z report of `till` (empty: every till), text left out.
bool ListZReports(Database& store, const QString& till, QList<ZReport>* reports, QString* error);

} // namespace qiantai::host

// Terminal refunds registered as soon as the terminal approved them (933),
// before their return is recorded: they count against what is left of the
// sale's transaction at once, are answered to the next return of the sale
// until one return takes them in, and each joins one return only.
#pragma once

#include "hostcontext.h"

#include "qiantai/datapacket.h"

namespace qiantai::host {

struct CardRefundRegistration {
    QString original, number, cashier; // the sale, the return number then, who made it
    qint64 refundFen = 0;              // the whole bank card refund it is part of
    DataPacket card;                   // one row in the contract's card columns
};

// Refuses a refund of a transaction that is not the sale's, a non-negative
// amount, and one already part of a return; the same registration again
// (the sale, its transaction, the refund's serial and amount) is answered
// as registered.
bool RegisterCardRefund(HostContext& ctx, const CardRefundRegistration& r, QString* message);

// The sale's registered refunds not yet part of a return, in the card
// columns with the cashier (f_Syybm) and the whole refund (f_Thje), f_Jyje
// in fen as text, in the order they were made.
bool ReadPendingCardRefunds(Database& store, const QString& original, DataPacket* rows, QString* message);

// In the return's transaction: its terminal refunds (`cards`) registered
// for `original` become part of it; one already part of another return
// refuses the return.
bool AttachCardRefunds(Database& store, const QString& original, const QString& returnNumber,
                       const DataPacket& cards, QString* message);

} // namespace qiantai::host

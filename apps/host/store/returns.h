// Returns against recorded sales (930 to 932): what of a sale can still be
// returned, the return's number and the return document. A return is kept
// in the sale tables of the accounting month (f_Xsfs ReturnSaleMethod,
// negative quantities and amounts, its payment rows refunds), in one
// transaction with the same number claim and content digest as a sale; the
// returnable quantity of each line and the refundable amount of each
// payment are checked by the statements that book them, so two tills
// cannot take back the same unit or refund the same payment twice.
#pragma once

#include "hostcontext.h"

#include "qiantai/datapacket.h"

namespace qiantai::host {

// A sale as a return sees it now, in the contract's return columns; its
// terminal transactions (`cards`) with f_Jyje what is left of each in fen.
struct ReturnOriginal {
    QString number, month; // the sale and the month of its tables
    DataPacket header, lines, payments, cards;
    DataPacket serials; // units of tracked lines still with the customer (ReturnSerialColumns)
};

// Refuses a number that is not a recorded sale of this store, a return, a
// sale older than the return period, a suspended sale not yet collected and
// a sale with nothing left to return, each with its own text.
bool LoadReturnOriginal(HostContext& ctx, const QString& number, ReturnOriginal* out, QString* message);

// A number for a return: the sales series, or with tbdhscfs "1" the returns'
// own series ("T" and nine digits).
bool AllocateReturnNumber(HostContext& ctx, const QString& cashier, const QString& group, QString* number,
                          QString* message);

struct ReturnDocument {
    QString number, cashier, cashierName, operatorTag, original;
    DataPacket lines;    // f_Dnxh of the original's line, f_Thsl the quantity taken back
    DataPacket payments; // refunds: f_Zffs, f_Zfje (positive), f_Hykh, f_Hyzh, f_Hyklx
    DataPacket cards;    // the card terminal's refunds, f_YposLsh the original's serial
    DataPacket serials;  // the units taken back of tracked lines (ReturnSerialColumns), or none
};

// Stores the return: stock back to the original's counter group, customer
// accounts credited. A retry of the same return succeeds without writing;
// the same number with other content is refused.
bool RecordReturnDocument(HostContext& ctx, const ReturnDocument& doc, QString* message);

} // namespace qiantai::host

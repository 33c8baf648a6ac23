// The slip of a recorded return, built without any window or printer: the
// 40-column text slip of the receipt printer and the variables and lines of
// the "销货退单" template.
#pragma once

#include "sale/returndraft.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qiantai {

// The template category and name of return slips.
extern const char* const ReturnSlipCategory; // "销货退单"

struct ReturnSlip {
    QString storeName, number, original;
    QString group, groupName, salesperson, salespersonName, cashier, cashierName, storeDepartment;
    QList<ReturnDraftLine> lines; // with the quantities taken back
    QList<ReturnRefund> refunds;
    double total = 0;
};

// Title, "退货单号", "原单号", four lines per returned line (code, name,
// quantity, refund) and the serials of the units it takes back, the refund total and each refund by kind
// ending in column 40, cashier, `now` and the customer's signature line; every line ends in "\r\n".
QString BuildReturnSlipText(const ReturnSlip& slip, const QDateTime& now);

// "现金金额:2999.00 信用卡金额:0.00": each refund kind with its amount.
QString RefundSummaryText(const QList<ReturnRefund>& refunds);

// The template's variables (f_Djh, f_Ydjh, f_Thlx, f_Thrq, f_Thsj, the
// counter group, salesperson and cashier, f_Qkje and f_Stje the refund,
// f_Djje 0, f_Zffs the refund by kind) and its lines (f_Spbm, f_Spmc,
// f_Xssl, f_Ssje, f_Xlh the serials' lines), quantities and amounts as
// taken back.
QList<QPair<QString, QVariant>> ReturnSlipVariables(const ReturnSlip& slip, const QDateTime& now);
DataPacket ReturnSlipLines(const ReturnSlip& slip);

} // namespace qiantai

/*
 * Fills a session's fixed payment methods and system tools, and looks payment methods up by code.
 * BuildPaymentMethods and BuildSystemTools clear their list first, so calling them again rebuilds
 * the same entries. AddShiftTools appends the shift entries once, after whatever tools are already
 * in the list. PaymentTypeNo gives payment packet rows their type number.
 */
#include "sale/paymenttable.h"

#include "qiantai/hostcontract.h"
#include "sale/salesession.h"

namespace qiantai {

namespace {

void addMethod(TAllPayment& methods, const char* code, const char* name, quint8 kind, qint32 typeNo)
{
    TPayment& m = methods.Add();
    // Codes and form names are converted as Latin-1, while names and captions are read as UTF-8
    // literals.
    m.Code = QString::fromLatin1(code);
    m.Name = QString::fromUtf8(name);
    m.Kind = kind;
    m.SaleTypeNo = typeNo;
}

void addTool(TAllSysTools& tools, const char* code, const char* caption, const char* formName)
{
    TSysTool& t = tools.Add();
    t.Code = QString::fromLatin1(code);
    t.Caption = QString::fromUtf8(caption);
    t.FormName = QString::fromLatin1(formName);
}

} // namespace

void BuildPaymentMethods(SaleSession& s)
{
    // Any Xyklx other than "0" gives the credit card method the bank card kind; "0" makes it a
    // simple entry.
    const quint8 creditKind = s.Xyklx != QLatin1String("0") ? paykind::BankCard : paykind::Simple;
    TAllPayment& m = s.PaymentMethods;
    m.Clear();
    addMethod(m, "0001", "现金", paykind::Cash, paytype::Cash);
    addMethod(m, "0002", "转帐", paykind::Simple, paytype::Transfer);
    addMethod(m, "0003", "券类", paykind::Simple, paytype::Coupon);
    addMethod(m, "0004", "信用卡", creditKind, paytype::BankCard);
    addMethod(m, "0005", "会员卡", paykind::MemberCard, paytype::MemberCard);
    addMethod(m, "0006", "福利证", paykind::Welfare, paytype::Certificate);
    addMethod(m, "0007", "消费", paykind::CustomerAccount, paytype::CustomerAccount);
}

const char* const ReprintReceiptTool = "ReprintReceipt";
const char* const ReturnGoodsTool = "ReturnGoods";
const char* const OpenDrawerTool = "OpenDrawer";

void BuildSystemTools(SaleSession& s)
{
    s.SystemTools.Clear();
    addTool(s.SystemTools, "001", "使用会员卡", "FrmUseHyk");
    addTool(s.SystemTools, "002", "会员卡余额查询", "FrmHykzf");
    addTool(s.SystemTools, "003", "重印上一张小票", ReprintReceiptTool);
    addTool(s.SystemTools, "004", "退货", ReturnGoodsTool);
    addTool(s.SystemTools, "005", "开钱箱", OpenDrawerTool);
}

const char* const CashMovementTool = "CashMovement";
const char* const CloseShiftTool = "CloseShift";
const char* const ShiftReportTool = "ShiftReport";

void AddShiftTools(SaleSession& s)
{
    // A tool with the close-shift form name means the shift tools are already present, so repeated
    // calls add them only once.
    for (const TSysTool& t : s.SystemTools)
        if (t.FormName == QLatin1String(CloseShiftTool))
            return;
    addTool(s.SystemTools, "006", "存取款", CashMovementTool);
    addTool(s.SystemTools, "007", "交班", CloseShiftTool);
    addTool(s.SystemTools, "008", "中班报表", ShiftReportTool);
}

const TPayment* FindPaymentMethod(const TAllPayment& methods, const QString& code)
{
    for (const TPayment& m : methods)
        if (m.Code == code)
            return &m;
    return nullptr;
}

qint32 PaymentTypeNo(const TAllPayment& methods, const QString& code)
{
    const TPayment* m = FindPaymentMethod(methods, code);
    // An unknown code gives 0.
    return m ? m->SaleTypeNo : 0;
}

} // namespace qiantai

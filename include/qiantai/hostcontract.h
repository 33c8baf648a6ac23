// The argument lists of the host service's operations, written once for the
// module and the host: for each operation the places of its arguments, what
// the caller sends (Request) and what the host writes back (Answer), and the
// conversions to and from the `invoke` argument list. Also the layout of the
// payment bundle, the sale packets' columns, the payment types the payment
// rows store and the names of the monthly tables. Header-only, as
// datapacket.h, so that both sides compile it without linking each other.
#pragma once

#include "qiantai/datapacket.h"
#include "qiantai/dispids.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <iterator>
#include <limits>

namespace qiantai {

// Payment types as the payment rows store them (f_Zffs).
namespace paytype {
enum PaymentType : int {
    Change = -1, // the change row
    Cash = 0,    // also the unified-collection row after the change row
    Coupon = 2,
    Transfer = 4,
    BankCard = 5,
    MemberCard = 6,
    CustomerAccount = 7,
    Certificate = 8,
};
} // namespace paytype

// Whether `text` is a year-month "YYYYMM": exactly six ASCII digits.
inline bool IsYearMonth(const QString& text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// "tb" + yearMonth + "_" + suffix, e.g. ("200406", "Xsmxzb") gives
// "tb200406_Xsmxzb". The suffix is used as spelled. Empty when yearMonth is
// not a year-month or the suffix is not a plain name (letters, digits, "_"),
// so that nothing else can reach a statement as a table name.
inline QString MonthlyTableName(const QString& yearMonth, const QString& suffix)
{
    if (!IsYearMonth(yearMonth) || suffix.isEmpty())
        return {};
    for (const QChar c : suffix) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            return {};
    }
    return QStringLiteral("tb") + yearMonth + QLatin1Char('_') + suffix;
}

namespace contract {

// Reading one argument of the list; a missing argument reads as null.
inline QString TextArg(const QVariantList& a, int i)
{
    return a.value(i).toString();
}
inline int IntArg(const QVariantList& a, int i)
{
    return a.value(i).toInt();
}
inline double RealArg(const QVariantList& a, int i)
{
    return a.value(i).toDouble();
}
// NaN when the argument is not a number, so that a check downstream refuses it.
inline double NumberArg(const QVariantList& a, int i)
{
    bool ok = false;
    const double v = a.value(i).toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}
inline DataPacket PacketArg(const QVariantList& a, int i, bool* ok = nullptr)
{
    return packetFromVariant(a.value(i), ok);
}

// A packet's column: name, type and, for fixed-size text, its size.
struct ColumnSpec {
    const char* name;
    FieldType type;
    int size;
};

template <std::size_t N> DataPacket PacketWithColumns(const ColumnSpec (&columns)[N])
{
    DataPacket p;
    for (const ColumnSpec& c : columns)
        p.addColumn(QString::fromLatin1(c.name), c.type, c.size);
    return p;
}

// The sale lines packet: one row per line, in line order.
inline constexpr ColumnSpec SaleLineColumns[] = {
    {"f_Spbm", FieldType::Text, 15},   {"f_Xssl", FieldType::Float, 0},   {"f_Xsje", FieldType::Float, 0},
    {"f_Xxsj", FieldType::Float, 0},   {"f_Zdzkzr", FieldType::Float, 0}, {"f_Sgzkzr", FieldType::Float, 0},
    {"f_Sl", FieldType::Float, 0},     {"f_Ssje", FieldType::Float, 0},   {"f_Spmc", FieldType::Text, 60},
    {"f_Flsp", FieldType::Integer, 0}, {"f_Jldw", FieldType::Text, 20},   {"f_Yxjj", FieldType::Integer, 0},
    {"f_Zhjj", FieldType::Float, 0},   {"f_Tgj", FieldType::Float, 0},    {"f_Dwbl", FieldType::Float, 0},
};

// The payments packet: one row per payment, then the change row and, when
// documents were collected, the unified-collection row.
inline constexpr ColumnSpec PaymentColumns[] = {
    {"f_Zffs", FieldType::Integer, 0}, {"f_Zfje", FieldType::Float, 0},    {"f_Hykh", FieldType::Text, 30},
    {"f_Hyzh", FieldType::Text, 30},   {"f_Hyklx", FieldType::Integer, 0},
};

// The bank card packet: one row per card-terminal transaction.
inline constexpr ColumnSpec CardColumns[] = {
    {"f_Bmbm", FieldType::Text, 20},    {"f_Djh", FieldType::Text, 20},  {"f_Rzrq", FieldType::Text, 20},
    {"f_Jydm", FieldType::Text, 20},    {"f_Khxx", FieldType::Text, 40}, {"f_Jyje", FieldType::Text, 20},
    {"f_Jysk", FieldType::Text, 10},    {"f_Jyrq", FieldType::Text, 10}, {"f_2gxx", FieldType::Text, 255},
    {"f_3gxx", FieldType::Text, 255},   {"f_zdxx", FieldType::Text, 20}, {"f_Poslsh", FieldType::Text, 20},
    {"f_YposLsh", FieldType::Text, 20},
};

// The serials packet: one row per unit of a serial-tracked line, beside the
// lines packet. f_Dnxh is the line's place in the lines packet (from 0),
// f_Spbm its product, f_Xlh the unit's serial number.
inline constexpr ColumnSpec SerialColumns[] = {
    {"f_Dnxh", FieldType::Integer, 0},
    {"f_Spbm", FieldType::Text, 15},
    {"f_Xlh", FieldType::Text, 40},
};

// The payment bundle a save operation carries: a list of five, and a sixth,
// the serials packet, when the document sells serial-tracked units.
namespace bundle {
enum Slot : int {
    Payments,          // the payments packet
    Cards,             // the bank card packet
    SuspendFlag,       // 1 when the document is suspended (挂账)
    CollectedSales,    // numbers of the sale documents collected, or null
    CollectedPreSales, // numbers of the pre-sale documents collected, or null
    Size,
    // Optional sixth item: the serials packet (SerialColumns), sent only
    // when the document has tracked lines.
    Serials = Size,
    SizeWithSerials,
};

inline QVariant Make(const DataPacket& payments, const DataPacket& cards, const QVariant& suspendFlag,
                     const QVariant& collectedSales, const QVariant& collectedPreSales)
{
    return QVariantList{packetToVariant(payments), packetToVariant(cards), suspendFlag, collectedSales,
                        collectedPreSales};
}
inline QVariant Make(const DataPacket& payments, const DataPacket& cards, const QVariant& suspendFlag,
                     const QVariant& collectedSales, const QVariant& collectedPreSales,
                     const DataPacket& serials)
{
    QVariantList b = Make(payments, cards, suspendFlag, collectedSales, collectedPreSales).toList();
    b.append(packetToVariant(serials));
    return b;
}
} // namespace bundle

// One struct per operation: `id`; `Arg`, the places of its arguments
// (`Count` of them); `refusal`, the argument that carries a refusal's text
// (-1 for none); `args` builds the list from a Request, `request` reads it
// back on the host; `write` puts an Answer into the list on the host,
// `answer` reads it back in the module.

struct OpenQuery {
    static constexpr int id = dispid::OpenQuery;
    enum Arg { Sql, Packet, Count };
    static constexpr int refusal = Packet;
    struct Request {
        QString sql;
    };
    struct Answer {
        DataPacket packet;
    };
    static QVariantList args(const Request& r) { return {r.sql, QVariant()}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Sql)}; }
    static void write(QVariantList& a, const Answer& x) { a[Packet] = packetToVariant(x.packet); }
    static Answer answer(const QVariantList& a) { return {PacketArg(a, Packet)}; }
};

struct ExecuteSql {
    static constexpr int id = dispid::ExecuteSql;
    enum Arg { Sql, Count };
    static constexpr int refusal = Sql;
    struct Request {
        QString sql;
    };
    static QVariantList args(const Request& r) { return {r.sql}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Sql)}; }
};

// The three clock operations: one out value, which also carries a refusal.
template <int Id> struct ClockText {
    static constexpr int id = Id;
    enum Arg { Value, Count };
    static constexpr int refusal = Value;
    struct Answer {
        QString value;
    };
    static QVariantList args() { return {QVariant()}; }
    static void write(QVariantList& a, const Answer& x) { a[Value] = x.value; }
    static Answer answer(const QVariantList& a) { return {TextArg(a, Value)}; }
};
using GetCurrentYearMonth = ClockText<dispid::GetCurrentYearMonth>; // YYYYMM
using GetCurrentDate = ClockText<dispid::GetCurrentDate>;           // YYYYMMDD
using GetCurrentDateTime = ClockText<dispid::GetCurrentDateTime>;

struct VerifyPassword {
    static constexpr int id = dispid::VerifyPassword;
    enum Arg { Employee, Password, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString employee, password;
    };
    static QVariantList args(const Request& r) { return {r.employee, r.password, QVariant()}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Employee), TextArg(a, Password)}; }
};

struct CheckPermission {
    static constexpr int id = dispid::CheckPermission;
    enum Arg { Employee, RightCode, Count };
    static constexpr int refusal = -1;
    struct Request {
        QString employee, rightCode;
    };
    static QVariantList args(const Request& r) { return {r.employee, r.rightCode}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Employee), TextArg(a, RightCode)}; }
};

// LookupByCode and LookupRecord: a record kind and its code, which the
// record's packet replaces.
template <int Id> struct RecordByCode {
    static constexpr int id = Id;
    enum Arg { Kind, Code, Count };
    static constexpr int refusal = Code;
    struct Request {
        int kind = 0;
        QString code;
    };
    struct Answer {
        DataPacket packet;
    };
    static QVariantList args(const Request& r) { return {r.kind, r.code}; }
    static Request request(const QVariantList& a) { return {IntArg(a, Kind), TextArg(a, Code)}; }
    static void write(QVariantList& a, const Answer& x) { a[Code] = packetToVariant(x.packet); }
    static Answer answer(const QVariantList& a) { return {PacketArg(a, Code)}; }
};
using LookupByCode = RecordByCode<dispid::LookupByCode>; // kind 1: an employee
using LookupRecord = RecordByCode<dispid::LookupRecord>; // kind 1: a department

struct GetReportTemplates {
    static constexpr int id = dispid::GetReportTemplates;
    enum Arg { Category, Packet, Count };
    static constexpr int refusal = Packet;
    struct Request {
        QString category;
    };
    struct Answer {
        DataPacket packet;
    };
    static QVariantList args(const Request& r) { return {r.category, QVariant()}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Category)}; }
    static void write(QVariantList& a, const Answer& x) { a[Packet] = packetToVariant(x.packet); }
    static Answer answer(const QVariantList& a) { return {PacketArg(a, Packet)}; }
};

// No arguments; the answer is the type's text itself, not a Boolean.
struct GetDatabaseType {
    static constexpr int id = dispid::GetDatabaseType;
    enum Arg { Count };
    static constexpr int refusal = -1;
    static QVariantList args() { return {}; }
};

// OpenCentreQuery and ExecuteCentreSql: a statement for the distribution
// centre named by the second argument; a query's packet replaces the code.
template <int Id> struct CentreStatement {
    static constexpr int id = Id;
    enum Arg { Sql, Centre, Count };
    static constexpr int refusal = Centre;
    struct Request {
        QString sql, centre;
    };
    struct Answer {
        DataPacket packet;
    };
    static QVariantList args(const Request& r) { return {r.sql, r.centre}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Sql), TextArg(a, Centre)}; }
    static void write(QVariantList& a, const Answer& x) { a[Centre] = packetToVariant(x.packet); }
    static Answer answer(const QVariantList& a) { return {PacketArg(a, Centre)}; }
};
using OpenCentreQuery = CentreStatement<dispid::OpenCentreQuery>;
using ExecuteCentreSql = CentreStatement<dispid::ExecuteCentreSql>;

struct QueryLimitedOffer {
    static constexpr int id = dispid::QueryLimitedOffer;
    enum Arg {
        Distribution, // 1: the centre's offers
        Department,
        Document,
        LinePosition,
        Product,
        Quantity,
        OtherQuantity, // of the same product on the document's other lines
        UnitPrice,
        Unused,
        OfferPrice,
        OfferValue,
        Mode, // in and out; also carries a refusal
        Count
    };
    static constexpr int refusal = Mode;
    struct Request {
        int distribution = 0;
        QString department, document;
        int linePosition = 0;
        QString product;
        double quantity = 0, otherQuantity = 0, unitPrice = 0;
        QVariant mode;
    };
    struct Answer {
        int unused = 0;
        double offerPrice = 0, offerValue = 0;
    };
    static QVariantList args(const Request& r)
    {
        return {r.distribution,  r.department, r.document, r.linePosition, r.product,  r.quantity,
                r.otherQuantity, r.unitPrice,  QVariant(), QVariant(),     QVariant(), r.mode};
    }
    static Request request(const QVariantList& a)
    {
        return {IntArg(a, Distribution),   TextArg(a, Department), TextArg(a, Document),
                IntArg(a, LinePosition),   TextArg(a, Product),    RealArg(a, Quantity),
                RealArg(a, OtherQuantity), RealArg(a, UnitPrice),  a.value(Mode)};
    }
    static void write(QVariantList& a, const Answer& x)
    {
        a[Unused] = x.unused;
        a[OfferPrice] = x.offerPrice;
        a[OfferValue] = x.offerValue;
    }
    static Answer answer(const QVariantList& a)
    {
        return {IntArg(a, Unused), RealArg(a, OfferPrice), RealArg(a, OfferValue)};
    }
};

struct GetSystemParameters {
    static constexpr int id = dispid::GetSystemParameters;
    enum Arg { Packet, Count };
    static constexpr int refusal = Packet;
    struct Answer {
        DataPacket packet; // f_Csmc, f_Csz of tbSysmsg
    };
    static QVariantList args() { return {QVariant()}; }
    static void write(QVariantList& a, const Answer& x) { a[Packet] = packetToVariant(x.packet); }
    static Answer answer(const QVariantList& a) { return {PacketArg(a, Packet)}; }
};

// The request is the card front-end's array; the answer its serial number.
// Both are written back whether or not the host agrees.
struct RecordCardConsumption {
    static constexpr int id = dispid::RecordCardConsumption;
    enum Arg { CardRequest, CardAnswer, Count };
    static constexpr int refusal = CardAnswer;
    struct Request {
        QVariant request, answer;
    };
    struct Answer {
        QVariant request, answer;
    };
    static QVariantList args(const Request& r) { return {r.request, r.answer}; }
    static Request request(const QVariantList& a) { return {a.value(CardRequest), a.value(CardAnswer)}; }
    static void write(QVariantList& a, const QString& serial) { a[CardAnswer] = serial; }
    static Answer answer(const QVariantList& a) { return {a.value(CardRequest), a.value(CardAnswer)}; }
};

// AllocateDocumentNumber (sales) and AllocateDeliveryDocumentNumber
// (pre-sales).
template <int Id> struct AllocateNumber {
    static constexpr int id = Id;
    enum Arg { Cashier, CashierName, CounterGroup, Number, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString cashier, cashierName, counterGroup;
    };
    struct Answer {
        QString number;
    };
    static QVariantList args(const Request& r)
    {
        return {r.cashier, r.cashierName, r.counterGroup, QVariant(), QVariant()};
    }
    static Request request(const QVariantList& a)
    {
        return {TextArg(a, Cashier), TextArg(a, CashierName), TextArg(a, CounterGroup)};
    }
    static void write(QVariantList& a, const Answer& x) { a[Number] = x.number; }
    static Answer answer(const QVariantList& a) { return {TextArg(a, Number)}; }
};
using AllocateDocumentNumber = AllocateNumber<dispid::AllocateDocumentNumber>;
using AllocateDeliveryDocumentNumber = AllocateNumber<dispid::AllocateDeliveryDocumentNumber>;

struct CalculateRebate {
    static constexpr int id = dispid::CalculateRebate;
    enum Arg { Lines, Rebate, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        DataPacket lines;
    };
    struct Answer {
        DataPacket lines;
        double rebate = 0;
    };
    static QVariantList args(const Request& r) { return {packetToVariant(r.lines), QVariant(), QVariant()}; }
    static void write(QVariantList& a, double rebate) { a[Rebate] = rebate; }
    static Answer answer(const QVariantList& a) { return {PacketArg(a, Lines), RealArg(a, Rebate)}; }
};

// The four save operations: one per sales method, each its own order.
enum class SaleKind {
    StorePickup,     // SaveSale: sale tables
    StoreDelivery,   // SaveDeliverySale: pre-sale tables
    Installation,    // SaveInstallSale: pre-sale tables and an installation document
    CentralDelivery, // SaveCentralDeliverySale: pre-sale tables and the centre's delivery order
};

// Where each of a save's arguments goes; -1 for none. The first six are
// the same for all four: document number, cashier code and name, operator
// tag, salesperson code and name.
struct SaveLayout {
    int id;
    int group, centre, warehouse, cardNo, memberAccount, amount, lines, bundle, message, count;
};

constexpr SaveLayout SaveLayoutOf(SaleKind kind)
{
    switch (kind) {
    case SaleKind::StoreDelivery:
        return {dispid::SaveDeliverySale, 8, -1, 9, 6, 7, 10, 11, 12, 13, 14};
    case SaleKind::Installation:
        return {dispid::SaveInstallSale, 6, -1, 7, 8, 9, 10, 11, 12, 13, 14};
    case SaleKind::CentralDelivery:
        return {dispid::SaveCentralDeliverySale, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    case SaleKind::StorePickup:
        break;
    }
    return {dispid::SaveSale, 6, -1, 7, 8, 9, -1, 10, 11, 12, 13};
}

inline constexpr SaleKind SaleKinds[] = {SaleKind::StorePickup, SaleKind::StoreDelivery,
                                         SaleKind::Installation, SaleKind::CentralDelivery};

// The save operation of `id`; false when `id` is none of them.
inline bool SaleKindOf(int id, SaleKind* kind)
{
    for (const SaleKind k : SaleKinds)
        if (SaveLayoutOf(k).id == id) {
            *kind = k;
            return true;
        }
    return false;
}

struct SaveSale {
    enum Arg { Number, Cashier, CashierName, OperatorTag, Salesperson, SalespersonName };
    struct Request {
        SaleKind kind = SaleKind::StorePickup;
        QString number, cashier, cashierName, operatorTag, salesperson, salespersonName;
        QString group;  // counter group (the department for stores without groups)
        QString centre; // CentralDelivery only
        QString warehouse, cardNo, memberAccount;
        double amount = 0; // not StorePickup: the part of the amount due that is this document's
        DataPacket lines;
        QVariant bundle;  // bundle::Make
        QVariant message; // the customer information in; the refusal, or the points amount, out
    };
    // The delivery operations give lines and bundle back.
    struct Answer {
        DataPacket lines;
        QVariant bundle;
        QVariant message;
    };
    static QVariantList args(const Request& r)
    {
        const SaveLayout l = SaveLayoutOf(r.kind);
        QVariantList a(l.count);
        a[Number] = r.number;
        a[Cashier] = r.cashier;
        a[CashierName] = r.cashierName;
        a[OperatorTag] = r.operatorTag;
        a[Salesperson] = r.salesperson;
        a[SalespersonName] = r.salespersonName;
        a[l.group] = r.group;
        if (l.centre >= 0)
            a[l.centre] = r.centre;
        a[l.warehouse] = r.warehouse;
        a[l.cardNo] = r.cardNo;
        a[l.memberAccount] = r.memberAccount;
        if (l.amount >= 0)
            a[l.amount] = r.amount;
        a[l.lines] = packetToVariant(r.lines);
        a[l.bundle] = r.bundle;
        a[l.message] = r.message;
        return a;
    }
    // `linesOk` says whether the lines argument holds a packet. A missing
    // amount, or one that is not a number, reads as NaN.
    static Request request(SaleKind kind, const QVariantList& a, bool* linesOk = nullptr)
    {
        const SaveLayout l = SaveLayoutOf(kind);
        Request r;
        r.kind = kind;
        r.number = TextArg(a, Number);
        r.cashier = TextArg(a, Cashier);
        r.cashierName = TextArg(a, CashierName);
        r.operatorTag = TextArg(a, OperatorTag);
        r.salesperson = TextArg(a, Salesperson);
        r.salespersonName = TextArg(a, SalespersonName);
        r.group = TextArg(a, l.group);
        if (l.centre >= 0)
            r.centre = TextArg(a, l.centre);
        r.warehouse = TextArg(a, l.warehouse);
        r.cardNo = TextArg(a, l.cardNo);
        r.memberAccount = TextArg(a, l.memberAccount);
        if (l.amount >= 0)
            r.amount = NumberArg(a, l.amount);
        r.lines = PacketArg(a, l.lines, linesOk);
        r.bundle = a.value(l.bundle);
        r.message = a.value(l.message);
        return r;
    }
    static void write(QVariantList& a, double pointsAmount) { a.last() = pointsAmount; }
    static Answer answer(SaleKind kind, const QVariantList& a)
    {
        const SaveLayout l = SaveLayoutOf(kind);
        return {PacketArg(a, l.lines), a.value(l.bundle), a.value(l.message)};
    }
};

// `value` goes in and out, shared with the following LookupProduct.
struct PrepareProductLookup {
    static constexpr int id = dispid::PrepareProductLookup;
    enum Arg { Value, Count };
    static constexpr int refusal = Value;
    static QVariantList args(const QVariant& value) { return {value}; }
};

struct LookupProduct {
    static constexpr int id = dispid::LookupProduct;
    enum Arg { Code, Result, Value, Count };
    static constexpr int refusal = Value;
    struct Request {
        QString code;
        QVariant value;
    };
    struct Answer {
        DataPacket result;
        QVariant value;
    };
    static QVariantList args(const Request& r) { return {r.code, QVariant(), r.value}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Code), a.value(Value)}; }
    static void write(QVariantList& a, const DataPacket& result) { a[Result] = packetToVariant(result); }
    static Answer answer(const QVariantList& a) { return {PacketArg(a, Result), a.value(Value)}; }
};

struct GetOperatorInfo {
    static constexpr int id = dispid::GetOperatorInfo;
    enum Arg { Operator, Info, Count };
    static constexpr int refusal = Info;
    struct Request {
        QString operatorCode;
    };
    struct Answer {
        QString info;
    };
    static QVariantList args(const Request& r) { return {r.operatorCode, QVariant()}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Operator)}; }
    static void write(QVariantList& a, const Answer& x) { a[Info] = x.info; }
    static Answer answer(const QVariantList& a) { return {TextArg(a, Info)}; }
};

struct LookupEmployee {
    static constexpr int id = dispid::LookupEmployee;
    enum Arg { Code, Name, Text, Status, Count };
    static constexpr int refusal = Status;
    struct Request {
        QString code;
        QVariant status;
    };
    struct Answer {
        QString name, text;
        QVariant status;
    };
    static QVariantList args(const Request& r) { return {r.code, QVariant(), QVariant(), r.status}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Code), a.value(Status)}; }
    static void write(QVariantList& a, const Answer& x)
    {
        a[Name] = x.name;
        a[Text] = x.text;
        a[Status] = x.status;
    }
    static Answer answer(const QVariantList& a)
    {
        return {TextArg(a, Name), TextArg(a, Text), a.value(Status)};
    }
};

struct GetDistributionCentre {
    static constexpr int id = dispid::GetDistributionCentre;
    enum Arg { Department, Centre, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString department;
    };
    struct Answer {
        QString centre;
    };
    static QVariantList args(const Request& r) { return {r.department, QVariant(), QVariant()}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Department)}; }
    static void write(QVariantList& a, const Answer& x) { a[Centre] = x.centre; }
    static Answer answer(const QVariantList& a) { return {TextArg(a, Centre)}; }
};

struct CheckStock {
    static constexpr int id = dispid::CheckStock;
    enum Arg { Product, CounterGroup, Quantity, OtherQuantity, Qyny, Dqny, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString product, counterGroup;
        double quantity = 0, otherQuantity = 0;
        QString qyny, dqny;
    };
    static QVariantList args(const Request& r)
    {
        return {r.product, r.counterGroup, r.quantity, r.otherQuantity, r.qyny, r.dqny, QVariant()};
    }
    static Request request(const QVariantList& a)
    {
        return {TextArg(a, Product),       TextArg(a, CounterGroup), RealArg(a, Quantity),
                RealArg(a, OtherQuantity), TextArg(a, Qyny),         TextArg(a, Dqny)};
    }
};

struct CheckDeliveryStock {
    static constexpr int id = dispid::CheckDeliveryStock;
    enum Arg { Product, Department, Centre, Warehouse, Dqny, Quantity, OtherQuantity, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString product, department, centre, warehouse, dqny;
        double quantity = 0, otherQuantity = 0;
    };
    static QVariantList args(const Request& r)
    {
        return {r.product, r.department, r.centre,        r.warehouse,
                r.dqny,    r.quantity,   r.otherQuantity, QVariant()};
    }
    static Request request(const QVariantList& a)
    {
        return {TextArg(a, Product), TextArg(a, Department), TextArg(a, Centre),       TextArg(a, Warehouse),
                TextArg(a, Dqny),    RealArg(a, Quantity),   RealArg(a, OtherQuantity)};
    }
};

// Serial numbers of tracked products.

// Whether the unit `serial` of `product` may be sold: false with the
// refusal when it is sold and not returned at this store.
struct CheckSerial {
    static constexpr int id = dispid::CheckSerial;
    enum Arg { Product, Serial, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString product, serial;
    };
    static QVariantList args(const Request& r) { return {r.product, r.serial, QVariant()}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Product), TextArg(a, Serial)}; }
};

// Returns against a recorded sale: the original's returnable lines and
// payments, the return's number and the return document itself.

// f_Xsfs of a return document in the sale tables; its quantities and
// amounts are negative and its payment rows are refunds.
inline constexpr int ReturnSaleMethod = 9;

// Store parameters of returns: days after its sale within which a sale may
// be returned (7 when absent), and "1" when the part paid by coupons and
// certificates is paid out in cash.
inline constexpr char ReturnDaysKey[] = "thqxts";
inline constexpr int DefaultReturnDays = 7;
inline constexpr char ReturnCouponsAsCashKey[] = "thqldx";

// The right to take goods back; a supervisor's grant of it is noted against
// the return, not the sale the till has open.
inline constexpr char ReturnRight[] = "9920";
// The right to pay a card's refund out in cash instead; granted by a
// supervisor for each return and noted against it.
inline constexpr char RefundToCashRight[] = "9922";

// The original's header: one row.
inline constexpr ColumnSpec ReturnHeaderColumns[] = {
    {"f_Djh", FieldType::Text, 20},   {"f_Bmbm", FieldType::Text, 20},  {"f_Zdrq", FieldType::Text, 8},
    {"f_Syybm", FieldType::Text, 20}, {"f_Yyybm", FieldType::Text, 20}, {"f_Yyymc", FieldType::Text, 40},
    {"f_Hykh", FieldType::Text, 30},  {"f_Xsje", FieldType::Float, 0},  {"f_Djje", FieldType::Float, 0},
};

// The original's lines: sold and still returnable quantity, the amount the
// line was paid with its share of a discount on the whole sale, and what a
// return of all that is left of it refunds.
inline constexpr ColumnSpec ReturnLineColumns[] = {
    {"f_Dnxh", FieldType::Integer, 0}, {"f_Spbm", FieldType::Text, 15}, {"f_Spmc", FieldType::Text, 60},
    {"f_Jldw", FieldType::Text, 20},   {"f_Sl", FieldType::Float, 0},   {"f_Xssl", FieldType::Float, 0},
    {"f_Ktsl", FieldType::Float, 0},   {"f_Ssje", FieldType::Float, 0}, {"f_Ktje", FieldType::Float, 0},
    {"f_Xskz", FieldType::Integer, 0},
};

// The original's payments by kind and card: paid (cash net of change) and
// still refundable.
inline constexpr ColumnSpec ReturnPaymentColumns[] = {
    {"f_Zffs", FieldType::Integer, 0},  {"f_Hykh", FieldType::Text, 30}, {"f_Hyzh", FieldType::Text, 30},
    {"f_Hyklx", FieldType::Integer, 0}, {"f_Zfje", FieldType::Float, 0}, {"f_Ktje", FieldType::Float, 0},
};

// What the return takes back: the original's line and the quantity.
inline constexpr ColumnSpec ReturnRequestLineColumns[] = {
    {"f_Dnxh", FieldType::Integer, 0},
    {"f_Thsl", FieldType::Float, 0},
};

// Units of serial-tracked lines in a return: f_Dnxh the original's line,
// f_Xlh the unit's serial.
inline constexpr ColumnSpec ReturnSerialColumns[] = {
    {"f_Dnxh", FieldType::Integer, 0},
    {"f_Xlh", FieldType::Text, 40},
};

// A caller that gives one argument more (Count + 1) finds in the slot before
// the refusal (Serials) the units of the original's tracked lines still with
// the customer (ReturnSerialColumns); a line with units there is returned
// by them. The refusal is always the last argument.
struct LoadReturnOriginal {
    static constexpr int id = dispid::LoadReturnOriginal;
    enum Arg { Original, Header, Lines, Payments, Cards, Message, Count, Serials = Message };
    static constexpr int refusal = Message; // of the list without the units
    struct Request {
        QString original;
    };
    struct Answer {
        DataPacket header, lines, payments, cards; // cards: the original's bank card rows
        DataPacket serials;                        // empty where the host gave none
    };
    // With the units' slot.
    static QVariantList args(const Request& r)
    {
        return {r.original, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    }
    static bool HasSerials(const QVariantList& a) { return a.size() > Count; }
    static int RefusalOf(const QVariantList& a) { return HasSerials(a) ? Count : Message; }
    static Request request(const QVariantList& a) { return {TextArg(a, Original)}; }
    static void write(QVariantList& a, const Answer& x)
    {
        a[Header] = packetToVariant(x.header);
        a[Lines] = packetToVariant(x.lines);
        a[Payments] = packetToVariant(x.payments);
        a[Cards] = packetToVariant(x.cards);
        if (HasSerials(a))
            a[Serials] = packetToVariant(x.serials);
    }
    static Answer answer(const QVariantList& a)
    {
        return {PacketArg(a, Header), PacketArg(a, Lines), PacketArg(a, Payments), PacketArg(a, Cards),
                HasSerials(a) ? PacketArg(a, Serials) : DataPacket()};
    }
};

// A terminal refund of the original's transaction, registered at once
// after the terminal approved it: `card` one row in CardColumns (f_Jyje
// negative fen, f_YposLsh the original's serial, f_Poslsh the refund's
// own), `refundFen` the whole bank card refund it is part of. It counts
// against what is left of the transaction at once; SaveReturn attaches it
// to the return whose card rows name it (f_YposLsh, f_Poslsh and f_Jyje).
// Until then LoadReturnOriginal answers it among the cards with
// PendingCardColumns filled (a sale's own transactions leave them empty).
// A retry of the same refund is answered as registered.
inline constexpr ColumnSpec PendingCardColumns[] = {
    {"f_Syybm", FieldType::Text, 20}, // the cashier who made it
    {"f_Thje", FieldType::Text, 20},  // the whole bank card refund it is part of, fen
};
struct RegisterCardRefund {
    static constexpr int id = dispid::RegisterCardRefund;
    enum Arg { Original, Number, Cashier, RefundFen, Card, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString original, number, cashier;
        qint64 refundFen = 0;
        DataPacket card;
    };
    static QVariantList args(const Request& r)
    {
        return {r.original, r.number, r.cashier, QString::number(r.refundFen), packetToVariant(r.card),
                QVariant()};
    }
    // `ok` says whether the card row is a packet.
    static Request request(const QVariantList& a, bool* ok)
    {
        return {TextArg(a, Original), TextArg(a, Number), TextArg(a, Cashier),
                TextArg(a, RefundFen).trimmed().toLongLong(), PacketArg(a, Card, ok)};
    }
};

// A number in the series the store parameter tbdhscfs names.
using AllocateReturnNumber = AllocateNumber<dispid::AllocateReturnNumber>;

// Payments: one row per refund, amounts positive, in PaymentColumns (no
// change row); cards: the card terminal's refund transactions in
// CardColumns, f_YposLsh the original transaction's serial. A return that
// takes back units of tracked lines sends one argument more: the units
// (ReturnSerialColumns) in the slot before the refusal (Serials), the
// refusal last.
struct SaveReturn {
    static constexpr int id = dispid::SaveReturn;
    enum Arg {
        Number,
        Cashier,
        CashierName,
        OperatorTag,
        Original,
        Lines,
        Payments,
        Cards,
        Message,
        Count,
        Serials = Message
    };
    static constexpr int refusal = Message; // of the list without the units
    struct Request {
        QString number, cashier, cashierName, operatorTag, original;
        DataPacket lines, payments, cards;
        DataPacket serials = {}; // no rows: the slot is not sent
    };
    static bool HasSerials(const QVariantList& a) { return a.size() > Count; }
    static int RefusalOf(const QVariantList& a) { return HasSerials(a) ? Count : Message; }
    static QVariantList args(const Request& r)
    {
        QVariantList a{r.number,
                       r.cashier,
                       r.cashierName,
                       r.operatorTag,
                       r.original,
                       packetToVariant(r.lines),
                       packetToVariant(r.payments),
                       packetToVariant(r.cards)};
        if (r.serials.rowCount() > 0)
            a.append(packetToVariant(r.serials));
        a.append(QVariant());
        return a;
    }
    // `ok` says whether the three packets, and the units when sent, are
    // packets.
    static Request request(const QVariantList& a, bool* ok)
    {
        bool lines = false, payments = false, cards = false, serials = true;
        Request r{TextArg(a, Number),
                  TextArg(a, Cashier),
                  TextArg(a, CashierName),
                  TextArg(a, OperatorTag),
                  TextArg(a, Original),
                  PacketArg(a, Lines, &lines),
                  PacketArg(a, Payments, &payments),
                  PacketArg(a, Cards, &cards)};
        if (HasSerials(a))
            r.serials = PacketArg(a, Serials, &serials);
        *ok = lines && payments && cards && serials;
        return r;
    }
};

// Cash drawer and the cashier's shift: the till is the host's own.

// One opening of the drawer: why (the text of DrawerReasonText), the
// document it opened for, if any, and who authorized an opening without one.
struct LogDrawerOpening {
    static constexpr int id = dispid::LogDrawerOpening;
    enum Arg { Cashier, Reason, Document, AuthorizedBy, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString cashier, reason, document, authorizedBy;
    };
    static QVariantList args(const Request& r)
    {
        return {r.cashier, r.reason, r.document, r.authorizedBy, QVariant()};
    }
    static Request request(const QVariantList& a)
    {
        return {TextArg(a, Cashier), TextArg(a, Reason), TextArg(a, Document), TextArg(a, AuthorizedBy)};
    }
};

// The cashier's open shift at this till: its number (0: none), opening
// float, opening time and the cash the drawer should hold now.
struct ShiftState {
    static constexpr int id = dispid::ShiftState;
    enum Arg { Cashier, Number, Float, Opened, Expected, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString cashier;
    };
    struct Answer {
        int number = 0;
        double openingFloat = 0;
        QString opened;
        double expected = 0;
    };
    static QVariantList args(const Request& r)
    {
        return {r.cashier, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    }
    static Request request(const QVariantList& a) { return {TextArg(a, Cashier)}; }
    static void write(QVariantList& a, const Answer& x)
    {
        a[Number] = x.number;
        a[Float] = x.openingFloat;
        a[Opened] = x.opened;
        a[Expected] = x.expected;
    }
    static Answer answer(const QVariantList& a)
    {
        return {IntArg(a, Number), RealArg(a, Float), TextArg(a, Opened), RealArg(a, Expected)};
    }
};

// Opens the cashier's shift with its float; the answer is its number.
struct OpenShift {
    static constexpr int id = dispid::OpenShift;
    enum Arg { Cashier, CashierName, Float, Number, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString cashier, cashierName;
        double openingFloat = 0;
    };
    struct Answer {
        int number = 0;
    };
    static QVariantList args(const Request& r)
    {
        return {r.cashier, r.cashierName, r.openingFloat, QVariant(), QVariant()};
    }
    static Request request(const QVariantList& a)
    {
        return {TextArg(a, Cashier), TextArg(a, CashierName), NumberArg(a, Float)};
    }
    static void write(QVariantList& a, const Answer& x) { a[Number] = x.number; }
    static Answer answer(const QVariantList& a) { return {IntArg(a, Number)}; }
};

// A pay-in (amount above 0) or pay-out (below 0) of the open shift.
struct ShiftCashMovement {
    static constexpr int id = dispid::ShiftCashMovement;
    enum Arg { Cashier, Amount, Reason, AuthorizedBy, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString cashier;
        double amount = 0;
        QString reason, authorizedBy;
    };
    static QVariantList args(const Request& r)
    {
        return {r.cashier, r.amount, r.reason, r.authorizedBy, QVariant()};
    }
    static Request request(const QVariantList& a)
    {
        return {TextArg(a, Cashier), NumberArg(a, Amount), TextArg(a, Reason), TextArg(a, AuthorizedBy)};
    }
};

// The X report of the open shift as text; nothing changes.
struct ShiftReport {
    static constexpr int id = dispid::ShiftReport;
    enum Arg { Cashier, Text, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString cashier;
    };
    struct Answer {
        QString text;
    };
    static QVariantList args(const Request& r) { return {r.cashier, QVariant(), QVariant()}; }
    static Request request(const QVariantList& a) { return {TextArg(a, Cashier)}; }
    static void write(QVariantList& a, const Answer& x) { a[Text] = x.text; }
    static Answer answer(const QVariantList& a) { return {TextArg(a, Text)}; }
};

// Closes the open shift with the counted cash and card slips (-1: not
// counted); the answer is the Z report's number and text.
struct CloseShift {
    static constexpr int id = dispid::CloseShift;
    enum Arg { Cashier, Counted, CardSlips, Number, Text, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString cashier;
        double counted = 0;
        int cardSlips = -1;
    };
    struct Answer {
        int number = 0;
        QString text;
    };
    static QVariantList args(const Request& r)
    {
        return {r.cashier, r.counted, r.cardSlips, QVariant(), QVariant(), QVariant()};
    }
    static Request request(const QVariantList& a)
    {
        return {TextArg(a, Cashier), NumberArg(a, Counted),
                a.value(CardSlips).isNull() ? -1 : IntArg(a, CardSlips)};
    }
    static void write(QVariantList& a, const Answer& x)
    {
        a[Number] = x.number;
        a[Text] = x.text;
    }
    static Answer answer(const QVariantList& a) { return {IntArg(a, Number), TextArg(a, Text)}; }
};
// Selling through an outage of the store database: whether the host sells
// from its standby store, how many sales wait to be sent to the store, and
// whether `document` was recorded offline (its receipt says so).
struct GetOfflineState {
    static constexpr int id = dispid::GetOfflineState;
    enum Arg { Document, Offline, Unsent, RecordedOffline, Message, Count };
    static constexpr int refusal = Message;
    struct Request {
        QString document;
    };
    struct Answer {
        bool offline = false;
        int unsent = 0;
        bool recordedOffline = false;
    };
    static QVariantList args(const Request& r)
    {
        return {r.document, QVariant(), QVariant(), QVariant(), QVariant()};
    }
    static Request request(const QVariantList& a) { return {TextArg(a, Document)}; }
    static void write(QVariantList& a, const Answer& x)
    {
        a[Offline] = x.offline ? 1 : 0;
        a[Unsent] = x.unsent;
        a[RecordedOffline] = x.recordedOffline ? 1 : 0;
    }
    static Answer answer(const QVariantList& a)
    {
        return {IntArg(a, Offline) != 0, IntArg(a, Unsent), IntArg(a, RecordedOffline) != 0};
    }
};

// What is refused while the host sells from its standby store, in the words
// both the module and the host show: whatever needs a live balance of the
// store or the card server, or the centre's stock.
namespace offline {
inline QString CustomerAccountRefusal()
{
    return QStringLiteral("离线销售时不能用客户账户消费，请选择其他付款方式");
}
inline QString MemberCardRefusal()
{
    return QStringLiteral("离线销售时不能用会员卡付款，请选择其他付款方式");
}
inline QString CertificateRefusal()
{
    return QStringLiteral("离线销售时不能用福利证付款，请选择其他付款方式");
}
inline QString CentralDeliveryRefusal()
{
    return QStringLiteral("离线销售时不能统一配送，请选择其他销售方式");
}
inline QString CollectionRefusal()
{
    return QStringLiteral("离线销售时不能统收单据，请等门店数据库恢复连接后再统收");
}
// A product's limited offer: the line is sold at its list price.
inline QString OfferRefusal(const QString& product)
{
    return QStringLiteral("商品") + product + QStringLiteral("的限时特价离线时不能使用，按原价销售");
}
inline bool IsOfferRefusal(const QString& text)
{
    return text.startsWith(QStringLiteral("商品")) &&
           text.endsWith(QStringLiteral("的限时特价离线时不能使用，按原价销售"));
}
} // namespace offline

} // namespace contract
} // namespace qiantai

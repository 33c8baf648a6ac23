/*
 * Serves the host interface's operations by dispatch id. invoke hands the id and argument list to
 * dispatch, which finds the operation's row in a fixed table, checks the argument count and runs
 * its handler. A handler reads its request through the contract, calls the store layer and writes
 * the answer back into the same list; a refusal writes text into the last argument and answers
 * false. Around dispatch, invoke first tries to return online, repeats a call once whole when a
 * connection broke under it, and switches to selling from the standby when the store cannot be
 * reached. Between calls the host keeps the last document and return numbers with their cashiers
 * for permission checks, and the last number the store gave for sales begun before an outage.
 */
#include "storehost.h"

#include "cardconsumption.h"
#include "catalogue.h"
#include "docnumbers.h"
#include "drawerlog.h"
#include "employees.h"
#include "limitedoffers.h"
#include "outbox.h"
#include "recording.h"
#include "returncardrefunds.h"
#include "returns.h"
#include "serials.h"
#include "shiftledger.h"
#include "shiftreporttext.h"
#include "storerecords.h"

#include "base/logcategories.h"
#include "base/storedcode.h"
#include "qiantai/hostcontract.h"

#include <algorithm>
#include <exception>

namespace qiantai::host {
namespace {

namespace op = qiantai::contract;

// The right to open the cash drawer outside a sale.
const QString DrawerRight = QStringLiteral("9921");

// Writes a refusal into the last argument and answers false.
QVariant Refuse(QVariantList& args, const QString& message)
{
    // An empty list has no slot for the text, so nothing is written, but the answer is still
    // false.
    if (!args.isEmpty())
        args.last() = message;
    return false;
}

// Answers true when the list holds at least `needed` arguments. Otherwise it writes a refusal
// naming both counts into the last argument and answers false; for example, needed 4 with 2 given
// puts that text into the second argument.
bool Enough(QVariantList& args, int needed)
{
    if (args.size() >= needed)
        return true;
    Refuse(args, QStringLiteral("主机调用参数个数不正确：需要%1个，收到%2个").arg(needed).arg(args.size()));
    return false;
}

// True, or the refusal `msg` in the last argument.
QVariant Answer(bool done, QVariantList& args, const QString& msg)
{
    // The message is only read when `done` is false, so callers may leave it empty on success.
    return done ? QVariant(true) : Refuse(args, msg);
}

// Copies a save-sale request into the store layer's document. Every code field goes through
// StoredCode, while names, operator tag, amount and lines are taken as given, the bundle is taken
// as a list and the message as its text.
SaleDocument ReadSale(SaleKind kind, const op::SaveSale::Request& r)
{
    SaleDocument d;
    d.kind = kind;
    d.number = StoredCode(r.number);
    d.cashier = StoredCode(r.cashier);
    d.cashierName = r.cashierName;
    d.operatorTag = r.operatorTag;
    d.salesperson = StoredCode(r.salesperson);
    d.salespersonName = r.salespersonName;
    d.group = StoredCode(r.group);
    d.centre = StoredCode(r.centre);
    d.warehouse = StoredCode(r.warehouse);
    d.cardNo = StoredCode(r.cardNo);
    d.memberAccount = StoredCode(r.memberAccount);
    d.amount = r.amount;
    d.lines = r.lines;
    d.bundle = r.bundle.toList();
    d.customerInfo = r.message.toString();
    return d;
}

} // namespace

// One handler per operation: reads its request through the contract, does
// the work in the store layer and writes the answer back.
struct StoreHostOperations {
    using Handler = QVariant (*)(StoreHost&, QVariantList&);

    static QVariant openQuery(StoreHost& h, QVariantList& args)
    {
        // The trimmed statement is refused when empty before the store is touched; otherwise the
        // packet queryDialect fills is written back as the answer.
        const QString sql = op::OpenQuery::request(args).sql.trimmed();
        if (sql.isEmpty())
            return Refuse(args, QStringLiteral("查询语句为空"));
        QString msg;
        op::OpenQuery::Answer a;
        if (!h.ctx_.store->queryDialect(sql, &a.packet, &msg))
            return Refuse(args, msg);
        op::OpenQuery::write(args, a);
        return true;
    }

    static QVariant executeSql(StoreHost& h, QVariantList& args)
    {
        const QString sql = op::ExecuteSql::request(args).sql.trimmed();
        if (sql.isEmpty())
            return Refuse(args, QStringLiteral("执行语句为空"));
        QString msg;
        // Unlike openQuery, no packet is written: success is a plain true.
        return Answer(h.ctx_.store->execDialect(sql, &msg), args, msg);
    }

    static QVariant currentYearMonth(StoreHost& h, QVariantList& args)
    {
        // A sales session starts here: it books in this month to its end.
        QString month, msg;
        // Both steps must hold in this order: the accounting month is refreshed, then its monthly
        // tables are ensured. A failure in either refuses with that step's message and no month is
        // written.
        if (!h.ctx_.refreshAccountingMonth(&month, &msg) || !h.ctx_.store->ensureMonth(month, &msg))
            return Refuse(args, msg);
        op::GetCurrentYearMonth::write(args, {month});
        return true;
    }

    static QVariant currentDate(StoreHost& h, QVariantList& args)
    {
        op::GetCurrentDate::write(args, {h.ctx_.today()});
        return true;
    }

    static QVariant currentDateTime(StoreHost& h, QVariantList& args)
    {
        op::GetCurrentDateTime::write(args, {h.ctx_.nowText()});
        return true;
    }

    static QVariant verifyPassword(StoreHost& h, QVariantList& args)
    {
        const auto r = op::VerifyPassword::request(args);
        QString msg;
        // The employee code is trimmed but the password is passed as given, so surrounding spaces
        // count in it.
        return Answer(VerifyEmployeePassword(h.ctx_, r.employee.trimmed(), r.password, &msg), args, msg);
    }

    static QVariant checkPermission(StoreHost& h, QVariantList& args)
    {
        const auto r = op::CheckPermission::request(args);
        const QString employee = r.employee.trimmed();
        // A missing right is a bare false with no refusal text; the caller reads it as a plain no.
        if (!HasRight(h.ctx_, employee, r.rightCode))
            return false;
        // Another employee's right used while this till's document is open
        // is an authorization: the day report names who gave it. The return
        // right is the return's, the others the open sale's; the cash drawer's
        // is no document's: its log names who gave it.
        const QString right = r.rightCode.trimmed();
        // Example: with a return number held, the return or refund-to-cash right is noted against
        // the return and its cashier; with none held, the same right falls back to the sale
        // document.
        const bool returning =
            (right == QLatin1String(op::ReturnRight) || right == QLatin1String(op::RefundToCashRight)) &&
            !h.return_.isEmpty();
        const QString& document = returning ? h.return_ : h.document_;
        const QString& cashier = returning ? h.returnCashier_ : h.documentCashier_;
        QString msg;
        // A grant is recorded only when a document is held, the employee differs from its cashier
        // and the right is not the drawer's. A failure to record it is logged and the check still
        // answers true.
        if (!document.isEmpty() && employee != cashier && r.rightCode.trimmed() != DrawerRight &&
            !RecordGrant(h.ctx_, document, cashier, employee, r.rightCode.trimmed(), &msg))
            qCWarning(lcHostStore).noquote() << "authorization not recorded:" << msg;
        return true;
    }

    // Kind 1 is the only record kind: an employee, or a department.
    template <typename Op> static QVariant lookupRecord(StoreHost& h, QVariantList& args)
    {
        const auto r = Op::request(args);
        // Any kind other than 1 is refused, with the kind named in the text.
        if (r.kind != 1)
            return Refuse(args, QStringLiteral("不支持的档案类型%1").arg(r.kind));
        const QString code = r.code.trimmed();
        QString msg;
        typename Op::Answer a;
        // The operation id picks the lookup: LookupByCode reads an employee record through the
        // context, and LookupRecord reads a department from the store.
        const bool found = Op::id == op::LookupByCode::id
                               ? EmployeeRecord(h.ctx_, code, &a.packet, &msg)
                               : DepartmentRecord(*h.ctx_.store, code, &a.packet, &msg);
        if (!found)
            return Refuse(args, msg);
        Op::write(args, a);
        return true;
    }

    static QVariant reportTemplates(StoreHost& h, QVariantList& args)
    {
        QString msg;
        op::GetReportTemplates::Answer a;
        // The category is passed on as read, and the templates packet is written back only on
        // success.
        if (!ReportTemplates(*h.ctx_.store, op::GetReportTemplates::request(args).category, &a.packet, &msg))
            return Refuse(args, msg);
        op::GetReportTemplates::write(args, a);
        return true;
    }

    // Answers a fixed type name without touching any database or reading its arguments.
    static QVariant databaseType(StoreHost&, QVariantList&) { return QStringLiteral("SQLSERVER"); }

    template <typename Op> static QVariant centreStatement(StoreHost& h, QVariantList& args)
    {
        const auto r = Op::request(args);
        const QString code = r.centre.trimmed();
        // Serves both centre operations. The request must name the configured centre exactly after
        // trimming, and with no centre database open every code is refused.
        if (!h.centre_ || h.ctx_.centreCode() != code)
            return Refuse(args, QStringLiteral("配送中心") + code + QStringLiteral("未配置或无法连接"));
        const QString sql = r.sql.trimmed();
        if (sql.isEmpty())
            return Refuse(args, QStringLiteral("语句为空"));
        QString msg;
        // Execute answers only true or a refusal; the query variant writes its packet back.
        if (Op::id == op::ExecuteCentreSql::id)
            return Answer(h.centre_->execDialect(sql, &msg), args, msg);
        typename Op::Answer a;
        if (!h.centre_->queryDialect(sql, &a.packet, &msg))
            return Refuse(args, msg);
        Op::write(args, a);
        return true;
    }

    static QVariant limitedOffer(StoreHost& h, QVariantList& args)
    {
        const auto r = op::QueryLimitedOffer::request(args);
        OfferRequest rq;
        // A distribution value of 1 selects the centre's offers and any other value the store's.
        // Text fields are trimmed, and the mode is read as text.
        rq.centre = r.distribution == 1;
        rq.department = r.department.trimmed();
        rq.document = r.document.trimmed();
        rq.linePosition = r.linePosition;
        rq.product = r.product.trimmed();
        rq.quantity = r.quantity;
        rq.otherLines = r.otherQuantity;
        rq.unitPrice = r.unitPrice;
        rq.mode = r.mode.toString().trimmed();
        OfferAnswer a;
        QString msg;
        // While selling offline no offer is looked up: the standby supplies a refusal for this
        // product and department instead.
        if (h.offline_ && h.offline_->active())
            return Refuse(args, h.offline_->offerRefusal(h.ctx_, rq.product, rq.department));
        if (!QueryOffer(h.ctx_, rq, &a, &msg))
            return Refuse(args, msg);
        // The answer's first field is always 0, followed by the price and value from the store
        // layer.
        op::QueryLimitedOffer::write(args, {0, a.price, a.value});
        return true;
    }

    static QVariant systemParameters(StoreHost& h, QVariantList& args)
    {
        QString msg;
        op::GetSystemParameters::Answer a;
        if (!SystemParameters(*h.ctx_.store, &a.packet, &msg))
            return Refuse(args, msg);
        op::GetSystemParameters::write(args, a);
        return true;
    }

    static QVariant cardConsumption(StoreHost& h, QVariantList& args)
    {
        QString serial, msg;
        const QVariantList request = op::RecordCardConsumption::request(args).request.toList();
        // Offline, the standby records the consumption; online, the store does. Either way, the
        // serial it fills is the answer.
        const bool recorded = h.offline_ && h.offline_->active()
                                  ? h.offline_->recordCardConsumption(h.ctx_, request, &serial, &msg)
                                  : RecordConsumption(h.ctx_, request, &serial, &msg);
        if (!recorded)
            return Refuse(args, msg);
        op::RecordCardConsumption::write(args, serial);
        return true;
    }

    template <typename Op> static QVariant allocateNumber(StoreHost& h, QVariantList& args)
    {
        const auto r = Op::request(args);
        // The document-number operation takes a Sale number and the delivery operation takes a
        // PreSale number.
        const NumberKind kind =
            Op::id == op::AllocateDocumentNumber::id ? NumberKind::Sale : NumberKind::PreSale;
        QString number, msg;
        const bool allocated =
            h.offline_ && h.offline_->active()
                ? h.offline_->allocate(h.ctx_, kind, r.cashier.trimmed(), r.counterGroup.trimmed(), &number,
                                       &msg)
                : AllocateNumber(h.ctx_, kind, r.cashier.trimmed(), r.counterGroup.trimmed(), &number, &msg);
        if (!allocated)
            return Refuse(args, msg);
        Op::write(args, {number});
        // Only a number given while online is kept in givenOnline_. An offline number leaves it
        // unchanged, so a sale begun before the outage is still recorded on the store's number.
        if (!h.offline_ || !h.offline_->active())
            h.givenOnline_ = number;
        // In both modes the number becomes the held document for later permission checks, together
        // with its trimmed cashier.
        h.document_ = number;
        h.documentCashier_ = r.cashier.trimmed();
        return true;
    }

    static QVariant calculateRebate(StoreHost& h, QVariantList& args)
    {
        bool ok = false;
        // The lines must arrive as a packet; anything else is refused before any lookup.
        const DataPacket lines = op::PacketArg(args, op::CalculateRebate::Lines, &ok);
        if (!ok)
            return Refuse(args, QStringLiteral("计算返利：没有销售明细"));
        double rebate = 0;
        QString msg;
        if (!CalculateLinesRebate(h.ctx_, lines, &rebate, &msg))
            return Refuse(args, msg);
        // The rebate starts at 0 and is written back only when the store layer succeeds.
        op::CalculateRebate::write(args, rebate);
        return true;
    }

    template <SaleKind Kind> static QVariant saveSale(StoreHost& h, QVariantList& args)
    {
        bool linesOk = false;
        // Instantiated once per sale kind; the kind selects the request layout the lines are read
        // from.
        const auto r = op::SaveSale::request(Kind, args, &linesOk);
        if (!linesOk)
            return Refuse(args, QStringLiteral("保存单据：没有销售明细"));
        double points = 0;
        QString msg;
        const SaleDocument doc = ReadSale(Kind, r);
        // Offline, the document must first pass Sellable and is then recorded against
        // givenOnline_. The && stops at the first failure, whose message becomes the refusal.
        const bool recorded = h.offline_ && h.offline_->active()
                                  ? OfflineSelling::Sellable(doc, &msg) &&
                                        h.offline_->record(h.ctx_, doc, h.givenOnline_, &points, &msg)
                                  : RecordSaleDocument(h.ctx_, doc, &points, &msg);
        if (!recorded)
            return Refuse(args, msg);
        op::SaveSale::write(args, points);
        return true;
    }

    static QVariant loadReturnOriginal(StoreHost& h, QVariantList& args)
    {
        ReturnOriginal o;
        QString msg;
        if (!LoadReturnOriginal(h.ctx_, StoredCode(op::LoadReturnOriginal::request(args).original), &o, &msg))
            return Refuse(args, msg);
        // The five parts of the original come back together: header, lines, payments, cards and
        // serials.
        op::LoadReturnOriginal::write(args, {o.header, o.lines, o.payments, o.cards, o.serials});
        return true;
    }

    static QVariant allocateReturnNumber(StoreHost& h, QVariantList& args)
    {
        const auto r = op::AllocateReturnNumber::request(args);
        QString number, msg;
        // This has no offline branch: it always calls the store layer.
        if (!AllocateReturnNumber(h.ctx_, r.cashier.trimmed(), r.counterGroup.trimmed(), &number, &msg))
            return Refuse(args, msg);
        op::AllocateReturnNumber::write(args, {number});
        // A supervisor's authorization of the return is noted against it.
        h.return_ = number;
        h.returnCashier_ = r.cashier.trimmed();
        return true;
    }

    static QVariant registerCardRefund(StoreHost& h, QVariantList& args)
    {
        bool ok = false;
        // The card terminal record must be a packet. The codes go through StoredCode, and the
        // refund is passed in fen as received.
        const auto r = op::RegisterCardRefund::request(args, &ok);
        if (!ok)
            return Refuse(args, QStringLiteral("银行卡退款登记：卡终端记录不是数据包"));
        QString msg;
        if (!RegisterCardRefund(
                h.ctx_,
                {StoredCode(r.original), StoredCode(r.number), StoredCode(r.cashier), r.refundFen, r.card},
                &msg))
            return Refuse(args, msg);
        return true;
    }

    static QVariant saveReturn(StoreHost& h, QVariantList& args)
    {
        bool ok = false;
        // All four detail lists must be packets, or the whole return is refused before anything is
        // recorded.
        const auto r = op::SaveReturn::request(args, &ok);
        if (!ok)
            return Refuse(args,
                          QStringLiteral("保存退货单：退货明细、退款明细、银行卡明细或序列号明细不是数据包"));
        ReturnDocument d;
        d.number = StoredCode(r.number);
        d.cashier = StoredCode(r.cashier);
        d.cashierName = r.cashierName;
        d.operatorTag = r.operatorTag;
        d.original = StoredCode(r.original);
        d.lines = r.lines;
        d.payments = r.payments;
        d.cards = r.cards;
        d.serials = r.serials;
        QString msg;
        return Answer(RecordReturnDocument(h.ctx_, d, &msg), args, msg);
    }

    static QVariant prepareProductLookup(StoreHost& h, QVariantList& args)
    {
        QString msg;
        // Readies product lookups through StoreAnswers on the store without reading any request
        // arguments.
        return Answer(StoreAnswers(*h.ctx_.store, &msg), args, msg);
    }

    static QVariant lookupProduct(StoreHost& h, QVariantList& args)
    {
        DataPacket p;
        QString msg;
        // The code is passed untrimmed, and the packet is written back only on success.
        if (!LookupProducts(h.ctx_, op::LookupProduct::request(args).code, &p, &msg))
            return Refuse(args, msg);
        op::LookupProduct::write(args, p);
        return true;
    }

    static QVariant operatorInfo(StoreHost& h, QVariantList& args)
    {
        QString tag, msg;
        // Only the operator code is trimmed before the tag is looked up.
        if (!OperatorTag(h.ctx_, op::GetOperatorInfo::request(args).operatorCode.trimmed(), &tag, &msg))
            return Refuse(args, msg);
        op::GetOperatorInfo::write(args, {tag});
        return true;
    }

    static QVariant lookupEmployee(StoreHost& h, QVariantList& args)
    {
        EmployeeInfo e;
        QString msg;
        if (!FindEmployee(h.ctx_, op::LookupEmployee::request(args).code.trimmed(), &e, &msg))
            return Refuse(args, msg);
        // Name, type and status are written back together from the found employee.
        op::LookupEmployee::write(args, {e.name, e.type, e.status});
        return true;
    }

    static QVariant distributionCentre(StoreHost& h, QVariantList& args)
    {
        QString centre, msg;
        // The department is trimmed, and the centre it maps to is the answer.
        if (!DepartmentCentre(*h.ctx_.store, op::GetDistributionCentre::request(args).department.trimmed(),
                              &centre, &msg))
            return Refuse(args, msg);
        op::GetDistributionCentre::write(args, {centre});
        return true;
    }

    static QVariant checkStock(StoreHost& h, QVariantList& args)
    {
        const auto r = op::CheckStock::request(args);
        QString msg;
        // Stock is checked against the counter group with both this line's quantity and the other
        // lines' quantity.
        return Answer(CheckGroupStock(h.ctx_, r.product.trimmed(), r.counterGroup.trimmed(), r.quantity,
                                      r.otherQuantity, &msg),
                      args, msg);
    }

    static QVariant checkDeliveryStock(StoreHost& h, QVariantList& args)
    {
        const auto r = op::CheckDeliveryStock::request(args);
        QString msg;
        // Same as checkStock, but against the centre's warehouse.
        return Answer(CheckCentreStock(h.ctx_, r.product.trimmed(), r.centre.trimmed(), r.warehouse.trimmed(),
                                       r.quantity, r.otherQuantity, &msg),
                      args, msg);
    }

    static QVariant checkSerial(StoreHost& h, QVariantList& args)
    {
        const auto r = op::CheckSerial::request(args);
        QString msg;
        // Uses the store database directly rather than the context, and passes product and serial
        // untrimmed.
        return Answer(CheckSerialSellable(*h.store_, r.product, r.serial, &msg), args, msg);
    }

    // Cash drawer and shift.
    static QVariant logDrawerOpening(StoreHost& h, QVariantList& args)
    {
        const auto r = op::LogDrawerOpening::request(args);
        QString msg;
        // The drawer log carries who authorized the opening, which is why checkPermission does not
        // record the drawer right.
        return Answer(LogDrawerOpening(h.ctx_, {r.cashier, r.reason, r.document, r.authorizedBy}, &msg), args,
                      msg);
    }

    static QVariant shiftState(StoreHost& h, QVariantList& args)
    {
        ShiftRow shift;
        ShiftLedger ledger;
        QString msg;
        // A shift number of 0 means no open shift. The ledger is then not read, and the default
        // ledger's expected cash is answered along with number 0.
        if (!FindOpenShift(h.ctx_, op::ShiftState::request(args).cashier, &shift, &msg) ||
            (shift.number != 0 && !ReadShiftLedger(*h.store_, shift, h.ctx_.nowText(), &ledger, &msg)))
            return Refuse(args, msg);
        op::ShiftState::write(args, {shift.number, shift.openingFloat, shift.opened, ledger.expectedCash()});
        return true;
    }

    static QVariant openShift(StoreHost& h, QVariantList& args)
    {
        const auto r = op::OpenShift::request(args);
        ShiftRow shift;
        QString msg;
        if (!OpenShift(h.ctx_, r.cashier, r.cashierName, r.openingFloat, &shift, &msg))
            return Refuse(args, msg);
        op::OpenShift::write(args, {shift.number});
        return true;
    }

    static QVariant shiftCashMovement(StoreHost& h, QVariantList& args)
    {
        const auto r = op::ShiftCashMovement::request(args);
        QString msg;
        return Answer(RecordCashMovement(h.ctx_, r.cashier, r.amount, r.reason, r.authorizedBy, &msg), args,
                      msg);
    }

    static QVariant shiftReport(StoreHost& h, QVariantList& args)
    {
        const QString cashier = op::ShiftReport::request(args).cashier.trimmed();
        ShiftRow shift;
        ShiftLedger ledger;
        QString msg;
        if (!FindOpenShift(h.ctx_, cashier, &shift, &msg))
            return Refuse(args, msg);
        // Unlike shiftState, a missing shift is refused here, because there is nothing to report.
        if (shift.number == 0)
            return Refuse(args, QStringLiteral("收银员%1在本机没有未交班的班次").arg(cashier));
        if (!ReadShiftLedger(*h.store_, shift, h.ctx_.nowText(), &ledger, &msg))
            return Refuse(args, msg);
        op::ShiftReport::write(args, {ShiftXText(ledger)});
        return true;
    }

    static QVariant closeShift(StoreHost& h, QVariantList& args)
    {
        const auto r = op::CloseShift::request(args);
        ZReport z;
        QString msg;
        if (!CloseShift(h.ctx_, r.cashier, r.counted, r.cardSlips, &z, &msg))
            return Refuse(args, msg);
        // The Z report's number and text come back together.
        op::CloseShift::write(args, {z.number, z.text});
        return true;
    }

    static QVariant offlineState(StoreHost& h, QVariantList& args)
    {
        op::GetOfflineState::Answer a;
        QString msg;
        // Without a standby, the default answer is written. With one, its state for the requested
        // document fills the answer, and a failure refuses.
        if (h.offline_ && !h.offline_->state(op::GetOfflineState::request(args).document, &a, &msg))
            return Refuse(args, msg);
        op::GetOfflineState::write(args, a);
        return true;
    }

    // One row of the dispatch table: the id matched in find, the argument count dispatch enforces,
    // and the handler to run.
    struct Entry {
        int id;
        int count; // arguments the operation needs
        Handler handler;
    };

    template <typename Op> static constexpr Entry entry(Handler handler)
    {
        return {Op::id, Op::Count, handler};
    }

    // The four sale kinds share one handler template, but each has its own id and count, taken
    // from its save layout.
    static constexpr Entry saveEntry(SaleKind kind, Handler handler)
    {
        return {op::SaveLayoutOf(kind).id, op::SaveLayoutOf(kind).count, handler};
    }

    static const Entry* find(int dispId)
    {
        static constexpr Entry table[] = {
            entry<op::OpenQuery>(openQuery),
            entry<op::ExecuteSql>(executeSql),
            entry<op::GetCurrentYearMonth>(currentYearMonth),
            entry<op::GetCurrentDate>(currentDate),
            entry<op::GetCurrentDateTime>(currentDateTime),
            entry<op::VerifyPassword>(verifyPassword),
            entry<op::CheckPermission>(checkPermission),
            entry<op::LookupByCode>(lookupRecord<op::LookupByCode>),
            entry<op::LookupRecord>(lookupRecord<op::LookupRecord>),
            entry<op::GetReportTemplates>(reportTemplates),
            entry<op::GetDatabaseType>(databaseType),
            entry<op::OpenCentreQuery>(centreStatement<op::OpenCentreQuery>),
            entry<op::ExecuteCentreSql>(centreStatement<op::ExecuteCentreSql>),
            entry<op::QueryLimitedOffer>(limitedOffer),
            entry<op::GetSystemParameters>(systemParameters),
            entry<op::RecordCardConsumption>(cardConsumption),
            entry<op::AllocateDocumentNumber>(allocateNumber<op::AllocateDocumentNumber>),
            entry<op::AllocateDeliveryDocumentNumber>(allocateNumber<op::AllocateDeliveryDocumentNumber>),
            entry<op::CalculateRebate>(calculateRebate),
            saveEntry(SaleKind::StorePickup, saveSale<SaleKind::StorePickup>),
            saveEntry(SaleKind::StoreDelivery, saveSale<SaleKind::StoreDelivery>),
            saveEntry(SaleKind::Installation, saveSale<SaleKind::Installation>),
            saveEntry(SaleKind::CentralDelivery, saveSale<SaleKind::CentralDelivery>),
            entry<op::PrepareProductLookup>(prepareProductLookup),
            entry<op::LookupProduct>(lookupProduct),
            entry<op::GetOperatorInfo>(operatorInfo),
            entry<op::LookupEmployee>(lookupEmployee),
            entry<op::GetDistributionCentre>(distributionCentre),
            entry<op::CheckStock>(checkStock),
            entry<op::CheckDeliveryStock>(checkDeliveryStock),
            entry<op::CheckSerial>(checkSerial),
            entry<op::LoadReturnOriginal>(loadReturnOriginal),
            entry<op::AllocateReturnNumber>(allocateReturnNumber),
            entry<op::SaveReturn>(saveReturn),
            entry<op::RegisterCardRefund>(registerCardRefund),
            // Cash drawer and shift.
            entry<op::LogDrawerOpening>(logDrawerOpening),
            entry<op::ShiftState>(shiftState),
            entry<op::OpenShift>(openShift),
            entry<op::ShiftCashMovement>(shiftCashMovement),
            entry<op::ShiftReport>(shiftReport),
            entry<op::CloseShift>(closeShift),
            entry<op::GetOfflineState>(offlineState),
        };
        // A linear search in listed order; the first row with the id wins, and an unknown id gives
        // null.
        for (const Entry& e : table)
            if (e.id == dispId)
                return &e;
        return nullptr;
    }
};

StoreHost* StoreHost::create(const QString& storeLocation, const QString& centreLocation,
                             std::shared_ptr<const HostClock> clock, QString* error, OpenMode mode)
{
    // The deleter calls release on the host, so every early return below drops the new host. The
    // release at the end hands it to the caller instead.
    std::unique_ptr<StoreHost, void (*)(StoreHost*)> host(new StoreHost, [](StoreHost* h) { h->release(); });
    // A null clock falls back to the system clock. The host owns the clock, and both databases and
    // the context receive its raw pointer.
    host->clock_ = clock ? std::move(clock) : std::make_shared<SystemHostClock>();
    host->store_ = Database::open(storeLocation, DatabaseKind::Store, host->clock_.get(), error, mode);
    if (!host->store_)
        return nullptr;
    host->storeLocation_ = storeLocation;
    // An empty centre location means no centre. A centre that fails to open fails the whole
    // create, with a prefix added to its error.
    if (!centreLocation.isEmpty()) {
        host->centre_ = Database::open(centreLocation, DatabaseKind::Centre, host->clock_.get(), error, mode);
        if (!host->centre_) {
            *error = QStringLiteral("配送中心数据库：") + *error;
            return nullptr;
        }
    }
    host->ctx_.store = host->store_.get();
    host->ctx_.centre = host->centre_.get();
    host->ctx_.clock = host->clock_.get();
    QString month;
    QString ignored;
    // If the accounting month cannot be read, the monthly tables are left alone; only a failure to
    // ensure them stops the start.
    if (host->ctx_.accountingMonth(&month, &ignored) && !host->store_->ensureMonth(month, error))
        return nullptr;
    // A till that died while recording leaves no delivery order behind;
    // an unreachable centre does not stop the start.
    SettleCentreOrders(host->ctx_, &ignored);
    return host.release();
}

void StoreHost::startStandby(const OfflineSettings& offline)
{
    // Runs only once: a disabled setting or an existing refresher returns at once.
    if (!offline.enabled || standby_)
        return;
    StandbyRefresher::Settings settings;
    settings.storeLocation = storeLocation_;
    settings.standbyPath = offline.store;
    settings.till = offline.till;
    settings.interval = std::chrono::minutes(offline.refreshMinutes);
    // The retry interval is held to at least one second; for example, 0 or -3 becomes 1.
    settings.retry = std::chrono::seconds(std::max(1, offline.retrySeconds));
    QString error;
    offline_ = OfflineSelling::open(offline.store, clock_.get(), &error);
    // The refresher still starts without offline selling, so the copy is kept even when the
    // standby cannot sell.
    if (!offline_)
        qCWarning(lcHostStore).noquote() << "no selling through an outage:" << error;
    // Sales a till that died left unsent go first: the till sells from its
    // standby until they are in the store.
    int unsent = 0;
    // A failed count of unsent sales is treated as none waiting.
    const bool waiting = offline_ && UnsentSales(offline_->standby(), &unsent, &error) && unsent > 0;
    standby_ = std::make_unique<StandbyRefresher>(settings, clock_);
    if (waiting) {
        qCWarning(lcHostStore).noquote() << unsent << "offline sales wait to be forwarded";
        enterOffline();
    }
}

bool StoreHost::goOffline()
{
    // Switches only when a standby exists, it is not already selling and the store reports its
    // connection lost.
    if (!offline_ || offline_->active() || !store_->connectionLost())
        return false;
    return enterOffline();
}

bool StoreHost::enterOffline()
{
    // A copy under way holds the standby's write lock: it gives way.
    if (standby_)
        standby_->pause(true);
    QString why;
    if (offline_->enter(ctx_, &why)) {
        // Notes the forwarder's pass count at the switch so that returnOnline can demand later
        // passes; without a refresher it is 0.
        offlineSince_ = standby_ ? standby_->last().forwardPasses : 0;
        return true;
    }
    qCWarning(lcHostStore).noquote() << "cannot sell offline:" << why;
    // On failure the paused refresher resumes, so copying continues while the till stays on the
    // store.
    if (standby_)
        standby_->pause(false);
    return false;
}

void StoreHost::returnOnline()
{
    if (!offline_ || !offline_->active() || !standby_)
        return;
    const StandbyRefresher::Outcome last = standby_->last();
    int unsent = 0;
    QString error;
    // The pass that says so began after the till went offline (one under
    // way then may have found the store before it went), and only this
    // thread adds to the outbox: empty now means all was sent.
    if (last.forwardPasses < offlineSince_ + 2 || !last.forwardedAll ||
        !UnsentSales(offline_->standby(), &unsent, &error) || unsent > 0)
        return;
    // Offline selling is left first, and only then does the refresher paused on entry resume.
    offline_->leave(ctx_, *store_);
    standby_->pause(false);
}

namespace {

// Calls whose writes cannot be told apart from a retry: after a broken
// connection they are not repeated. Sales settle their own (number log).
bool RepeatableWhole(int dispId)
{
    // Any id not listed here is repeatable, including ids the table does not know.
    return dispId != dispid::ExecuteSql && dispId != dispid::ExecuteCentreSql &&
           dispId != dispid::RecordCardConsumption && dispId != dispid::SaveSale &&
           dispId != dispid::SaveDeliverySale && dispId != dispid::SaveInstallSale &&
           dispId != dispid::SaveCentralDeliverySale && dispId != dispid::SaveReturn &&
           dispId != dispid::ShiftCashMovement;
}

} // namespace

int StoreHost::connectionBreaks() const
{
    // Sums the breaks of both databases, so a break on either, counted before and after a call,
    // shows the call lost a connection.
    return store_->connectionBreaks() + (centre_ ? centre_->connectionBreaks() : 0);
}

QVariant StoreHost::invoke(int dispId, QVariantList& args)
{
    try {
        // A call whose connection broke under it runs once more, whole, on
        // a new connection (its transaction was rolled back with the old).
        returnOnline();
        // The arguments are copied before the first run because handlers write answers and
        // refusals into them; each repeat starts again from this copy.
        const QVariantList given = args;
        const int breaks = connectionBreaks();
        QVariant answer = dispatch(dispId, args);
        // Only a plain false counts as a failure. An answer of any other type, such as
        // databaseType's text, is never repeated.
        if (answer.metaType().id() == QMetaType::Bool && !answer.toBool() && connectionBreaks() != breaks &&
            RepeatableWhole(dispId)) {
            args = given;
            answer = dispatch(dispId, args);
        }
        // The store cannot be reached after the bounded retries: the call
        // is answered from the standby.
        if (answer.metaType().id() == QMetaType::Bool && !answer.toBool() && goOffline()) {
            args = given;
            answer = dispatch(dispId, args);
        }
        return answer;
    } catch (const std::exception& e) {
        // An exception from any step ends as a refusal rather than leaving invoke.
        return Refuse(args, QStringLiteral("主机内部错误：") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Refuse(args, QStringLiteral("主机内部错误"));
    }
}

QVariant StoreHost::dispatch(int dispId, QVariantList& args)
{
    const StoreHostOperations::Entry* e = StoreHostOperations::find(dispId);
    if (!e)
        return Refuse(args, QStringLiteral("主机不支持的操作%1").arg(dispId));
    // A permission check without its arguments is a plain no; every other
    // short list is refused with a text.
    if (dispId == op::CheckPermission::id && args.size() < op::CheckPermission::Count)
        return false;
    // Every other operation with too few arguments is refused before its handler runs, so handlers
    // can read their fixed positions.
    if (!Enough(args, e->count))
        return false;
    return e->handler(*this, args);
}

} // namespace qiantai::host

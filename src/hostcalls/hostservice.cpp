/*
 * Calls the host object by dispatch id and turns each call into a bool plus out parameters. Each
 * public method builds a QVariantList through its contract Op and passes it to invoke, which calls
 * the host and checks the argument count and the bool result. Op::answer then reads the values the
 * host wrote back into the list. status_ and error_ record how the last call ended: Done, Raised
 * (a failure of the call itself, with a message) or Refused (the host answered false, with its
 * reason argument).
 */
#include "hostcalls/hostservice.h"

#include "qiantai/hostcontract.h"

#include <QDate>

#include <exception>

namespace qiantai {

HostService::HostService(ICoorDisp* host) : host_(host) {}

// Records a failure of the call itself, not a host refusal. Returning false lets callers end with
// return raised(...).
bool HostService::raised(const char* name, const QString& what)
{
    status_ = HostCallStatus::Raised;
    error_ = QString(QStringLiteral("主机服务 %1 出错：%2").arg(QLatin1String(name), what));
    return false;
}

bool HostService::invokeValue(const char* name, int dispId, QVariantList& args, QVariant& result)
{
    // The state is reset first, so status_ and error_ always describe this call alone.
    status_ = HostCallStatus::Done;
    error_ = QVariant();
    // A missing host object is raised, never refused.
    if (!host_)
        return raised(name, QStringLiteral("没有主机服务对象"));
    // The host may write into args but must not add or remove entries. Answers are read by
    // position, so a changed count is treated as raised.
    const auto count = args.size();
    try {
        result = host_->invoke(dispId, args);
    } catch (const std::exception& e) {
        return raised(name, QString::fromUtf8(e.what()));
    } catch (...) {
        return raised(name, QStringLiteral("未知异常"));
    }
    if (args.size() != count)
        return raised(name, QStringLiteral("参数个数被改变"));
    return true;
}

bool HostService::invoke(const char* name, int dispId, QVariantList& args, int errorIndex)
{
    QVariant result;
    if (!invokeValue(name, dispId, args, result))
        return false;
    // Only a bool result is accepted. Anything else, even a number, is a raised error.
    if (result.metaType().id() != QMetaType::Bool)
        return raised(name, QStringLiteral("返回值不是逻辑值"));
    if (result.toBool())
        return true;
    // A false answer is a refusal. error_ takes the argument at errorIndex, the slot the host
    // writes its reason into, or stays empty when errorIndex is negative. A true answer leaves
    // status_ at Done.
    status_ = HostCallStatus::Refused;
    error_ = errorIndex >= 0 ? args[errorIndex] : QVariant();
    return false;
}

bool HostService::OpenQuery(const QString& sql, DataPacket& packet)
{
    using Op = contract::OpenQuery;
    // The host answers by writing into args, so the list is read again after the call.
    QVariantList args = Op::args({sql});
    if (!invoke("OpenQuery", Op::id, args, Op::refusal))
        return false;
    // packet is written only on success. On a refusal or raise, the caller's packet is left as it
    // was.
    packet = Op::answer(args).packet;
    return true;
}

bool HostService::ExecuteSql(const QString& sql)
{
    using Op = contract::ExecuteSql;
    QVariantList args = Op::args({sql});
    return invoke("ExecuteSql", Op::id, args, Op::refusal);
}

// Shared by the three clock calls, which take no input and read back one text value.
template <typename Op> bool HostService::clockText(const char* name, QString& value)
{
    QVariantList args = Op::args();
    if (!invoke(name, Op::id, args, Op::refusal))
        return false;
    value = Op::answer(args).value;
    return true;
}

bool HostService::GetCurrentYearMonth(QString& yearMonth)
{
    return clockText<contract::GetCurrentYearMonth>("GetCurrentYearMonth", yearMonth);
}

bool HostService::GetCurrentDate(QString& date)
{
    return clockText<contract::GetCurrentDate>("GetCurrentDate", date);
}

bool HostService::GetCurrentDateTime(QString& dateTime)
{
    return clockText<contract::GetCurrentDateTime>("GetCurrentDateTime", dateTime);
}

bool HostService::VerifyPassword(const QString& employee, const QString& password)
{
    using Op = contract::VerifyPassword;
    QVariantList args = Op::args({employee, password});
    return invoke("VerifyPassword", Op::id, args, Op::refusal);
}

bool HostService::CheckPermission(const QString& employee, const QString& rightCode)
{
    using Op = contract::CheckPermission;
    QVariantList args = Op::args({employee, rightCode});
    return invoke("CheckPermission", Op::id, args, Op::refusal);
}

// args is taken by value because each caller passes the temporary that Op::args builds.
template <typename Op> bool HostService::packetCall(const char* name, QVariantList args, DataPacket& packet)
{
    if (!invoke(name, Op::id, args, Op::refusal))
        return false;
    packet = Op::answer(args).packet;
    return true;
}

bool HostService::LookupByCode(int kind, const QString& code, DataPacket& packet)
{
    using Op = contract::LookupByCode;
    return packetCall<Op>("LookupByCode", Op::args({kind, code}), packet);
}

bool HostService::GetReportTemplates(const QString& category, DataPacket& packet)
{
    using Op = contract::GetReportTemplates;
    return packetCall<Op>("GetReportTemplates", Op::args({category}), packet);
}

bool HostService::GetDatabaseType(QString& type)
{
    using Op = contract::GetDatabaseType;
    QVariantList args = Op::args();
    QVariant result;
    // Calls invokeValue directly because this call answers with text, not a bool. There is no
    // refusal case: any non-string result is raised.
    if (!invokeValue("GetDatabaseType", Op::id, args, result))
        return false;
    if (result.metaType().id() != QMetaType::QString)
        return raised("GetDatabaseType", QStringLiteral("返回值不是文本"));
    type = result.toString();
    return true;
}

bool HostService::OpenCentreQuery(const QString& sql, const QString& centre, DataPacket& packet)
{
    using Op = contract::OpenCentreQuery;
    return packetCall<Op>("OpenCentreQuery", Op::args({sql, centre}), packet);
}

bool HostService::ExecuteCentreSql(const QString& sql, const QString& centre)
{
    using Op = contract::ExecuteCentreSql;
    QVariantList args = Op::args({sql, centre});
    return invoke("ExecuteCentreSql", Op::id, args, Op::refusal);
}

bool HostService::QueryLimitedOffer(int distribution, const QString& dybm, const QString& djh,
                                    int linePosition, const QString& productCode, double quantity,
                                    double otherQuantity, double unitPrice, int& unused, double& offerPrice,
                                    double& offerValue, QVariant& mode)
{
    using Op = contract::QueryLimitedOffer;
    QVariantList args = Op::args(
        {distribution, dybm, djh, linePosition, productCode, quantity, otherQuantity, unitPrice, mode});
    const bool done = invoke("QueryLimitedOffer", Op::id, args, Op::refusal);
    // mode is in/out. It is copied back after a refusal as well as on success, but left alone
    // after a raise. The three offer values are written only on success.
    if (status_ == HostCallStatus::Raised)
        return false;
    mode = args[Op::Mode];
    if (!done)
        return false;
    const Op::Answer a = Op::answer(args);
    unused = a.unused;
    offerPrice = a.offerPrice;
    offerValue = a.offerValue;
    return true;
}

bool HostService::GetSystemParameters(DataPacket& packet)
{
    using Op = contract::GetSystemParameters;
    return packetCall<Op>("GetSystemParameters", Op::args(), packet);
}

bool HostService::LookupRecord(int kind, const QString& code, DataPacket& packet)
{
    using Op = contract::LookupRecord;
    return packetCall<Op>("LookupRecord", Op::args({kind, code}), packet);
}

bool HostService::RecordCardConsumption(QVariant& request, QVariant& answer)
{
    using Op = contract::RecordCardConsumption;
    QVariantList args = Op::args({request, answer});
    const bool done = invoke("RecordCardConsumption", Op::id, args, Op::refusal);
    if (status_ == HostCallStatus::Raised)
        return false;
    // Both variants are copied back whenever the host was reached, refusal included. The return
    // value still tells success from refusal.
    const Op::Answer a = Op::answer(args);
    request = a.request;
    answer = a.answer;
    return done;
}

// Shared by the three number allocations. The number is written only when the host answered true.
template <typename Op>
bool HostService::allocateNumber(const char* name, const typename Op::Request& request, QString& number)
{
    QVariantList args = Op::args(request);
    if (!invoke(name, Op::id, args, Op::refusal))
        return false;
    number = Op::answer(args).number;
    return true;
}

bool HostService::AllocateDocumentNumber(const QString& cashier, const QString& cashierName,
                                         const QString& counterGroup, QString& number)
{
    return allocateNumber<contract::AllocateDocumentNumber>("AllocateDocumentNumber",
                                                            {cashier, cashierName, counterGroup}, number);
}

bool HostService::AllocateDeliveryDocumentNumber(const QString& cashier, const QString& cashierName,
                                                 const QString& counterGroup, QString& number)
{
    return allocateNumber<contract::AllocateDeliveryDocumentNumber>(
        "AllocateDeliveryDocumentNumber", {cashier, cashierName, counterGroup}, number);
}

bool HostService::LoadReturnOriginal(const QString& original, contract::LoadReturnOriginal::Answer& answer)
{
    using Op = contract::LoadReturnOriginal;
    QVariantList args = Op::args({original});
    // The refusal index comes from Op::RefusalOf on the built args, not from a fixed constant.
    if (!invoke("LoadReturnOriginal", Op::id, args, Op::RefusalOf(args)))
        return false;
    answer = Op::answer(args);
    return true;
}

bool HostService::AllocateReturnNumber(const QString& cashier, const QString& cashierName,
                                       const QString& counterGroup, QString& number)
{
    return allocateNumber<contract::AllocateReturnNumber>("AllocateReturnNumber",
                                                          {cashier, cashierName, counterGroup}, number);
}

bool HostService::SaveReturn(const contract::SaveReturn::Request& request)
{
    using Op = contract::SaveReturn;
    QVariantList args = Op::args(request);
    return invoke("SaveReturn", Op::id, args, Op::RefusalOf(args));
}

bool HostService::RegisterCardRefund(const contract::RegisterCardRefund::Request& request)
{
    using Op = contract::RegisterCardRefund;
    QVariantList args = Op::args(request);
    return invoke("RegisterCardRefund", Op::id, args, Op::refusal);
}

bool HostService::CalculateRebate(DataPacket& lines, double& rebate)
{
    using Op = contract::CalculateRebate;
    QVariantList args = Op::args({lines});
    if (!invoke("CalculateRebate", Op::id, args, Op::refusal))
        return false;
    const Op::Answer a = Op::answer(args);
    lines = a.lines;
    rebate = a.rebate;
    return true;
}

bool HostService::RecordSale(const contract::SaveSale::Request& request, contract::SaveSale::Answer& answer)
{
    // The call name is picked by the kind's integer value, so this array's order has to follow
    // SaleKind's. The dispatch id and the refusal index come from SaveLayoutOf instead.
    static const char* const names[] = {"SaveSale", "SaveDeliverySale", "SaveInstallSale",
                                        "SaveCentralDeliverySale"};
    const contract::SaveLayout layout = contract::SaveLayoutOf(request.kind);
    QVariantList args = contract::SaveSale::args(request);
    const bool done = invoke(names[int(request.kind)], layout.id, args, layout.message);
    if (status_ == HostCallStatus::Raised)
        return false;
    // The answer is read after a refusal too, so the host's message reaches the caller. Only a
    // raise skips it.
    answer = contract::SaveSale::answer(request.kind, args);
    return done;
}

namespace {

// Fills the fields every sale kind shares. Each Save method then adds its own group, warehouse,
// centre, card and amount fields.
contract::SaveSale::Request SaleRequest(contract::SaleKind kind, const QString& djh, const QString& syybm,
                                        const QString& syymc, const QString& operatorTag,
                                        const QString& yyybm, const QString& yyymc)
{
    contract::SaveSale::Request r;
    r.kind = kind;
    r.number = djh;
    r.cashier = syybm;
    r.cashierName = syymc;
    r.operatorTag = operatorTag;
    r.salesperson = yyybm;
    r.salespersonName = yyymc;
    return r;
}

} // namespace

// Shared by the three delivery-style saves, whose lines, bundle and message are in/out. message is
// copied back on a refusal; lines and bundle only on success; nothing after a raise.
bool HostService::deliverySave(contract::SaveSale::Request& r, DataPacket& lines, QVariant& bundle,
                               QVariant& message)
{
    r.lines = lines;
    r.bundle = bundle;
    r.message = message;
    contract::SaveSale::Answer a;
    const bool done = RecordSale(r, a);
    if (status_ == HostCallStatus::Raised)
        return false;
    message = a.message;
    if (!done)
        return false;
    lines = a.lines;
    bundle = a.bundle;
    return true;
}

bool HostService::SaveSale(const QString& djh, const QString& syybm, const QString& syymc,
                           const QString& operatorTag, const QString& yyybm, const QString& yyymc,
                           const QString& gzbm, const QString& ckbm, const QString& cardNo,
                           const QString& memberAccount, const DataPacket& lines, const QVariant& bundle,
                           QVariant& message)
{
    auto r = SaleRequest(contract::SaleKind::StorePickup, djh, syybm, syymc, operatorTag, yyybm, yyymc);
    r.group = gzbm;
    r.warehouse = ckbm;
    r.cardNo = cardNo;
    r.memberAccount = memberAccount;
    r.lines = lines;
    r.bundle = bundle;
    r.message = message;
    contract::SaveSale::Answer a;
    const bool done = RecordSale(r, a);
    // Store pickup takes lines and bundle as const and gets only the message back, and not even
    // that after a raise.
    if (status_ != HostCallStatus::Raised)
        message = a.message;
    return done;
}

bool HostService::SaveDeliverySale(const QString& djh, const QString& syybm, const QString& syymc,
                                   const QString& operatorTag, const QString& yyybm, const QString& yyymc,
                                   const QString& cardNo, const QString& memberAccount, const QString& gzbm,
                                   const QString& ckbm, double amount, DataPacket& lines, QVariant& bundle,
                                   QVariant& message)
{
    // Differs from the store pickup save by its kind and an amount, and returns lines and bundle
    // through deliverySave.
    auto r = SaleRequest(contract::SaleKind::StoreDelivery, djh, syybm, syymc, operatorTag, yyybm, yyymc);
    r.group = gzbm;
    r.warehouse = ckbm;
    r.cardNo = cardNo;
    r.memberAccount = memberAccount;
    r.amount = amount;
    return deliverySave(r, lines, bundle, message);
}

bool HostService::SaveInstallSale(const QString& djh, const QString& syybm, const QString& syymc,
                                  const QString& operatorTag, const QString& yyybm, const QString& yyymc,
                                  const QString& gzbm, const QString& ckbm, const QString& cardNo,
                                  const QString& memberAccount, double amount, DataPacket& lines,
                                  QVariant& bundle, QVariant& message)
{
    auto r = SaleRequest(contract::SaleKind::Installation, djh, syybm, syymc, operatorTag, yyybm, yyymc);
    r.group = gzbm;
    r.warehouse = ckbm;
    r.cardNo = cardNo;
    r.memberAccount = memberAccount;
    r.amount = amount;
    return deliverySave(r, lines, bundle, message);
}

bool HostService::SaveCentralDeliverySale(const QString& djh, const QString& syybm, const QString& syymc,
                                          const QString& operatorTag, const QString& yyybm,
                                          const QString& yyymc, const QString& gzbm, const QString& pszxbm,
                                          const QString& ckbm, const QString& cardNo,
                                          const QString& memberAccount, double amount, DataPacket& lines,
                                          QVariant& bundle, QVariant& message)
{
    // The only sale kind that carries a distribution centre.
    auto r = SaleRequest(contract::SaleKind::CentralDelivery, djh, syybm, syymc, operatorTag, yyybm, yyymc);
    r.group = gzbm;
    r.centre = pszxbm;
    r.warehouse = ckbm;
    r.cardNo = cardNo;
    r.memberAccount = memberAccount;
    r.amount = amount;
    return deliverySave(r, lines, bundle, message);
}

bool HostService::PrepareProductLookup(QVariant& value)
{
    using Op = contract::PrepareProductLookup;
    QVariantList args = Op::args(value);
    const bool done = invoke("PrepareProductLookup", Op::id, args, Op::refusal);
    // value is in/out and is copied back on a refusal as well as on success.
    if (status_ != HostCallStatus::Raised)
        value = args[Op::Value];
    return done;
}

bool HostService::LookupProduct(const QString& code, DataPacket& result, QVariant& value)
{
    using Op = contract::LookupProduct;
    QVariantList args = Op::args({code, value});
    const bool done = invoke("LookupProduct", Op::id, args, Op::refusal);
    // value is refreshed after a refusal too; result only when the host answered true.
    if (status_ == HostCallStatus::Raised)
        return false;
    const Op::Answer a = Op::answer(args);
    value = a.value;
    if (done)
        result = a.result;
    return done;
}

bool HostService::GetOperatorInfo(const QString& operatorCode, QString& info)
{
    using Op = contract::GetOperatorInfo;
    QVariantList args = Op::args({operatorCode});
    if (!invoke("GetOperatorInfo", Op::id, args, Op::refusal))
        return false;
    info = Op::answer(args).info;
    return true;
}

bool HostService::LookupEmployee(const QString& code, QString& name, QString& text, QVariant& status)
{
    using Op = contract::LookupEmployee;
    QVariantList args = Op::args({code, status});
    const bool done = invoke("LookupEmployee", Op::id, args, Op::refusal);
    // status is in/out and is updated on a refusal; name and text are written only on success.
    if (status_ == HostCallStatus::Raised)
        return false;
    const Op::Answer a = Op::answer(args);
    status = a.status;
    if (!done)
        return false;
    name = a.name;
    text = a.text;
    return true;
}

bool HostService::GetDistributionCentre(const QString& department, QString& centre)
{
    using Op = contract::GetDistributionCentre;
    QVariantList args = Op::args({department});
    if (!invoke("GetDistributionCentre", Op::id, args, Op::refusal))
        return false;
    centre = Op::answer(args).centre;
    return true;
}

bool HostService::GetOfflineState(const QString& document, contract::GetOfflineState::Answer& state)
{
    using Op = contract::GetOfflineState;
    QVariantList args = Op::args({document});
    if (!invoke("GetOfflineState", Op::id, args, Op::refusal))
        return false;
    // The whole answer struct is returned, and only on success.
    state = Op::answer(args);
    return true;
}

bool HostService::CheckStock(const QString& productCode, const QString& counterGroup, double quantity,
                             double otherQuantity, const QString& qyny, const QString& dqny)
{
    using Op = contract::CheckStock;
    // The check calls return only the host's bool. On a refusal, the host's reason is left in
    // error_.
    QVariantList args = Op::args({productCode, counterGroup, quantity, otherQuantity, qyny, dqny});
    return invoke("CheckStock", Op::id, args, Op::refusal);
}

bool HostService::CheckDeliveryStock(const QString& productCode, const QString& dybm, const QString& pszxbm,
                                     const QString& ckbm, const QString& dqny, double quantity,
                                     double otherQuantity)
{
    using Op = contract::CheckDeliveryStock;
    QVariantList args = Op::args({productCode, dybm, pszxbm, ckbm, dqny, quantity, otherQuantity});
    return invoke("CheckDeliveryStock", Op::id, args, Op::refusal);
}

bool HostService::CheckSerial(const QString& productCode, const QString& serial)
{
    using Op = contract::CheckSerial;
    QVariantList args = Op::args({productCode, serial});
    return invoke("CheckSerial", Op::id, args, Op::refusal);
}

// When the host call raises or refuses, falls back to the local clock's date as eight digits:
// year, month, day. A successful host answer is returned as given, unformatted.
QString HostDateText(HostService& host)
{
    QString date;
    if (host.GetCurrentDate(date))
        return date;
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace qiantai

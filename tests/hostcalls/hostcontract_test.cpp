// Pins every host operation's argument list: the module's calls and the
// host's reading of them go through the contract, and these tables hold the
// order both sides have always used, so that neither can move an argument
// without this test failing.
#include "hostcalls/hostservice.h"

#include "fakehost.h"
#include "qiantai/hostcontract.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qiantai;
using qiantai::test::FakeHost;

namespace {

// Wraps UTF-8 text as a QVariant string, the form that expected argument lists and refusals use.
QVariant T(const char* text)
{
    return QString::fromUtf8(text);
}

// The same text as a plain QString, for the arguments that HostService methods take as strings.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

DataPacket Lines()
{
    // One row holding "100001" and 2.0 under SaleLineColumns, reused by every operation that sends
    // sale lines.
    DataPacket p = contract::PacketWithColumns(contract::SaleLineColumns);
    p.appendRow({S("100001"), 2.0});
    return p;
}

QVariant LinesArg()
{
    // The packet in the variant form that host calls carry, so expected lists can hold it next to
    // plain values.
    return packetToVariant(Lines());
}
DataPacket Units()
{
    DataPacket p = contract::PacketWithColumns(contract::ReturnSerialColumns);
    // One row holding 0 and "GT-0001" under ReturnSerialColumns, sent only in the units case of
    // SaveReturn.
    p.appendRow({0, S("GT-0001")});
    return p;
}
QVariant UnitsArg()
{
    return packetToVariant(Units());
}

// Each argument as "type:value", a packet by its columns and rows, so that
// lists compare and print.
std::vector<std::string> Shown(const QVariantList& args)
{
    std::vector<std::string> out;
    for (const QVariant& v : args) {
        bool isPacket = false;
        // packetFromVariant reports through isPacket whether v held a packet, and p is used only
        // in that case.
        const DataPacket p = packetFromVariant(v, &isPacket);
        QString text;
        if (isPacket) {
            QStringList cells;
            // Column names come first, then each row's cells in order, all joined by commas.
            // Lines() therefore shows as "packet:" followed by its column names and then
            // "100001,2".
            for (const DataColumn& c : p.columns())
                cells << c.name;
            for (int r = 0; r < p.rowCount(); ++r)
                for (const QVariant& cell : p.row(r))
                    cells << cell.toString();
            text = QStringLiteral("packet:") + cells.join(QLatin1Char(','));
        } else if (!v.isValid()) {
            text = QStringLiteral("null");
        } else {
            // Otherwise the type name prefixes the value, so a double 2.0 and the text "2" compare
            // unequal: "double:2" against "QString:2".
            text = QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
        }
        out.push_back(text.toStdString());
    }
    return out;
}

// A refusal slot and an out slot both go as null.
const QVariant Null;

struct SentCase {
    const char* name;
    // The dispid the call must go out under; FakeHost records calls and refusals by it.
    int id;
    // Makes the single HostService call under test with fixed values, so the expected list can be
    // written out literally.
    std::function<void(HostService&)> call;
    // Arguments in the order they must reach the host, with out slots and the refusal slot written
    // as Null.
    QVariantList expected;
    // -1 marks an operation with no refusal slot; any other value must be the last index of
    // expected.
    int refusal; // the argument the module reads a refusal from
    std::function<QVariantList(const QVariantList&)> hostReads; // re-encodes what the host read; null: none
};

// Decodes an argument list the way the host does, with Op::request, and encodes it again with
// Op::args. A round trip that returns the same list shows that both sides agree on every position.
template <typename Op> std::function<QVariantList(const QVariantList&)> Reread()
{
    return [](const QVariantList& a) { return Op::args(Op::request(a)); };
}

// Save operations also need the sale kind to decode, because the kinds lay out their arguments
// differently, so the kind is captured into the lambda.
std::function<QVariantList(const QVariantList&)> RereadSave(contract::SaleKind kind)
{
    return [kind](const QVariantList& a) {
        return contract::SaveSale::args(contract::SaveSale::request(kind, a));
    };
}

QList<SentCase> SentCases()
{
    using namespace qiantai::contract;
    // These outputs are captured by copy into mutable lambdas, so each call writes into its own
    // copy. value goes out as T("v") wherever an in/out argument is sent.
    DataPacket packet;
    QString text;
    QVariant value = T("v");
    double number = 0;
    int whole = 0;
    // For OpenQuery the SQL goes first and slot 1 stays Null; the packet comes back in that slot
    // and a refusal is read from it. CheckPermission has no refusal slot and GetDatabaseType sends
    // no arguments, so both carry -1.
    return {
        {"OpenQuery",
         dispid::OpenQuery,
         [=](HostService& h) mutable { h.OpenQuery(S("sql"), packet); },
         {T("sql"), Null},
         1,
         Reread<OpenQuery>()},
        {"ExecuteSql",
         dispid::ExecuteSql,
         [](HostService& h) { h.ExecuteSql(S("sql")); },
         {T("sql")},
         0,
         Reread<ExecuteSql>()},
        {"GetCurrentYearMonth",
         dispid::GetCurrentYearMonth,
         [=](HostService& h) mutable { h.GetCurrentYearMonth(text); },
         {Null},
         0,
         nullptr},
        {"GetCurrentDate",
         dispid::GetCurrentDate,
         [=](HostService& h) mutable { h.GetCurrentDate(text); },
         {Null},
         0,
         nullptr},
        {"GetCurrentDateTime",
         dispid::GetCurrentDateTime,
         [=](HostService& h) mutable { h.GetCurrentDateTime(text); },
         {Null},
         0,
         nullptr},
        {"VerifyPassword",
         dispid::VerifyPassword,
         [](HostService& h) { h.VerifyPassword(S("0001"), S("pw")); },
         {T("0001"), T("pw"), Null},
         2,
         Reread<VerifyPassword>()},
        {"CheckPermission",
         dispid::CheckPermission,
         [](HostService& h) { h.CheckPermission(S("0001"), S("R1")); },
         {T("0001"), T("R1")},
         -1,
         Reread<CheckPermission>()},
        {"LookupByCode",
         dispid::LookupByCode,
         [=](HostService& h) mutable { h.LookupByCode(1, S("0001"), packet); },
         {1, T("0001")},
         1,
         Reread<LookupByCode>()},
        {"GetReportTemplates",
         dispid::GetReportTemplates,
         [=](HostService& h) mutable { h.GetReportTemplates(S("cat"), packet); },
         {T("cat"), Null},
         1,
         Reread<GetReportTemplates>()},
        {"GetDatabaseType",
         dispid::GetDatabaseType,
         [=](HostService& h) mutable { h.GetDatabaseType(text); },
         {},
         -1,
         nullptr},
        {"OpenCentreQuery",
         dispid::OpenCentreQuery,
         [=](HostService& h) mutable { h.OpenCentreQuery(S("sql"), S("90"), packet); },
         {T("sql"), T("90")},
         1,
         Reread<OpenCentreQuery>()},
        {"ExecuteCentreSql",
         dispid::ExecuteCentreSql,
         [](HostService& h) { h.ExecuteCentreSql(S("sql"), S("90")); },
         {T("sql"), T("90")},
         1,
         Reread<ExecuteCentreSql>()},
        {"QueryLimitedOffer",
         dispid::QueryLimitedOffer,
         [=](HostService& h) mutable {
             // Twelve arguments: eight inputs, then three out slots (whole, number, number) that
             // go as Null, and value last. value is sent as T("v") and is also where the refusal
             // is read, at index 11.
             h.QueryLimitedOffer(1, S("0101"), S("D1"), 3, S("100001"), 2.0, 1.0, 99.5, whole, number, number,
                                 value);
         },
         {1, T("0101"), T("D1"), 3, T("100001"), 2.0, 1.0, 99.5, Null, Null, Null, T("v")},
         11,
         Reread<QueryLimitedOffer>()},
        {"GetSystemParameters",
         dispid::GetSystemParameters,
         [=](HostService& h) mutable { h.GetSystemParameters(packet); },
         {Null},
         0,
         nullptr},
        {"LookupRecord",
         dispid::LookupRecord,
         [=](HostService& h) mutable { h.LookupRecord(1, S("01"), packet); },
         {1, T("01")},
         1,
         Reread<LookupRecord>()},
        {"RecordCardConsumption",
         dispid::RecordCardConsumption,
         [=](HostService& h) mutable {
             // request goes out first and value second, the slot the refusal is read from.
             QVariant request = T("rq");
             h.RecordCardConsumption(request, value);
         },
         {T("rq"), T("v")},
         1,
         Reread<RecordCardConsumption>()},
        {"AllocateDocumentNumber",
         dispid::AllocateDocumentNumber,
         [=](HostService& h) mutable { h.AllocateDocumentNumber(S("0001"), S("收银"), S("0101"), text); },
         {T("0001"), T("收银"), T("0101"), Null, Null},
         4,
         Reread<AllocateDocumentNumber>()},
        {"AllocateDeliveryDocumentNumber",
         dispid::AllocateDeliveryDocumentNumber,
         [=](HostService& h) mutable {
             // Same layout as AllocateDocumentNumber: three inputs, the number's out slot at 3 (as
             // the answers test shows for D1) and the refusal at 4.
             h.AllocateDeliveryDocumentNumber(S("0001"), S("收银"), S("0101"), text);
         },
         {T("0001"), T("收银"), T("0101"), Null, Null},
         4,
         Reread<AllocateDeliveryDocumentNumber>()},
        {"CalculateRebate",
         dispid::CalculateRebate,
         [=](HostService& h) mutable {
             // The lines go as a packet and slots 1 and 2 are Null: the rebate comes back in 1 and
             // the refusal is read from 2. There is no hostReads for this case.
             DataPacket lines = Lines();
             h.CalculateRebate(lines, number);
         },
         {LinesArg(), Null, Null},
         2,
         nullptr},
        {"SaveSale",
         dispid::SaveSale,
         [=](HostService& h) mutable {
             // Thirteen arguments. message is sent as T("info") and is also where the refusal
             // comes back, at index 12, which matches SaveLayoutOf(StorePickup).message.
             QVariant message = T("info");
             h.SaveSale(S("D1"), S("0001"), S("收银"), S("tag"), S("1001"), S("营业"), S("0101"), S("01"),
                        S("C1"), S("A1"), Lines(), T("bundle"), message);
         },
         {T("D1"), T("0001"), T("收银"), T("tag"), T("1001"), T("营业"), T("0101"), T("01"), T("C1"), T("A1"),
          LinesArg(), T("bundle"), T("info")},
         12,
         RereadSave(SaleKind::StorePickup)},
        {"SaveDeliverySale",
         dispid::SaveDeliverySale,
         [=](HostService& h) mutable {
             DataPacket lines = Lines();
             QVariant bundle = T("bundle"), message = T("info");
             // Unlike SaveSale, C1 and A1 come before 0101 and 01, and the amount 50.5 precedes
             // the lines, giving fourteen arguments with the refusal at 13.
             h.SaveDeliverySale(S("D1"), S("0001"), S("收银"), S("tag"), S("1001"), S("营业"), S("C1"),
                                S("A1"), S("0101"), S("01"), 50.5, lines, bundle, message);
         },
         {T("D1"), T("0001"), T("收银"), T("tag"), T("1001"), T("营业"), T("C1"), T("A1"), T("0101"), T("01"),
          50.5, LinesArg(), T("bundle"), T("info")},
         13,
         RereadSave(SaleKind::StoreDelivery)},
        {"SaveInstallSale",
         dispid::SaveInstallSale,
         [=](HostService& h) mutable {
             DataPacket lines = Lines();
             QVariant bundle = T("bundle"), message = T("info");
             // Also fourteen slots, but with 0101 and 01 before C1 and A1, the order SaveSale
             // uses; only the 50.5 is added.
             h.SaveInstallSale(S("D1"), S("0001"), S("收银"), S("tag"), S("1001"), S("营业"), S("0101"),
                               S("01"), S("C1"), S("A1"), 50.5, lines, bundle, message);
         },
         {T("D1"), T("0001"), T("收银"), T("tag"), T("1001"), T("营业"), T("0101"), T("01"), T("C1"), T("A1"),
          50.5, LinesArg(), T("bundle"), T("info")},
         13,
         RereadSave(SaleKind::Installation)},
        {"SaveCentralDeliverySale",
         dispid::SaveCentralDeliverySale,
         [=](HostService& h) mutable {
             DataPacket lines = Lines();
             QVariant bundle = T("bundle"), message = T("info");
             // One more input, 90, follows 0101, so there are fifteen arguments and the refusal
             // sits at 14.
             h.SaveCentralDeliverySale(S("D1"), S("0001"), S("收银"), S("tag"), S("1001"), S("营业"),
                                       S("0101"), S("90"), S("01"), S("C1"), S("A1"), 50.5, lines, bundle,
                                       message);
         },
         {T("D1"), T("0001"), T("收银"), T("tag"), T("1001"), T("营业"), T("0101"), T("90"), T("01"), T("C1"),
          T("A1"), 50.5, LinesArg(), T("bundle"), T("info")},
         14,
         RereadSave(SaleKind::CentralDelivery)},
        {"PrepareProductLookup",
         dispid::PrepareProductLookup,
         [=](HostService& h) mutable { h.PrepareProductLookup(value); },
         {T("v")},
         0,
         nullptr},
        {"LookupProduct",
         dispid::LookupProduct,
         [=](HostService& h) mutable { h.LookupProduct(S("100001"), packet, value); },
         {T("100001"), Null, T("v")},
         2,
         Reread<LookupProduct>()},
        {"GetOperatorInfo",
         dispid::GetOperatorInfo,
         [=](HostService& h) mutable { h.GetOperatorInfo(S("op"), text); },
         {T("op"), Null},
         1,
         Reread<GetOperatorInfo>()},
        {"LookupEmployee",
         dispid::LookupEmployee,
         [=](HostService& h) mutable { h.LookupEmployee(S("0001"), text, text, value); },
         {T("0001"), Null, Null, T("v")},
         3,
         Reread<LookupEmployee>()},
        {"GetDistributionCentre",
         dispid::GetDistributionCentre,
         [=](HostService& h) mutable { h.GetDistributionCentre(S("0101"), text); },
         {T("0101"), Null, Null},
         2,
         Reread<GetDistributionCentre>()},
        {"CheckStock",
         dispid::CheckStock,
         [](HostService& h) { h.CheckStock(S("100001"), S("0101"), 2.0, 1.0, S("200406"), S("200407")); },
         {T("100001"), T("0101"), 2.0, 1.0, T("200406"), T("200407"), Null},
         6,
         Reread<CheckStock>()},
        {"CheckDeliveryStock",
         dispid::CheckDeliveryStock,
         [](HostService& h) {
             h.CheckDeliveryStock(S("100001"), S("0101"), S("90"), S("01"), S("200407"), 2.0, 1.0);
         },
         {T("100001"), T("0101"), T("90"), T("01"), T("200407"), 2.0, 1.0, Null},
         7,
         Reread<CheckDeliveryStock>()},
        // Serial numbers of tracked products.
        {"CheckSerial",
         dispid::CheckSerial,
         [](HostService& h) { h.CheckSerial(S("100009"), S("GT-0001")); },
         {T("100009"), T("GT-0001"), Null},
         2,
         Reread<CheckSerial>()},
        // Returns against a recorded sale.
        {"LoadReturnOriginal",
         dispid::LoadReturnOriginal,
         [](HostService& h) {
             // Seven slots: the document number, then Null out slots that fill the Answer, with
             // the refusal last at 6.
             LoadReturnOriginal::Answer a;
             h.LoadReturnOriginal(S("0000000001"), a);
         },
         // The slot before the refusal takes the units still out.
         {T("0000000001"), Null, Null, Null, Null, Null, Null},
         6,
         Reread<LoadReturnOriginal>()},
        {"AllocateReturnNumber",
         dispid::AllocateReturnNumber,
         [=](HostService& h) mutable { h.AllocateReturnNumber(S("0001"), S("收银"), S("0101"), text); },
         {T("0001"), T("收银"), T("0101"), Null, Null},
         4,
         Reread<AllocateReturnNumber>()},
        {"SaveReturn",
         dispid::SaveReturn,
         [](HostService& h) {
             // Three sale-line packets follow the five texts, and a Null refusal slot closes the
             // list at index 8; without units, no units packet is sent.
             h.SaveReturn({S("R1"), S("0001"), S("收银"), S("tag"), S("D1"), Lines(), Lines(), Lines()});
         },
         {T("R1"), T("0001"), T("收银"), T("tag"), T("D1"), LinesArg(), LinesArg(), LinesArg(), Null},
         8,
         [](const QVariantList& a) {
             bool ok = false;
             // request reports through ok whether decoding worked; ok is not checked here, and the
             // round trip compares only the lists.
             return SaveReturn::args(SaveReturn::request(a, &ok));
         }},
        // A return of units sold by serial: their packet before the refusal.
        {"SaveReturn with units",
         dispid::SaveReturn,
         [](HostService& h) {
             // With units, their packet is inserted before the refusal slot, which moves to index
             // 9.
             h.SaveReturn(
                 {S("R1"), S("0001"), S("收银"), S("tag"), S("D1"), Lines(), Lines(), Lines(), Units()});
         },
         {T("R1"), T("0001"), T("收银"), T("tag"), T("D1"), LinesArg(), LinesArg(), LinesArg(), UnitsArg(),
          Null},
         9,
         [](const QVariantList& a) {
             bool ok = false;
             return SaveReturn::args(SaveReturn::request(a, &ok));
         }},
        {"RegisterCardRefund",
         dispid::RegisterCardRefund,
         [](HostService& h) {
             // The integer 12000 reaches the host as text: expected holds T("12000"), and Shown
             // tells an int from a QString.
             h.RegisterCardRefund({S("D1"), S("R1"), S("0001"), 12000, Lines()});
         },
         {T("D1"), T("R1"), T("0001"), T("12000"), LinesArg(), Null},
         5,
         [](const QVariantList& a) {
             bool ok = false;
             return RegisterCardRefund::args(RegisterCardRefund::request(a, &ok));
         }},
        // Cash drawer and shift.
        {"LogDrawerOpening",
         dispid::LogDrawerOpening,
         [](HostService& h) {
             // An empty text is still sent as a string, not as null: T("") shows as "QString:"
             // rather than "null".
             h.LogDrawerOpening({S("0001"), S("无销售"), S(""), S("0002")});
         },
         {T("0001"), T("无销售"), T(""), T("0002"), Null},
         4,
         Reread<LogDrawerOpening>()},
        {"ShiftState",
         dispid::ShiftState,
         [](HostService& h) {
             contract::ShiftState::Answer a;
             // One input and five Null slots, the last of which, at 5, is the refusal.
             h.ShiftState(S("0001"), a);
         },
         {T("0001"), Null, Null, Null, Null, Null},
         5,
         Reread<ShiftState>()},
        {"OpenShift",
         dispid::OpenShift,
         [](HostService& h) {
             int number = 0;
             // The three fields of the braced request go out in order, then two Null slots, with
             // the refusal in the last one at 4.
             h.OpenShift({S("0001"), S("王丽"), 500.0}, number);
         },
         {T("0001"), T("王丽"), 500.0, Null, Null},
         4,
         Reread<OpenShift>()},
        {"ShiftCashMovement",
         dispid::ShiftCashMovement,
         [](HostService& h) {
             // The negative amount, -200.0, is sent unchanged as a double in slot 1.
             h.ShiftCashMovement({S("0001"), -200.0, S("银行"), S("0002")});
         },
         {T("0001"), -200.0, T("银行"), T("0002"), Null},
         4,
         Reread<ShiftCashMovement>()},
        {"ShiftReport",
         dispid::ShiftReport,
         [](HostService& h) {
             QString text;
             h.ShiftReport(S("0001"), text);
         },
         {T("0001"), Null, Null},
         2,
         Reread<ShiftReport>()},
        {"CloseShift",
         dispid::CloseShift,
         [](HostService& h) {
             contract::CloseShift::Answer a;
             // The request's double and int keep their types, 1099.0 as double and 2 as int; three
             // Null slots follow, with the refusal at 5.
             h.CloseShift({S("0001"), 1099.0, 2}, a);
         },
         {T("0001"), 1099.0, 2, Null, Null, Null},
         5,
         Reread<CloseShift>()},
        // Selling through an outage
        {"GetOfflineState",
         dispid::GetOfflineState,
         [](HostService& h) {
             contract::GetOfflineState::Answer a;
             // Four Null slots follow the document number: the answers test shows the host writing
             // the three state values into slots 1 to 3, and the refusal is read from 4.
             h.GetOfflineState(S("0000000042"), a);
         },
         {T("0000000042"), Null, Null, Null, Null},
         4,
         Reread<GetOfflineState>()},
    };
}

TEST(HostContract, EveryOperationSendsItsArgumentsInTheOrderBothSidesUse)
{
    for (const SentCase& c : SentCases()) {
        SCOPED_TRACE(c.name);
        // Each case gets a new FakeHost set to refuse its id. After the single call, exactly one
        // call must be recorded, its arguments must match, and the refusal must surface as
        // lastError.
        auto* fake = new FakeHost;
        // Every operation refuses with a text in its last argument, so that
        // the refusal slot shows which argument the module reads.
        fake->refuse(c.id, T("refused"));
        {
            // HostService lives in its own block, so it is destroyed before the test drops its
            // reference with release().
            HostService host(fake);
            c.call(host);
            const auto calls = fake->callsTo(c.id);
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(Shown(calls[0].args), Shown(c.expected));
            if (c.refusal >= 0) {
                // The refusal slot must be the last expected argument, so a case whose refusal
                // index drifts from its list fails here.
                EXPECT_EQ(c.refusal, c.expected.size() - 1);
                EXPECT_EQ(host.lastError(), T("refused"));
            } else if (c.id != dispid::GetDatabaseType) {
                EXPECT_FALSE(host.lastError().isValid());
            }
        }
        fake->release();
    }
}

TEST(HostContract, TheHostReadsBackWhatTheModuleSent)
{
    // Cases with a null hostReads are skipped. For the rest, the expected list is decoded and
    // re-encoded as the host does it and must come back identical.
    for (const SentCase& c : SentCases()) {
        if (!c.hostReads)
            continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.hostReads(c.expected)), Shown(c.expected));
    }
}

TEST(HostContract, SaveOperationsAreFoundByTheirNumber)
{
    // Each save dispid maps to a sale kind, and that kind's layout gives the argument count, one
    // more than the refusal index in SentCases. SaveSale, for example, has 13 arguments with its
    // message at 12.
    const struct {
        int id;
        contract::SaleKind kind;
        int count;
    } cases[] = {{dispid::SaveSale, contract::SaleKind::StorePickup, 13},
                 {dispid::SaveDeliverySale, contract::SaleKind::StoreDelivery, 14},
                 {dispid::SaveInstallSale, contract::SaleKind::Installation, 14},
                 {dispid::SaveCentralDeliverySale, contract::SaleKind::CentralDelivery, 15}};
    for (const auto& c : cases) {
        // kind is preset to a value that differs from the first three expected kinds, so a
        // SaleKindOf that succeeds without writing would be caught.
        contract::SaleKind kind = contract::SaleKind::CentralDelivery;
        ASSERT_TRUE(contract::SaleKindOf(c.id, &kind)) << c.id;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(contract::SaveLayoutOf(kind).count, c.count);
        EXPECT_EQ(contract::SaveLayoutOf(kind).message, c.count - 1) << "the message goes last";
    }
    contract::SaleKind kind{};
    // A dispid that is not a save operation must be rejected.
    EXPECT_FALSE(contract::SaleKindOf(dispid::OpenQuery, &kind));
}

TEST(HostContract, TheHostsAnswersGoWhereTheModuleReadsThem)
{
    using namespace qiantai::contract;
    DataPacket packet = Lines();
    // Each case writes an answer through the operation's write() into a list of Count slots, then
    // reads back the one slot the module takes that value from.
    const struct {
        const char* name;
        int count;
        std::function<void(QVariantList&)> write;
        int slot;
        QVariant expected;
    } cases[] = {
        {"OpenQuery", OpenQuery::Count, [&](QVariantList& a) { OpenQuery::write(a, {packet}); }, 1,
         LinesArg()},
        {"GetCurrentYearMonth", GetCurrentYearMonth::Count,
         [](QVariantList& a) { GetCurrentYearMonth::write(a, {S("200407")}); }, 0, T("200407")},
        {"LookupRecord", LookupRecord::Count, [&](QVariantList& a) { LookupRecord::write(a, {packet}); }, 1,
         LinesArg()},
        {"OpenCentreQuery", OpenCentreQuery::Count,
         [&](QVariantList& a) { OpenCentreQuery::write(a, {packet}); }, 1, LinesArg()},
        {"QueryLimitedOffer price", QueryLimitedOffer::Count,
         [](QVariantList& a) {
             // Of the three answer values, 89.5 must land in slot 9 and 10.0 in slot 10, each
             // checked by its own case.
             QueryLimitedOffer::write(a, {0, 89.5, 10.0});
         },
         9, 89.5},
        {"QueryLimitedOffer value", QueryLimitedOffer::Count,
         [](QVariantList& a) {
             QueryLimitedOffer::write(a, {0, 89.5, 10.0});
         },
         10, 10.0},
        {"RecordCardConsumption", RecordCardConsumption::Count,
         [](QVariantList& a) { RecordCardConsumption::write(a, S("S1")); }, 1, T("S1")},
        {"AllocateDocumentNumber", AllocateDocumentNumber::Count,
         [](QVariantList& a) { AllocateDocumentNumber::write(a, {S("D1")}); }, 3, T("D1")},
        {"CalculateRebate", CalculateRebate::Count, [](QVariantList& a) { CalculateRebate::write(a, 12.5); },
         1, 12.5},
        {"SaveSale", SaveLayoutOf(SaleKind::StorePickup).count,
         [](QVariantList& a) { SaveSale::write(a, 99.0); }, 12, 99.0},
        {"LookupProduct", LookupProduct::Count, [&](QVariantList& a) { LookupProduct::write(a, packet); }, 1,
         LinesArg()},
        {"GetOperatorInfo", GetOperatorInfo::Count,
         [](QVariantList& a) { GetOperatorInfo::write(a, {S("tag")}); }, 1, T("tag")},
        {"LookupEmployee name", LookupEmployee::Count,
         [](QVariantList& a) {
             // The name, type and status answers land in slots 1, 2 and 3, one case each; the
             // status 1 stays an int.
             LookupEmployee::write(a, {S("张"), S("1"), 1});
         },
         1, T("张")},
        {"LookupEmployee type", LookupEmployee::Count,
         [](QVariantList& a) {
             LookupEmployee::write(a, {S("张"), S("1"), 1});
         },
         2, T("1")},
        {"LookupEmployee status", LookupEmployee::Count,
         [](QVariantList& a) {
             LookupEmployee::write(a, {S("张"), S("1"), 1});
         },
         3, 1},
        {"GetDistributionCentre", GetDistributionCentre::Count,
         [](QVariantList& a) { GetDistributionCentre::write(a, {S("90")}); }, 1, T("90")},
        // Selling through an outage
        {"GetOfflineState offline", GetOfflineState::Count,
         [](QVariantList& a) {
             // The flags are stored as the integer 1, since Shown tells a bool from an int. The
             // unsent count 3 goes to slot 2, and the third flag to slot 3.
             GetOfflineState::write(a, {true, 3, false});
         },
         1, 1},
        {"GetOfflineState unsent", GetOfflineState::Count,
         [](QVariantList& a) {
             GetOfflineState::write(a, {true, 3, false});
         },
         2, 3},
        {"GetOfflineState recorded offline", GetOfflineState::Count,
         [](QVariantList& a) {
             GetOfflineState::write(a, {false, 0, true});
         },
         3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QVariantList(c.count) starts with that many invalid entries, so write() has to fill
        // slots in place; anything appended would lie past the slot that is read.
        QVariantList args(c.count);
        c.write(args);
        // value() gives an invalid variant for an index out of range, which shows as null and
        // fails the comparison.
        EXPECT_EQ(Shown({args.value(c.slot)}), Shown({c.expected}));
    }
}

TEST(HostContract, BundleAndPaymentRowsKeepTheirPlacesAndNumbers)
{
    // Make packs its arguments into a list of bundle::Size entries. The lines must be at 0, the
    // number 1 at 2, the list at 3 and an invalid entry at 4; index 1 is not checked.
    const QVariantList bundle =
        contract::bundle::Make(Lines(), DataPacket(), 1, QVariantList{T("D1")}, QVariant()).toList();
    ASSERT_EQ(bundle.size(), contract::bundle::Size);
    EXPECT_EQ(Shown({bundle[0]}), Shown({LinesArg()}));
    EXPECT_EQ(bundle[2], QVariant(1));
    EXPECT_EQ(bundle[3], QVariant(QVariantList{T("D1")}));
    EXPECT_FALSE(bundle[4].isValid());

    const struct {
        int type;
        int stored;
    } types[] = {{paytype::Change, -1},         {paytype::Cash, 0},       {paytype::Coupon, 2},
                 {paytype::Transfer, 4},        {paytype::BankCard, 5},   {paytype::MemberCard, 6},
                 {paytype::CustomerAccount, 7}, {paytype::Certificate, 8}};
    // The payment type constants must keep their stored numbers, Change being -1 and Cash 0; no
    // listed type uses 1 or 3.
    for (const auto& t : types)
        EXPECT_EQ(t.type, t.stored);

    const DataPacket payments = contract::PacketWithColumns(contract::PaymentColumns);
    // Payment packets must put f_Zffs in column 0 and f_Zfje in column 1.
    EXPECT_EQ(payments.columnIndex(QStringLiteral("f_Zffs")), 0);
    EXPECT_EQ(payments.columnIndex(QStringLiteral("f_Zfje")), 1);
}

} // namespace

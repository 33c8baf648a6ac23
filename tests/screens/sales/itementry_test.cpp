/*
 * Exercises TItemEntry, which turns a typed code into a sale line and reprices that line when its
 * quantity, price or amount is left. It runs against a FakeHost that logs every call and a
 * ProductStore that the tests tune through its products, offers and flags. FakePrompts stands in
 * for the cashier: it records messages and answers the pick list. Each test drives EnterProduct or
 * a Leave method on the fixture's session, then checks the host's call log, the lines in SaleLines
 * and the recorded messages. Row numbers passed to the entry are 1-based.
 */
#include "screens/sales/itementry.h"

#include "fakehost.h"
#include "fakeprompts.h"
#include "productstore.h"
#include "qiantai/dispids.h"

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::FakeHost;
using qiantai::test::FakePrompts;
using qiantai::test::ProductStore;

namespace {

class ItemEntryTest : public ::testing::Test {
public:
    // The session starts with a unit type other than 02 and Kckz 0, so both the department check
    // and the stock check run.
    ItemEntryTest()
    {
        session.HostObject = CoorDispRef(fake);
        session.Dwlx = QStringLiteral("11");
        session.Dybm = QStringLiteral("0101");
        session.Gzbm = QStringLiteral("010102");
        session.Pszxbm = QStringLiteral("PS01");
        session.Ckbm = QStringLiteral("CK01");
        session.Qyny = QStringLiteral("200401");
        session.Dqny = QStringLiteral("202406");
        session.Djh = QStringLiteral("0000000123");
        session.Kckz = QStringLiteral("0");
        // products is keyed by the code typed: 6901 maps to two products sharing that bar code,
        // which is what opens the pick list.
        store.products["100001"] = {ProductStore::Product("100001", "空调", 12.50)};
        store.products["100002"] = {ProductStore::Product("100002", "冰箱", 2999, 17, 1)};
        store.products["6901"] = {ProductStore::Product("200001", "电视 A", 1999, 17, 0, 0, "6901"),
                                  ProductStore::Product("200002", "电视 B", 2199, 17, 0, 0, "6901")};
        fake->release(); // the session holds it now
    }

    // row is 1-based, as in the entry's calls; SaleLines itself is 0-based.
    const TSaleRecord& line(int row) const { return session.SaleLines()[row - 1]; }
    QList<int> calledIds() const { return fake->dispIds(); }
    // The SQL text is the first argument of the logged call at that index.
    QString sqlOf(int call) const { return fake->calls()[call].args[0].toString(); }

    // Declaration order matters: store wraps fake, and entry takes session and prompts, so each
    // member is built after what it refers to.
    FakeHost* fake = new FakeHost;
    ProductStore store{*fake};
    SaleSession session;
    FakePrompts prompts;
    TItemEntry entry{session, prompts};
};

// Both texts carry leading or trailing spaces the entry produces, so they are compared whole.
const QString kDepartmentSql =
    "Select * From tbBmspdz Where '100001' like f_Spbm + '%' And f_Bmbm = '010102' ";
const QString kTradeSql =
    " Select * From tbSpjyztda  Where f_Jyztbm = ( Select f_Jyztbm From tbLsdkz Where f_Spbm = '100001' ) ";

} // namespace

TEST_F(ItemEntryTest, EnteredProductGoesThroughEveryCheckInOrderAndIsPricedAtQuantityOne)
{
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);

    // The order of the checks is product preparation and lookup, the department query, the
    // trade-status query, the stock check, then the limited offer.
    EXPECT_EQ(calledIds(), (QList<int>{dispid::PrepareProductLookup, dispid::LookupProduct, dispid::OpenQuery,
                                       dispid::OpenQuery, dispid::CheckStock, dispid::QueryLimitedOffer}));
    EXPECT_EQ(fake->calls()[1].args[0], QVariant("100001"));
    EXPECT_EQ(sqlOf(2), kDepartmentSql);
    EXPECT_EQ(sqlOf(3), kTradeSql);
    // The stock check gets the product, Gzbm, the new quantity 1, 0 units already on other lines
    // of the product, Qyny, Dqny and an empty last value.
    EXPECT_EQ(fake->calls()[4].args,
              (QVariantList{"100001", "010102", 1.0, 0.0, "200401", "202406", QVariant()}));
    const QVariantList offer = fake->calls()[5].args;
    // The entry's offer query sends 0 at index 3 as the line's 0-based position, and 0 as its
    // twelfth argument; quantity changes send 1 there and the stock-shortfall retry sends 2.
    EXPECT_EQ(offer.mid(0, 8), (QVariantList{0, "0101", "0000000123", 0, "100001", 1.0, 0.0, 12.5}));
    EXPECT_EQ(offer[11], QVariant("0"));

    ASSERT_EQ(session.SaleLines().Count(), 1);
    const TSaleRecord& l = line(1);
    EXPECT_EQ(l.ProductCode, "100001");
    EXPECT_EQ(l.ItemNo, "HH100001");
    EXPECT_EQ(l.ProductName, QString::fromUtf8("空调"));
    EXPECT_EQ(l.BarCode, "69100001");
    EXPECT_EQ(l.Unit, QString::fromUtf8("台"));
    EXPECT_DOUBLE_EQ(l.LastPurchasePrice, 10.0);
    EXPECT_DOUBLE_EQ(l.LowestPrice, 11.25);
    EXPECT_EQ(l.Quantity, 1);
    EXPECT_DOUBLE_EQ(l.ListPrice, 12.5);
    EXPECT_DOUBLE_EQ(l.UnitPrice, 12.5);
    // The 12.50 price splits into 10.68 net and 1.82 tax, which add back to 12.50.
    EXPECT_DOUBLE_EQ(l.NetAmount, 10.68);
    EXPECT_DOUBLE_EQ(l.TaxAmount, 1.82);
    EXPECT_EQ(l.AutoDiscount, 0);
    EXPECT_EQ(l.LimitedOffer, 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ItemEntryTest, RefusedChecksShowTheirMessageRemoveTheLineAndAskNothingMore)
{
    // queries shows how far the entry got: 1 means it stopped at the department query, 2 at the
    // trade-status query.
    const struct {
        const char* name;
        std::function<void(ItemEntryTest&)> setup;
        const char* message;
        int queries; // OpenQuery calls made
    } cases[] = {
        {"no department mapping", [](ItemEntryTest& t) { t.store.departmentAllows = false; },
         "部门商品对照不存在!", 1},
        {"department query fails", [](ItemEntryTest& t) { t.store.departmentFails = true; },
         "取部门商品对照时出错!", 1},
        {"not in the catalogue", [](ItemEntryTest& t) { t.store.tradeStatus.reset(); },
         "商品100001不在目录，不允许销售", 2},
        {"status forbids selling", [](ItemEntryTest& t) { t.store.tradeStatus = 0; }, "商品100001不允许销售",
         2},
        {"status query fails", [](ItemEntryTest& t) { t.store.tradeFails = true; },
         "判断商品经营状态信息时出错!", 2},
        {"central delivery of an amount-controlled product",
         [](ItemEntryTest& t) {
             t.session.Xsfs = 3;
             t.store.products["100001"] = {ProductStore::Product("100001", "x", 0)};
         },
         "在统一配送时，以销记进商品或金额控制商品不能销售！", 2},
        {"central delivery of a product booked as purchased when sold",
         [](ItemEntryTest& t) {
             t.session.Xsfs = 3;
             t.store.products["100001"] = {ProductStore::Product("100001", "x", 10, 17, 0, 1)};
         },
         "在统一配送时，以销记进商品或金额控制商品不能销售！", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one line entered with every check passing, so a refusal must
        // remove only the second line.
        SaleDocument::LineEdit(session).Lines().Clear();
        session.Xsfs = 0;
        store.PassAllChecks();
        store.products["100001"] = {ProductStore::Product("100001", "空调", 12.50)};
        store.products["200001"] = {ProductStore::Product("200001", "电视", 1999)};
        ASSERT_EQ(entry.EnterProduct(1, "200001"), EntryOutcome::Entered);
        // Applied after the first line, so it only affects the entry under test.
        c.setup(*this);
        // Clearing the log and the messages makes the counts below belong to the refused entry
        // alone.
        fake->clearLog();
        prompts.messages.clear();

        EXPECT_EQ(entry.EnterProduct(2, "100001"), EntryOutcome::Refused);
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(prompts.messages[0].text, QVariant(QString::fromUtf8(c.message)));
        EXPECT_EQ(prompts.messages[0].caption, QString::fromUtf8("错误提示"));
        EXPECT_EQ(prompts.messages[0].kind, InfoKind::Statement);
        EXPECT_EQ(fake->count(dispid::OpenQuery), c.queries);
        // A refused check stops before either stock check and before the offer query.
        EXPECT_EQ(fake->count(dispid::CheckStock) + fake->count(dispid::CheckDeliveryStock), 0);
        EXPECT_EQ(fake->count(dispid::QueryLimitedOffer), 0);
        ASSERT_EQ(session.SaleLines().Count(), 1);
        EXPECT_EQ(line(1).ProductCode, "200001");
    }
}

TEST_F(ItemEntryTest, UnitTypeZeroTwoSkipsTheDepartmentCheckAndAmountControlledProductsSellAtZero)
{
    // With unit type 02 the department mapping is not consulted, so denying it has no effect.
    session.Dwlx = QStringLiteral("02");
    store.departmentAllows = false;
    store.products["300001"] = {ProductStore::Product("300001", "延保", 0)};
    ASSERT_EQ(entry.EnterProduct(1, "300001"), EntryOutcome::Entered);
    // Only the trade-status query runs, at log index 2 after preparation and lookup.
    EXPECT_EQ(fake->count(dispid::OpenQuery), 1);
    EXPECT_TRUE(sqlOf(2).contains("tbSpjyztda"));
    // The 0 price gives a line whose totals are 0.
    EXPECT_EQ(line(1).NetAmount + line(1).TaxAmount, 0);
}

TEST_F(ItemEntryTest, LookupFailuresShowTheHostsTextAndChangeNothing)
{
    fake->refuse(dispid::PrepareProductLookup, QStringLiteral("商品库未就绪"));
    EXPECT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Unchanged);
    // Restores preparation, so the next two attempts get as far as the lookup.
    fake->answer(dispid::PrepareProductLookup, -1, QVariant());
    // A refusal text that is a list reaches ShowMessage as that same list, not joined.
    fake->refuse(dispid::LookupProduct, QVariantList{"第一行", "第二行"});
    EXPECT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Unchanged);
    // A failed call reports its error text in place of a refusal.
    fake->fail(dispid::LookupProduct, "gone");
    EXPECT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Unchanged);

    ASSERT_EQ(prompts.messages.size(), 3);
    EXPECT_EQ(prompts.messages[0].text, QVariant(QString::fromUtf8("商品库未就绪")));
    EXPECT_EQ(prompts.messages[1].text, QVariant(QVariantList{"第一行", "第二行"}));
    EXPECT_TRUE(prompts.messages[2].text.toString().contains("gone"));
    for (const auto& m : prompts.messages) {
        EXPECT_EQ(m.caption, QString::fromUtf8("错误提示"));
        EXPECT_EQ(m.kind, InfoKind::Statement);
    }
    EXPECT_TRUE(session.SaleLines().IsEmpty());
}

TEST_F(ItemEntryTest, UnknownCodeEndsTheEntrySilently)
{
    EXPECT_EQ(entry.EnterProduct(1, "999"), EntryOutcome::Unchanged);
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_TRUE(session.SaleLines().IsEmpty());
    EXPECT_EQ(fake->count(dispid::OpenQuery), 0);
}

TEST_F(ItemEntryTest, SharedBarCodeLetsTheCashierPickAndCancelLeavesNoLine)
{
    // Row 1 of the pick list is the second product, 200002.
    prompts.pickRow = 1;
    ASSERT_EQ(entry.EnterProduct(1, "6901"), EntryOutcome::Entered);
    ASSERT_EQ(prompts.picked.size(), 1);
    EXPECT_EQ(prompts.picked[0].rowCount(), 2);
    EXPECT_EQ(line(1).ProductCode, "200002");
    EXPECT_DOUBLE_EQ(line(1).UnitPrice, 2199);

    prompts.pickRow = -1;
    EXPECT_EQ(entry.EnterProduct(2, "6901"), EntryOutcome::Unchanged);
    EXPECT_EQ(session.SaleLines().Count(), 1);
}

TEST_F(ItemEntryTest, QuotesInCodesFromTheHostAndTheCounterGroupAreDoubledInTheChecks)
{
    // A counter group carrying quotes; each single quote must come out doubled.
    session.Gzbm = QStringLiteral("01' or '1'='1");
    // The host returns a product code with a quote in it, so quoting is tested on host data as
    // well as on session data.
    store.products["7"] = {ProductStore::Product("7'7", "x", 5)};
    ASSERT_EQ(entry.EnterProduct(1, "7"), EntryOutcome::Entered);
    EXPECT_EQ(sqlOf(2),
              "Select * From tbBmspdz Where '7''7' like f_Spbm + '%' And f_Bmbm = '01'' or ''1''=''1' ");
    EXPECT_EQ(sqlOf(3), " Select * From tbSpjyztda  Where f_Jyztbm = ( Select f_Jyztbm From tbLsdkz Where "
                        "f_Spbm = '7''7' ) ");
}

TEST_F(ItemEntryTest, LimitedOfferAtEntryPricesTheLine)
{
    store.products["100003"] = {ProductStore::Product("100003", "洗衣机", 999)};
    // Key 0 matches the entry's offer query. The offer gives a price of 899 and an offer value of
    // 100, and the 999 - 899 = 100 gap becomes AutoDiscount.
    store.offers["0"] = {899.0, 100.0};
    ASSERT_EQ(entry.EnterProduct(1, "100003"), EntryOutcome::Entered);
    const TSaleRecord& l = line(1);
    EXPECT_EQ(l.LimitedOffer, 1);
    EXPECT_DOUBLE_EQ(l.UnitPrice, 899);
    EXPECT_DOUBLE_EQ(l.OfferValue, 100);
    EXPECT_DOUBLE_EQ(l.NetAmount + l.TaxAmount, 899);
    EXPECT_DOUBLE_EQ(l.AutoDiscount, 100);
}

TEST_F(ItemEntryTest, StockRefusalCoveredByAShortfallOfferIsAcceptedWithoutTheOfferPrice)
{
    store.stockAccepts = false;
    // Key 2 answers only the shortfall query. After the stock refusal the line is accepted, but
    // the regular 0 query finds no offer, so the list price stays.
    store.offers["2"] = {1.0, 2.0};
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    EXPECT_EQ(line(1).ShortfallAccepted, 1);
    EXPECT_DOUBLE_EQ(line(1).UnitPrice, 12.5);
    EXPECT_EQ(line(1).LimitedOffer, 0);
    const auto offers = fake->callsTo(dispid::QueryLimitedOffer);
    ASSERT_EQ(offers.size(), 2);
    EXPECT_EQ(offers[0].args[11], QVariant("2"));
    EXPECT_EQ(offers[1].args[11], QVariant("0"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ItemEntryTest, StockRefusalShowsTheStockMessageNotTheOffersAndRemovesTheLine)
{
    store.stockAccepts = false;
    EXPECT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Refused);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0].text, QVariant(QString::fromUtf8("库存不足")));
    // Unlike the check refusals, the stock message has no caption and is a Notice.
    EXPECT_EQ(prompts.messages[0].caption, QString());
    EXPECT_EQ(prompts.messages[0].kind, InfoKind::Notice);
    EXPECT_TRUE(session.SaleLines().IsEmpty());
}

TEST_F(ItemEntryTest, StockCheckRoutesByMethodAndSkipsWhenStockIsNotControlled)
{
    session.Xsfs = 3;
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    ASSERT_EQ(fake->count(dispid::CheckDeliveryStock), 1);
    // With Xsfs 3 the delivery stock check runs instead, taking Dybm, Pszxbm, Ckbm and Dqny in
    // place of Gzbm and the two months.
    EXPECT_EQ(fake->callsTo(dispid::CheckDeliveryStock)[0].args,
              (QVariantList{"100001", "0101", "PS01", "CK01", "202406", 1.0, 0.0, QVariant()}));
    EXPECT_EQ(fake->count(dispid::CheckStock), 0);

    fake->clearLog();
    // With Kckz 1, StockCheck returns true at once, even though the store would refuse, and makes
    // no host call.
    session.Kckz = QStringLiteral("1");
    store.stockAccepts = false;
    EXPECT_TRUE(entry.StockCheck(1, 50));
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(ItemEntryTest, SecondLineOfTheSameProductSendsTheFirstLinesQuantity)
{
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    ASSERT_EQ(entry.LeaveQuantity(1, "3"), LeaveOutcome::Leave);
    fake->clearLog();
    ASSERT_EQ(entry.EnterProduct(2, "100001"), EntryOutcome::Entered);
    const auto stock = fake->callsTo(dispid::CheckStock);
    ASSERT_EQ(stock.size(), 1);
    EXPECT_EQ(stock[0].args[2], QVariant(1.0));
    EXPECT_EQ(stock[0].args[3], QVariant(3.0));
    EXPECT_EQ(fake->callsTo(dispid::QueryLimitedOffer)[0].args[3], QVariant(1)); // line position
    EXPECT_EQ(fake->callsTo(dispid::QueryLimitedOffer)[0].args[6], QVariant(3.0));
}

TEST_F(ItemEntryTest, NewQuantityIsStockCheckedOfferedAndRepricedDroppingTheManualDiscount)
{
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    // A manual discount set before the change must be dropped by the reprice.
    SaleDocument::LineEdit(session).Lines()[0].ManualDiscount = 1.5;
    fake->clearLog();
    EXPECT_EQ(entry.LeaveQuantity(1, "3"), LeaveOutcome::Leave);
    EXPECT_EQ(calledIds(), (QList<int>{dispid::CheckStock, dispid::QueryLimitedOffer}));
    // Only the stock check and the offer query with 1 run; the department and trade checks are not
    // repeated.
    EXPECT_EQ(fake->calls()[0].args[2], QVariant(3.0));
    EXPECT_EQ(fake->calls()[1].args[11], QVariant("1"));
    const TSaleRecord& l = line(1);
    EXPECT_EQ(l.Quantity, 3);
    EXPECT_EQ(l.ManualDiscount, 0);
    // 3 × 12.50 = 37.50, split as 32.05 net and 5.45 tax.
    EXPECT_DOUBLE_EQ(l.NetAmount, 32.05);
    EXPECT_DOUBLE_EQ(l.TaxAmount, 5.45);

    fake->clearLog();
    EXPECT_EQ(entry.LeaveQuantity(1, "3.004"), LeaveOutcome::Leave); // same after rounding
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(ItemEntryTest, RefusedQuantityKeepsTheOldOneAndANonNumberReportsTheConversion)
{
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    store.stockAccepts = false;
    // Restore tells the caller to put the old quantity back; the line still holds 1.
    EXPECT_EQ(entry.LeaveQuantity(1, "9"), LeaveOutcome::Restore);
    EXPECT_EQ(line(1).Quantity, 1);
    EXPECT_EQ(prompts.texts(), QStringList{QString::fromUtf8("库存不足")});

    prompts.messages.clear();
    fake->clearLog();
    // Text that is not a number returns KeepText and reports the conversion. An empty price counts
    // too, and LeaveAmount checks its amount text.
    EXPECT_EQ(entry.LeaveQuantity(1, "2x"), LeaveOutcome::KeepText);
    EXPECT_EQ(entry.LeavePrice(1, ""), LeaveOutcome::KeepText);
    EXPECT_EQ(entry.LeaveAmount(1, "1", "1..5"), LeaveOutcome::KeepText);
    EXPECT_EQ(prompts.texts(),
              (QStringList{QString::fromUtf8("“2x”不是有效的数字"), QString::fromUtf8("“”不是有效的数字"),
                           QString::fromUtf8("“1..5”不是有效的数字")}));
    EXPECT_EQ(prompts.messages[0].caption, QString::fromUtf8("错误提示"));
    EXPECT_TRUE(fake->calls().isEmpty());
    // The line is untouched: its total is still 12.50.
    EXPECT_DOUBLE_EQ(line(1).NetAmount + line(1).TaxAmount, 12.5);
}

TEST_F(ItemEntryTest, OfferOnAQuantityChangeTakesTheOfferPrice)
{
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    // Key 1 answers the quantity-change query: 2 units at 10 make 20, and the 2 × 2.50 gap below
    // 12.50 becomes AutoDiscount 5.
    store.offers["1"] = {10.0, 2.5};
    EXPECT_EQ(entry.LeaveQuantity(1, "2"), LeaveOutcome::Leave);
    EXPECT_EQ(line(1).LimitedOffer, 1);
    EXPECT_DOUBLE_EQ(line(1).UnitPrice, 10);
    EXPECT_DOUBLE_EQ(line(1).NetAmount + line(1).TaxAmount, 20);
    EXPECT_DOUBLE_EQ(line(1).AutoDiscount, 5);
}

TEST_F(ItemEntryTest, TypedPriceAndAmountRepriceTheLine)
{
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    ASSERT_EQ(entry.LeaveQuantity(1, "3"), LeaveOutcome::Leave);
    // An amount of 30 for 3 units sets the unit price to 10 and books 37.50 - 30 = 7.50 as
    // ManualDiscount, with no AutoDiscount.
    EXPECT_EQ(entry.LeaveAmount(1, "3.00", "30"), LeaveOutcome::Leave);
    EXPECT_EQ(line(1).AutoDiscount, 0);
    EXPECT_DOUBLE_EQ(line(1).UnitPrice, 10);
    EXPECT_DOUBLE_EQ(line(1).ManualDiscount, 7.5);

    // A typed price drops the manual discount: 3 × 12.49 = 37.47, and the 0.03 short of 3 × 12.50
    // becomes AutoDiscount.
    EXPECT_EQ(entry.LeavePrice(1, "12.49"), LeaveOutcome::Leave);
    EXPECT_EQ(line(1).ManualDiscount, 0);
    EXPECT_DOUBLE_EQ(line(1).NetAmount + line(1).TaxAmount, 37.47);
    EXPECT_DOUBLE_EQ(line(1).AutoDiscount, 0.03);
}

TEST_F(ItemEntryTest, AmountControlledLineKeepsItsAmountsWhenQuantityOrPriceChange)
{
    store.products["300001"] = {ProductStore::Product("300001", "延保", 0)};
    ASSERT_EQ(entry.EnterProduct(1, "300001"), EntryOutcome::Entered);
    // The amount of 199 set here survives a new quantity and a new price, which only change
    // Quantity and UnitPrice.
    ASSERT_EQ(entry.LeaveAmount(1, "1", "199"), LeaveOutcome::Leave);
    EXPECT_EQ(entry.LeaveQuantity(1, "2"), LeaveOutcome::Leave);
    EXPECT_EQ(entry.LeavePrice(1, "5"), LeaveOutcome::Leave);
    EXPECT_EQ(line(1).Quantity, 2);
    EXPECT_EQ(line(1).UnitPrice, 5);
    EXPECT_DOUBLE_EQ(line(1).NetAmount + line(1).TaxAmount, 199);
}

TEST_F(ItemEntryTest, EnterOnARowThatHoldsALineLeavesTheLineAsItIs)
{
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    ASSERT_EQ(entry.LeaveQuantity(1, "4"), LeaveOutcome::Leave);
    ASSERT_EQ(entry.LeaveAmount(1, "4", "45"), LeaveOutcome::Leave);
    fake->clearLog();

    // Entering a code on a row that already holds a line does nothing: quantity 4, the 50 - 45 = 5
    // manual discount and the 45 total all stay.
    EXPECT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Unchanged);
    EXPECT_TRUE(fake->calls().isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty());
    ASSERT_EQ(session.SaleLines().Count(), 1);
    EXPECT_EQ(line(1).Quantity, 4);
    EXPECT_DOUBLE_EQ(line(1).ManualDiscount, 5);
    EXPECT_DOUBLE_EQ(line(1).NetAmount + line(1).TaxAmount, 45);
}

// 999.00 with an offer of 899.00 that covers fewer units than asked for.
TEST_F(ItemEntryTest, QuantityTheOfferNoLongerCoversSellsAtTheListPriceAndReleasesTheReservation)
{
    store.products["100005"] = {ProductStore::Product("100005", "微波炉", 999)};
    store.offers["0"] = {899.0, 100.0};
    ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
    ASSERT_EQ(entry.EnterProduct(2, "100005"), EntryOutcome::Entered);
    ASSERT_EQ(line(2).LimitedOffer, 1);
    // ExecuteSql is answered so the reservation delete can succeed.
    fake->answer(dispid::ExecuteSql, -1, QVariant());
    // Removing key 1 means the quantity change finds no offer.
    store.offers.remove("1");
    fake->clearLog();

    EXPECT_EQ(entry.LeaveQuantity(2, "5"), LeaveOutcome::Leave);
    const TSaleRecord& l = line(2);
    EXPECT_EQ(l.Quantity, 5);
    EXPECT_EQ(l.LimitedOffer, 0);
    EXPECT_DOUBLE_EQ(l.UnitPrice, 999);
    EXPECT_EQ(l.OfferValue, 0);
    EXPECT_DOUBLE_EQ(l.NetAmount + l.TaxAmount, 4995);
    EXPECT_EQ(l.AutoDiscount, 0);
    // The cashier is told why, and the line's reservation goes.
    EXPECT_EQ(prompts.texts(), QStringList{"no offer"});
    ASSERT_EQ(fake->callsTo(dispid::ExecuteSql).size(), 1);
    EXPECT_EQ(fake->callsTo(dispid::ExecuteSql)[0].args[0],
              QVariant("Delete From tbXsxlqK Where f_Ny = '202406' And f_Djh = '0000000123' And f_Dnxh = 1"));

    // Now a price of its own can be typed, and a quantity the offer covers
    // takes the offer again.
    EXPECT_EQ(entry.LeavePrice(2, "950"), LeaveOutcome::Leave);
    // With no offer in force, a typed price is taken: 5 × 950 = 4750.
    EXPECT_DOUBLE_EQ(line(2).NetAmount + line(2).TaxAmount, 4750);
    store.offers["1"] = {899.0, 100.0};
    EXPECT_EQ(entry.LeaveQuantity(2, "3"), LeaveOutcome::Leave);
    EXPECT_EQ(line(2).LimitedOffer, 1);
    // With the offer back, 3 × 899 = 2697, and no second delete is issued.
    EXPECT_DOUBLE_EQ(line(2).NetAmount + line(2).TaxAmount, 2697);
    EXPECT_EQ(fake->callsTo(dispid::ExecuteSql).size(), 1);
}

TEST_F(ItemEntryTest, OfflineAProductsLimitedOfferIsNotUsedAndTheCashierIsToldWhy)
{
    const struct {
        const char* name;
        QString refusal;
        bool told;
    } cases[] = {
        {"offline, the product has an offer",
         QStringLiteral("商品100001的限时特价离线时不能使用，按原价销售"), true},
        {"no offer today", QStringLiteral("商品100001今天没有限时限量活动"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.ClearLines();
        prompts.messages.clear();
        // The handler writes the refusal text into the last argument and returns false, so
        // QueryLimitedOffer reports no offer along with that text.
        fake->on(dispid::QueryLimitedOffer, [&](QVariantList& a) {
            a.last() = c.refusal;
            return QVariant(false);
        });
        ASSERT_EQ(entry.EnterProduct(1, "100001"), EntryOutcome::Entered);
        ASSERT_EQ(session.SaleLines().Count(), 1);
        EXPECT_DOUBLE_EQ(line(1).UnitPrice, 12.50);
        EXPECT_EQ(line(1).LimitedOffer, 0);
        // Only the offline refusal is shown; the plain no-offer text stays silent, and either way
        // the line sells at 12.50.
        EXPECT_EQ(prompts.texts(), c.told ? QStringList{c.refusal} : QStringList{});
    }
}

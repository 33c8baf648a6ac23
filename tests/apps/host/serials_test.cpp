// Units sold by serial number: stored with their document and line in the
// sale's transaction, refused while sold and not returned, part of what
// makes a document the same document, and marked returned by a return.
#include "recordingfixture.h"

#include "store/serials.h"

#include "qiantai/hostcontract.h"

namespace qiantai::host::test {
namespace {

// The tests compare this product's stock at 0102 against its starting count: a sale of two leaves
// 8.0, one sale of one leaves 9.0, and a refused sale leaves 10.0.
const QString Washer = QStringLiteral("100009"); // tracked, 10 in stock in 0102
const QString Kettle = QStringLiteral("100003"); // not tracked, 30 in stock in 0102

// One row of the serial packet. `line` is the zero-based index of the sale line the unit belongs
// to, and it is stored as f_Dnxh: with a kettle at index 0 and washers at index 1, the washers'
// units give 1.
struct Unit {
    int line;
    QString product, serial;
};

// Builds one row per unit, in the order of `units`, giving line, product and serial. An empty list
// gives a packet with the columns and no rows, which is what the "no serial for a tracked line"
// case sends.
DataPacket SerialPacket(const QList<Unit>& units)
{
    DataPacket p = contract::PacketWithColumns(contract::SerialColumns);
    for (const Unit& u : units)
        p.appendRow({u.line, u.product, u.serial});
    return p;
}

// Every test runs once per backend, using the RecordingTest helpers for saving, counting and
// reading stock.
class SerialsTest : public RecordingTest {
protected:
    // A cash sale at counter group 0102 of `lines`, with the units given.
    QVariantList serialSale(const QString& number, const QList<Line>& lines, const QList<Unit>& units)
    {
        // The whole sale is paid by a single payment of kind 0. For a kettle at 199.0 and two
        // washers at 7998.0, the total is 8197.0.
        double total = 0;
        for (const Line& l : lines)
            total += l.amount;
        QVariantList bundle = PaymentBundle(PaymentPacket({{0, total}}, total), CardPacket());
        // The serial packet travels as a further element of the payment bundle, after the payment
        // and card packets.
        bundle.append(packetToVariant(SerialPacket(units)));
        QVariantList args = saleArgs(number, SaleLinesPacket(lines), bundle);
        // Puts the counter group 0102 in argument 6, overriding saleArgs, so that the stock checks
        // read the group whose starting counts are noted above.
        args[6] = QStringLiteral("0102");
        return args;
    }
    QString allocate0102() { return allocate(dispid::AllocateDocumentNumber, QStringLiteral("0102")); }
    // A single tracked line of quantity 2 at 3999 each, so it needs exactly two serials.
    QList<Line> twoWashers() const { return {{Washer, 2, 7998.0}}; }
    // CheckSerial reports whether the unit may be sold and writes the reason into the last
    // argument. That argument is read after the call, and only when the caller asks for it.
    bool sellable(StoreHost& host, const QString& product, const QString& serial, QString* why = nullptr)
    {
        QVariantList args = contract::CheckSerial::args({product, serial});
        const bool ok = host.invoke(dispid::CheckSerial, args).toBool();
        if (why)
            *why = args.last().toString();
        return ok;
    }
    // `where` must begin with a space because it is appended directly to the count. Its
    // placeholders are filled from `binds`.
    int units(const QString& where = QString(), const QVariantList& binds = {})
    {
        return storeValue(QStringLiteral("SELECT COUNT(*) FROM tbXlhjl") + where, binds).toInt();
    }
};

TEST_P(SerialsTest, EachUnitIsStoredWithItsDocumentAndLineAndCannotBeSoldAgain)
{
    const QString number = allocate0102();
    // The washer line is index 1 here, and the first serial carries spaces and lower case to show
    // how it is normalised.
    QVariantList args =
        serialSale(number, {{Kettle, 1, 199.0}, {Washer, 2, 7998.0}},
                   {{1, Washer, QStringLiteral(" gt-0001 ")}, {1, Washer, QStringLiteral("GT-0002")}});
    // When the save fails, the refusal text in the last argument is printed.
    ASSERT_TRUE(save(args)) << args.last().toString().toStdString();

    // Sorting by serial puts GT-0001 in row 0 and GT-0002 in row 1, which matches r + 1 below.
    const DataPacket stored =
        query(QStringLiteral("SELECT f_Xlh, f_Spbm, f_Djh, f_Dnxh, f_Lx, f_Ny, f_Thdjh FROM "
                             "tbXlhjl ORDER BY f_Xlh"));
    ASSERT_EQ(stored.rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(stored.value(r, 0).toString(),
                  QStringLiteral("GT-000%1").arg(r + 1)); // trimmed, upper case
        EXPECT_EQ(stored.value(r, 1).toString(), Washer);
        EXPECT_EQ(stored.value(r, 2).toString(), number);
        // Both units point to the washer line, index 1, not to the kettle at index 0.
        EXPECT_EQ(stored.value(r, 3).toInt(), 1);
        EXPECT_EQ(stored.value(r, 4).toString(), QStringLiteral("XS"));
        EXPECT_EQ(stored.value(r, 5).toString(), QStringLiteral("202406"));
        // A null f_Thdjh means the unit has not been returned, and that is what keeps it
        // unsellable.
        EXPECT_TRUE(stored.value(r, 6).isNull());
    }
    // 10 in stock minus the 2 washers sold gives 8.0.
    EXPECT_DOUBLE_EQ(stock(Washer, QStringLiteral("0102")), 8.0);

    QString why;
    // A lower-case query matches the stored upper-case serial, and the refusal names the document
    // that sold the unit.
    EXPECT_FALSE(sellable(*host_, Washer, QStringLiteral("gt-0002"), &why));
    EXPECT_TRUE(why.contains(number)) << why.toStdString();
    EXPECT_TRUE(sellable(*host_, Washer, QStringLiteral("GT-0003")));
    // Another product's unit with the same serial is another unit.
    EXPECT_TRUE(sellable(*host_, QStringLiteral("100001"), QStringLiteral("GT-0001")));

    // A second sale of a sold unit is refused whole.
    const QString second = allocate0102();
    QVariantList again = serialSale(second, {{Washer, 1, 3999.0}}, {{0, Washer, QStringLiteral("GT-0002")}});
    EXPECT_FALSE(save(again));
    EXPECT_TRUE(again.last().toString().contains(QStringLiteral("GT-0002")))
        << again.last().toString().toStdString();
    // No sale lines, no extra unit and no change in stock: the refused sale left nothing behind.
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), second), 0);
    EXPECT_EQ(units(), 2);
    EXPECT_DOUBLE_EQ(stock(Washer, QStringLiteral("0102")), 8.0);
}

TEST_P(SerialsTest, ADocumentWhoseSerialsDoNotFitItsLinesIsRefusedAndLeavesNothing)
{
    // Each case gives the lines, the units and a fragment that its refusal text must contain.
    const struct {
        const char* name;
        QList<Line> lines;
        QList<Unit> units;
        const char* refusal;
    } cases[] = {
        {"no serial for a tracked line", twoWashers(), {}, "序列号0个"},
        {"one serial for two units", twoWashers(), {{0, Washer, QStringLiteral("A1")}}, "序列号1个"},
        {"three serials for two units",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")},
          {0, Washer, QStringLiteral("A2")},
          {0, Washer, QStringLiteral("A3")}},
         "序列号3个"},
        {"the same serial twice",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {0, Washer, QStringLiteral("a1")}},
         "重复"},
        {"an empty serial",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {0, Washer, QStringLiteral("  ")}},
         "不能为空"},
        {"a serial with a blank inside",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {0, Washer, QStringLiteral("A 2")}},
         "字母、数字"},
        {"a serial with a quote",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {0, Washer, QStringLiteral("A2'--")}},
         "字母、数字"},
        {"full-width digits",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {0, Washer, QStringLiteral("Ａ２")}},
         "字母、数字"},
        {"a serial too long",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {0, Washer, QString(41, QLatin1Char('9'))}},
         "40"},
        {"a serial for an untracked line",
         {{Kettle, 1, 199.0}},
         {{0, Kettle, QStringLiteral("K1")}},
         "不按序列号管理"},
        {"a line that is not there",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {1, Washer, QStringLiteral("A2")}},
         "行号"},
        {"another line's product",
         twoWashers(),
         {{0, Washer, QStringLiteral("A1")}, {0, Kettle, QStringLiteral("A2")}},
         "商品与"},
        {"a part of a unit", {{Washer, 1.5, 5998.5}}, {{0, Washer, QStringLiteral("A1")}}, "正整数"},
    };
    // Each case gets a fresh number, so a refusal cannot be mistaken for a clash with an earlier
    // case's document.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = allocate0102();
        QVariantList args = serialSale(number, c.lines, c.units);
        EXPECT_FALSE(save(args));
        EXPECT_TRUE(args.last().toString().contains(QString::fromUtf8(c.refusal)))
            << args.last().toString().toStdString();
        // Nothing from the refused document reaches the sale lines table.
        EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), number), 0);
    }
    // Together these show that every refusal was rolled back before anything was stored: no serial
    // rows exist, and stock stays at its starting 10 and 30.
    EXPECT_EQ(units(), 0);
    EXPECT_DOUBLE_EQ(stock(Washer, QStringLiteral("0102")), 10.0);
    EXPECT_DOUBLE_EQ(stock(Kettle, QStringLiteral("0102")), 30.0);
}

TEST_P(SerialsTest, ARetryWithOtherSerialsIsAnotherDocument)
{
    // The first save with W-1 and W-2 stores two units under this number.
    const QString number = allocate0102();
    const QList<Unit> sold = {{0, Washer, QStringLiteral("W-1")}, {0, Washer, QStringLiteral("W-2")}};
    QVariantList args = serialSale(number, twoWashers(), sold);
    ASSERT_TRUE(save(args)) << args.last().toString().toStdString();

    // Saving the same number again with the same lines and serials is accepted, and units() still
    // counting 2 below shows that nothing was stored twice.
    QVariantList same = serialSale(number, twoWashers(), sold);
    EXPECT_TRUE(save(same)) << same.last().toString().toStdString();

    // Using the same number with a different set of serials is refused as different content.
    QVariantList other = serialSale(number, twoWashers(),
                                    {{0, Washer, QStringLiteral("W-1")}, {0, Washer, QStringLiteral("W-3")}});
    EXPECT_FALSE(save(other));
    EXPECT_TRUE(other.last().toString().contains(QStringLiteral("内容不同")))
        << other.last().toString().toStdString();
    EXPECT_EQ(units(), 2);
    // W-3 was never stored, because the refused retry wrote nothing.
    EXPECT_EQ(units(QStringLiteral(" WHERE f_Xlh = 'W-3'")), 0);
}

TEST_P(SerialsTest, OfTwoTillsSellingOneUnitOneStoresTheSale)
{
    // A second till: its own host and connection on the same store.
    QString error;
    // Opens the existing store a second time, giving it its own connection, and keeps it until
    // release() below.
    StoreHost* other = StoreHost::create(storeUrl_, centreUrl_, clock_, &error, OpenMode::Existing);
    ASSERT_NE(other, nullptr) << error.toStdString();
    const QString first = allocate0102();
    const QString second = allocate0102();
    const QString serial = QStringLiteral("SAME-UNIT-1");
    // Both tills are told the unit may be sold before either records.
    EXPECT_TRUE(sellable(*host_, Washer, serial));
    EXPECT_TRUE(sellable(*other, Washer, serial));

    QVariantList a = serialSale(first, {{Washer, 1, 3999.0}}, {{0, Washer, serial}});
    QVariantList b = serialSale(second, {{Washer, 1, 3999.0}}, {{0, Washer, serial}});
    // Till A saves first and stores the unit. Till B's save must then be refused, with a refusal
    // that names A's document.
    const bool storedA = host_->invoke(dispid::SaveSale, a).toBool();
    const bool storedB = other->invoke(dispid::SaveSale, b).toBool();
    // Released once both saves are done, before the expectations, which do not return early.
    other->release();

    EXPECT_TRUE(storedA) << a.last().toString().toStdString();
    EXPECT_FALSE(storedB);
    EXPECT_TRUE(b.last().toString().contains(first)) << b.last().toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), second), 0);
    EXPECT_EQ(units(QStringLiteral(" WHERE f_Xlh = ?"), {serial}), 1);
    // Only A's single washer left stock: 10 minus 1 gives 9.0.
    EXPECT_DOUBLE_EQ(stock(Washer, QStringLiteral("0102")), 9.0);

    // The store itself holds the rule, whatever writes to it.
    EXPECT_FALSE(
        host_->store().exec(QStringLiteral("INSERT INTO tbXlhjl (f_Xlh, f_Spbm, f_Djh, f_Dnxh, f_Lx, f_Ny) "
                                           "VALUES (?, ?, ?, 0, 'XS', '202406')"),
                            {serial, Washer, second}, &error));
}

TEST_P(SerialsTest, AReturnedUnitMayBeSoldAgain)
{
    const QString number = allocate0102();
    // Sells two washers with units R-1 and R-2 under `number`.
    QVariantList args = serialSale(number, twoWashers(),
                                   {{0, Washer, QStringLiteral("R-1")}, {0, Washer, QStringLiteral("R-2")}});
    ASSERT_TRUE(save(args)) << args.last().toString().toStdString();
    Database& store = host_->store();
    // The time passed for the return. The history below shows the sale's own date, 20240615, not
    // this one.
    const QString when = QStringLiteral("2024-06-16 09:00:00");
    QString error;

    // Refusals change nothing: a serial of no unit of that document, one
    // given twice, no returning document.
    const struct {
        const char* name;
        QString saleNumber, returnNumber;
        QStringList serials;
        const char* refusal;
    } refused[] = {
        {"another document's unit",
         QStringLiteral("0000000999"),
         QStringLiteral("T1"),
         {QStringLiteral("R-1")},
         "不是单据"},
        {"a serial not sold",
         number,
         QStringLiteral("T1"),
         {QStringLiteral("R-1"), QStringLiteral("R-9")},
         "R-9"},
        {"one serial twice",
         number,
         QStringLiteral("T1"),
         {QStringLiteral("R-1"), QStringLiteral("r-1")},
         "重复"},
        {"no returning document", number, QString(), {QStringLiteral("R-1")}, "退货单据号"},
    };
    // Each case opens its own transaction, and its guard is never committed.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.begin(&error)) << error.toStdString();
        {
            TransactionGuard guard(store); // a refusal rolls the return back
            EXPECT_FALSE(MarkSerialsReturned(store, c.saleNumber, c.returnNumber, c.serials, when, &error));
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
        }
        // After each refusal no unit carries a return document, so no case leaves a partial mark.
        EXPECT_EQ(units(QStringLiteral(" WHERE f_Thdjh IS NOT NULL")), 0);
    }

    // Lower-case r-1 finds the stored R-1. Only a commit through the guard makes the mark stay.
    ASSERT_TRUE(store.begin(&error)) << error.toStdString();
    {
        TransactionGuard guard(store);
        ASSERT_TRUE(
            MarkSerialsReturned(store, number, QStringLiteral("T1"), {QStringLiteral("r-1")}, when, &error))
            << error.toStdString();
        ASSERT_TRUE(guard.commit(&error)) << error.toStdString();
    }
    // The unit's return document is now T1.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT f_Thdjh FROM tbXlhjl WHERE f_Xlh = 'R-1'")).toString(),
              QStringLiteral("T1"));
    // R-1 can be sold again while R-2, which was not returned, still cannot.
    EXPECT_TRUE(sellable(*host_, Washer, QStringLiteral("R-1")));
    EXPECT_FALSE(sellable(*host_, Washer, QStringLiteral("R-2")));
    // Returned once, it cannot be returned again.
    ASSERT_TRUE(store.begin(&error)) << error.toStdString();
    {
        // A second return of R-1 under T2 is refused, and the uncommitted guard rolls it back.
        TransactionGuard guard(store);
        EXPECT_FALSE(
            MarkSerialsReturned(store, number, QStringLiteral("T2"), {QStringLiteral("R-1")}, when, &error));
    }

    // Sold again: the unit's history keeps both sales.
    const QString resale = allocate0102();
    // A new sale of R-1 is accepted because its earlier row carries a return document.
    QVariantList again = serialSale(resale, {{Washer, 1, 3999.0}}, {{0, Washer, QStringLiteral("R-1")}});
    ASSERT_TRUE(save(again)) << again.last().toString().toStdString();
    QList<SerialRecord> history;
    // FindSerial matches case-insensitively and lists the newest sale first: the resale at index 0
    // with no return, then the original sale returned by T1.
    ASSERT_TRUE(FindSerial(store, QStringLiteral("r-1"), &history, &error)) << error.toStdString();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].document, resale);
    EXPECT_TRUE(history[0].returnDocument.isEmpty());
    EXPECT_EQ(history[1].document, number);
    EXPECT_EQ(history[1].returnDocument, QStringLiteral("T1"));
    // The sale row's details come from the original document: its date, counter group, cashier and
    // customer, along with the product name.
    EXPECT_EQ(history[1].date, QStringLiteral("20240615"));
    EXPECT_EQ(history[1].group, QStringLiteral("0102"));
    EXPECT_EQ(history[1].groupName, QStringLiteral("冰洗柜"));
    EXPECT_EQ(history[1].cashier, QStringLiteral("0001"));
    EXPECT_EQ(history[1].cashierName, QStringLiteral("王丽"));
    EXPECT_EQ(history[1].customerInfo, QStringLiteral("张先生 13800000000"));
    EXPECT_EQ(history[1].productName, QStringLiteral("滚筒洗衣机"));
}

// Each test runs against both SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, SerialsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

// Returning units sold by serial number: the load names the units still
// with the customer per line, and the return names each unit it takes back,
// checked in its transaction and marked returned there.
#include "returnsfixture.h"

#include "store/serials.h"

namespace qiantai::host::test {
namespace {

namespace op = contract;

const QString Washer = QStringLiteral("100009"); // tracked, 10 in stock in 0102
const QString Kettle = QStringLiteral("100003"); // not tracked, 30 in stock in 0102

// One unit named in a return: `line` is the original's f_Dnxh and `serial` is the number as the
// caller typed it; the cases below show that the check ignores case, so "r-1" matches the unit
// sold as "R-1".
struct Unit {
    int line;
    QString serial;
};

// Builds the return's serial packet with one row per unit, in ReturnSerialColumns order. An empty
// list gives a packet with columns but no rows.
DataPacket UnitPacket(const QList<Unit>& units)
{
    DataPacket p = op::PacketWithColumns(op::ReturnSerialColumns);
    for (const Unit& u : units)
        p.appendRow({u.line, u.serial});
    return p;
}

// The packet's rows as "line:serial".
QStringList Units(const DataPacket& p)
{
    // Rows are kept in packet order, so the expectations list units by line and then in the order
    // they were sold.
    QStringList out;
    for (int r = 0; r < p.rowCount(); ++r)
        out << p.value(r, QStringLiteral("f_Dnxh")).toString() + QLatin1Char(':') +
                   p.value(r, QStringLiteral("f_Xlh")).toString();
    return out;
}

class ReturnSerialsTest : public ReturnsTest {
protected:
    // A cash sale at 0102: two washers on line 0, one R-3 on line
    // 1, a kettle on line 2.
    QString sellWashers()
    {
        // The number is allocated for store 0102, and index 6 of the sale arguments is set to the
        // same code below, so the stock counts later read washers at 0102.
        const QString number = allocate(dispid::AllocateDocumentNumber, QStringLiteral("0102"));
        // Amounts add to the paid total: 7998 (2 × 3999) + 3999 + 199 = 12196, settled by one
        // payment row of type 0.
        const QList<Line> lines = {{Washer, 2, 7998.0}, {Washer, 1, 3999.0}, {Kettle, 1, 199.0}};
        QVariantList bundle = PaymentBundle(PaymentPacket({{0, 12196.0}}, 12196.0), CardPacket());
        DataPacket serials = op::PacketWithColumns(op::SerialColumns);
        serials.appendRow({0, Washer, QStringLiteral("R-1")});
        serials.appendRow({0, Washer, QStringLiteral("R-2")});
        serials.appendRow({1, Washer, QStringLiteral("R-3")});
        bundle.append(packetToVariant(serials));
        QVariantList args = saleArgs(number, SaleLinesPacket(lines), bundle);
        args[6] = QStringLiteral("0102");
        EXPECT_TRUE(save(args)) << args.last().toString().toStdString();
        return number;
    }
    QVariantList withUnits(const QString& number, const QString& original, const QList<Take>& takes,
                           double refund, const QList<Unit>& units)
    {
        // The refund is a single type-0 row for `refund`. The card packet is empty, and the unit
        // packet fills the serial slot.
        op::SaveReturn::Request r{
            number,           QStringLiteral("0001"),   QStringLiteral("王丽"),      QStringLiteral("tag"),
            original,         ReturnLinesPacket(takes), RefundPacket({{0, refund}}), CardPacket(),
            UnitPacket(units)};
        return op::SaveReturn::args(r);
    }
    QStringList unitsOut(const QString& original)
    {
        // A refused load fails the expectation and yields an empty list.
        op::LoadReturnOriginal::Answer a;
        EXPECT_TRUE(load(original, &a));
        return Units(a.serials);
    }
    QString returnedBy(const QString& serial)
    {
        // COALESCE turns a unit with no return document into an empty string, which the tests
        // compare with QString().
        return storeValue(QStringLiteral("SELECT COALESCE(f_Thdjh, '') FROM tbXlhjl WHERE f_Xlh = ? ORDER BY "
                                         "f_Thdjh DESC"),
                          {serial})
            .toString();
    }
};

TEST_P(ReturnSerialsTest, TheLoadNamesTheUnitsStillWithTheCustomerPerLine)
{
    const QString sale = sellWashers();
    EXPECT_EQ(unitsOut(sale), (QStringList{"0:R-1", "0:R-2", "1:R-3"}));
    // A caller that gives no slot for them gets the answer it always had.
    QVariantList args = op::LoadReturnOriginal::args({sale});
    args.removeLast();
    ASSERT_TRUE(call(dispid::LoadReturnOriginal, args).toBool());
    EXPECT_EQ(args.size(), op::LoadReturnOriginal::Count);
    EXPECT_EQ(op::LoadReturnOriginal::answer(args).lines.rowCount(), 3);
    EXPECT_EQ(op::LoadReturnOriginal::answer(args).serials.rowCount(), 0);
}

TEST_P(ReturnSerialsTest, AReturnWhoseUnitsDoNotFitItsLinesIsRefusedAndChangesNothing)
{
    const QString sale = sellWashers();
    // One return number serves every case, because none of them is stored.
    const QString number = returnNumber();
    const struct {
        const char* name;
        QList<Take> takes;
        double refund;
        QList<Unit> units;
        const char* refusal;
    } cases[] = {
        {"a serial not sold", {{0, 1}}, 3999, {{0, "R-9"}}, "R-9"},
        {"a unit of another line", {{0, 1}}, 3999, {{0, "R-3"}}, "R-3"},
        {"fewer serials than units", {{0, 2}}, 7998, {{0, "R-1"}}, "序列号1个"},
        {"more serials than units", {{0, 1}}, 3999, {{0, "R-1"}, {0, "R-2"}}, "序列号2个"},
        {"a tracked line without its serials", {{1, 1}}, 3999, {}, "序列号0个"},
        {"one serial twice", {{0, 2}}, 7998, {{0, "R-1"}, {0, "r-1"}}, "重复"},
        {"a serial on an untracked line", {{2, 1}}, 199, {{2, "R-1"}}, "不按序列号管理"},
        {"a serial of a line not returned", {{0, 1}}, 3999, {{0, "R-1"}, {1, "R-3"}}, "不在本次退货"},
        {"a serial that is no serial", {{0, 1}}, 3999, {{0, "R 1"}}, "序列号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantList args = withUnits(number, sale, c.takes, c.refund, c.units);
        // SaveReturn::args leaves out an empty unit packet, so this case also checks a request
        // that has no serial slot at all.
        if (c.units.isEmpty()) {
            ASSERT_EQ(args.size(), op::SaveReturn::Count); // no slot sent
        }
        QString refusal;
        EXPECT_FALSE(giveBack(args, &refusal));
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        EXPECT_EQ(unitsOut(sale), (QStringList{"0:R-1", "0:R-2", "1:R-3"}));
        EXPECT_EQ(left(sale, 0).first, 2);
    }
    // A slot that holds no packet.
    QVariantList args = withUnits(number, sale, {{0, 1}}, 3999, {{0, "R-1"}});
    // The slot is present but holds plain text instead of a packet.
    args[op::SaveReturn::Serials] = QStringLiteral("R-1");
    QString refusal;
    EXPECT_FALSE(giveBack(args, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("数据包"))) << refusal.toStdString();
    // 10 in stock minus the 3 washers sold gives 7, and none of the refusals added any back.
    EXPECT_EQ(stock(Washer, QStringLiteral("0102")), 7);
}

TEST_P(ReturnSerialsTest, TheNamedUnitIsReturnedOnceAndMaySellAgain)
{
    const QString sale = sellWashers();
    const QString number = returnNumber();
    // 4198 = 3999 for one washer + 199 for the kettle. Only the tracked line names a unit, and
    // lowercase "r-1" resolves to R-1.
    QVariantList args = withUnits(number, sale, {{0, 1}, {2, 1}}, 4198, {{0, "r-1"}});
    QString refusal;
    ASSERT_TRUE(giveBack(args, &refusal)) << refusal.toStdString();
    EXPECT_EQ(returnedBy(QStringLiteral("R-1")), number);
    EXPECT_EQ(returnedBy(QStringLiteral("R-2")), QString());
    EXPECT_EQ(unitsOut(sale), (QStringList{"0:R-2", "1:R-3"}));
    // 7 + 1 washer back gives 8.
    EXPECT_EQ(stock(Washer, QStringLiteral("0102")), 8);

    // The same return again is answered as stored; other units under its
    // number are other content.
    QVariantList retry = withUnits(number, sale, {{0, 1}, {2, 1}}, 4198, {{0, "r-1"}});
    // The identical request under a stored number succeeds again without a second return. Naming
    // R-2 under that same number is refused as different content.
    EXPECT_TRUE(giveBack(retry, &refusal)) << refusal.toStdString();
    QVariantList other = withUnits(number, sale, {{0, 1}, {2, 1}}, 4198, {{0, "R-2"}});
    EXPECT_FALSE(giveBack(other, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("内容不同"))) << refusal.toStdString();
    EXPECT_EQ(returnedBy(QStringLiteral("R-2")), QString());

    // A unit returned is not returned again.
    QVariantList twice = withUnits(returnNumber(), sale, {{0, 1}}, 3999, {{0, "R-1"}});
    EXPECT_FALSE(giveBack(twice, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("R-1"))) << refusal.toStdString();

    // Sold again, the unit's history holds both sales and the return.
    const QString resale = allocate(dispid::AllocateDocumentNumber, QStringLiteral("0102"));
    QVariantList bundle = PaymentBundle(PaymentPacket({{0, 3999.0}}, 3999.0), CardPacket());
    DataPacket serials = op::PacketWithColumns(op::SerialColumns);
    serials.appendRow({0, Washer, QStringLiteral("R-1")});
    bundle.append(packetToVariant(serials));
    QVariantList again = saleArgs(resale, SaleLinesPacket({{Washer, 1, 3999.0}}), bundle);
    again[6] = QStringLiteral("0102");
    ASSERT_TRUE(save(again)) << again.last().toString().toStdString();
    QList<SerialRecord> history;
    QString error;
    ASSERT_TRUE(FindSerial(host_->store(), QStringLiteral("R-1"), &history, &error)) << error.toStdString();
    // History lists the newest sale first: the resale, then the original sale carrying the
    // return's number.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].document, resale);
    EXPECT_EQ(history[1].document, sale);
    EXPECT_EQ(history[1].returnDocument, number);
}

// Two returns naming one unit, the line having a unit left for either: the
// second is refused and leaves the line as the first left it.
TEST_P(ReturnSerialsTest, OfTwoReturnsOfOneUnitOneIsStored)
{
    const QString sale = sellWashers();
    QVariantList first = withUnits(returnNumber(), sale, {{0, 1}}, 3999, {{0, "R-1"}});
    QVariantList second = withUnits(returnNumber(), sale, {{0, 1}}, 3999, {{0, "R-1"}});
    QString refusal;
    EXPECT_TRUE(giveBack(first, &refusal)) << refusal.toStdString();
    EXPECT_FALSE(giveBack(second, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("R-1"))) << refusal.toStdString();
    // Exactly one serial record carries a return document.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbXlhjl WHERE f_Thdjh IS NOT NULL")).toInt(),
              1);
    // The line drops from 2 to 1, as the first return left it.
    EXPECT_EQ(left(sale, 0).first, 1);
}

// Every test runs once against SQLite and once against Postgres.
INSTANTIATE_TEST_SUITE_P(Backends, ReturnSerialsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

// What a retry, a month change, a second till and bad numbers may and may
// not do to a recorded sale.
#include "recordingfixture.h"

#include "base/stockcontrol.h"
#include "hostcalls/vornaclass.h"

#include "store/hostcontext.h"

#include <limits>

namespace qiantai::host::test {
namespace {

class IntegrityTest : public RecordingTest {
protected:
    // A second till's host on the same store and centre.
    StoreHost* secondTill()
    {
        QString error;
        // Creates another host on the fixture's store and centre URLs with the same clock, so
        // moving the clock moves this till too; each host made here is kept in others_ and
        // released at teardown.
        StoreHost* h = StoreHost::create(storeUrl_, centreUrl_, clock_, &error);
        EXPECT_NE(h, nullptr) << error.toStdString();
        others_.append(h);
        return h;
    }
    void TearDown() override
    {
        // Clears any statement hook first, since the hooks set in these tests capture the test
        // body's locals by reference and must not run once the body has returned.
        Database::setStatementHook({});
        for (StoreHost* h : others_)
            h->release();
        RecordingTest::TearDown();
    }
    // 905 of one line of 100001 with a deposit of `amount` in cash.
    QVariantList deliverySale(const QString& number, double amount)
    {
        // Arguments in slot order: the document number first, `amount` as the deposit, a one-line
        // packet of 100001 at 2999.00 and a cash payment of 500; the last slot is left empty for
        // the host's answer.
        return {number,
                QStringLiteral("0001"),
                QStringLiteral("王丽"),
                QStringLiteral("t"),
                QStringLiteral("1001"),
                QStringLiteral("李明"),
                QString(),
                QString(),
                QStringLiteral("0101"),
                QString(),
                amount,
                packetToVariant(SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}})),
                QVariant(PaymentBundle(PaymentPacket({{0, 500}}, 500.0), CardPacket())),
                QString()};
    }
    // A sale of one 100001 paid on the account of customer 000001.
    QVariantList accountSale(const QString& number, double amount)
    {
        // Pays kind 7, the customer account, with the customer code in both code fields and
        // exactly the line amount, so the charge to the account equals `amount`.
        return saleArgs(
            number, SaleLinesPacket({{QStringLiteral("100001"), 1, amount}}),
            PaymentBundle(
                PaymentPacket({{7, amount, QStringLiteral("000001"), QStringLiteral("000001")}}, amount),
                CardPacket()));
    }
    // Reads the used amount of customer 000001 from the given month's account table; after one
    // 3000 account sale in that month it reads 3000.
    double used(const QString& month)
    {
        return storeValue(
                   QStringLiteral("SELECT f_Sxje FROM tb%1_mdkhwlyhj WHERE f_Khbm = '000001'").arg(month))
            .toDouble();
    }

    // Hosts made by secondTill, released in TearDown.
    QList<StoreHost*> others_;
};

TEST_P(IntegrityTest, ARetryWithOtherContentIsRefusedAndChangesNothing)
{
    const QString number = allocate();
    QVariantList first = cashSale(number);
    ASSERT_TRUE(save(first)) << first.last().toString().toStdString();

    // A bank-card row for the sale's number, used by the case that adds a card payment; 299900 is
    // in fen, that is 2999.00.
    QStringList card = BankCardRow(number, QStringLiteral("299900"), QStringLiteral("1"));
    // Read before the cases so the product several of them use can be shown untouched afterwards.
    const double otherStock = stock(QStringLiteral("100003"));
    const DataPacket oneLine = SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}});
    const QVariantList cash = PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket());
    // Each case changes one thing from the stored cash sale of one 100001 at 2999.00 and keeps the
    // same number, so every save is taken as a retry and must be refused for its content.
    const struct {
        const char* what;
        DataPacket lines;
        QVariantList bundle;
    } cases[] = {
        {"another quantity", SaleLinesPacket({{QStringLiteral("100001"), 2, 2999.0}}), cash},
        {"another amount", SaleLinesPacket({{QStringLiteral("100001"), 1, 2899.0}}),
         PaymentBundle(PaymentPacket({{0, 3000}}, 2899.0), CardPacket())},
        {"another product", SaleLinesPacket({{QStringLiteral("100003"), 1, 2999.0}}), cash},
        {"one more line",
         SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}, {QStringLiteral("100003"), 1, 199.0}}),
         PaymentBundle(PaymentPacket({{0, 3200}}, 3198.0), CardPacket())},
        {"other payments", oneLine, PaymentBundle(PaymentPacket({{0, 3100}}, 2999.0), CardPacket())},
        {"a bank card row", oneLine, PaymentBundle(PaymentPacket({{5, 2999}}, 2999.0), CardPacket({card}))},
        {"suspended", oneLine, PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket(), 1)},
    };
    for (const auto& c : cases) {
        QVariantList args = saleArgs(number, c.lines, c.bundle);
        // A refusal must leave the content-differs message in the answer slot, not some other
        // reason.
        EXPECT_FALSE(save(args)) << c.what;
        EXPECT_TRUE(args.last().toString().contains(QStringLiteral("内容不同")))
            << c.what << ": " << args.last().toString().toStdString();
    }
    // None of the refused attempts wrote anything: still one header, one line, the two payment
    // rows and no card rows from the first save, the suspension flag still 0, 100001 down only by
    // the unit first sold (20 − 1 = 19), and 100003 as before.
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), number), 1);
    EXPECT_EQ(count(QStringLiteral("tb202406_xsmxcb"), number), 1);
    EXPECT_EQ(count(QStringLiteral("tb202406_Xszffs"), number), 2);
    EXPECT_EQ(count(QStringLiteral("tb202406_Xykmx"), number), 0);
    EXPECT_EQ(
        storeValue(QStringLiteral("SELECT f_Gqbz FROM tb202406_Xsmxzb WHERE f_Djh = ?"), {number}).toInt(),
        0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), 19.0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100003")), otherStock);

    // The very same document is still a retry.
    QVariantList same = cashSale(number);
    same[3] = QStringLiteral("20240616-0001"); // the operator tag is refreshed on each attempt
    // Only that tag differs, so the save is accepted as a retry and answers with the stored
    // amount, 2999.
    EXPECT_TRUE(save(same)) << same.last().toString().toStdString();
    EXPECT_DOUBLE_EQ(same.last().toDouble(), 2999.0);
}

TEST_P(IntegrityTest, ARetryAfterTheMonthMovedIsRecognisedOnEveryTill)
{
    const QString number = allocate();
    QVariantList first = cashSale(number);
    ASSERT_TRUE(save(first)) << first.last().toString().toStdString();

    // Another till starts in July and moves the store's month forward.
    clock_->set(QDateTime(QDate(2024, 7, 1), QTime(8, 0)));
    QString error;
    // The store's month moves while host_, opened before the move, is still running; the host from
    // secondTill is created after it.
    ASSERT_TRUE(SetAccountingMonth(host_->store(), QStringLiteral("202407"), &error)) << error.toStdString();
    StoreHost* july = secondTill();
    ASSERT_NE(july, nullptr);

    // Both the till opened in the earlier month and the one opened in the later month must find
    // the stored sale in the earlier month's tables and answer true without writing anything.
    for (StoreHost* till : {host_, july}) {
        QVariantList retry = cashSale(number);
        EXPECT_TRUE(till->invoke(dispid::SaveSale, retry).toBool()) << retry.last().toString().toStdString();
    }
    // The retries wrote nothing: one header in the sale's month, none in the later month's header
    // or line tables, and stock still 19 after the one unit first sold.
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), number), 1);
    EXPECT_EQ(count(QStringLiteral("tb202407_Xsmxzb"), number), 0);
    EXPECT_EQ(count(QStringLiteral("tb202407_xsmxcb"), number), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), 19.0);

    // A changed retry is refused in any month too.
    QVariantList changed = cashSale(number, 3100);
    EXPECT_FALSE(july->invoke(dispid::SaveSale, changed).toBool());
    EXPECT_TRUE(changed.last().toString().contains(QStringLiteral("内容不同")))
        << changed.last().toString().toStdString();
}

TEST_P(IntegrityTest, ASessionBooksInTheMonthItStartedWith)
{
    // One out slot, filled with the session's month.
    QVariantList month{QVariant()};
    ASSERT_TRUE(call(dispid::GetCurrentYearMonth, month).toBool());
    ASSERT_EQ(month[0].toString(), QStringLiteral("202406"));

    // Another till moves the month while this session is open.
    clock_->set(QDateTime(QDate(2024, 7, 1), QTime(8, 0)));
    QString error;
    ASSERT_TRUE(SetAccountingMonth(host_->store(), QStringLiteral("202407"), &error)) << error.toStdString();

    const QString sale = allocate();
    QVariantList s = cashSale(sale);
    // The session still books in the month it started with, although the store has moved to the
    // next one.
    ASSERT_TRUE(save(s)) << s.last().toString().toStdString();
    EXPECT_EQ(query(verifySale(sale)).rowCount(), 1); // where the module looks: its Dqny 202406

    // A delivery number also takes the session's month as its prefix, and the delivery sale is
    // found in that month's delivery tables.
    const QString pre = allocate(dispid::AllocateDeliveryDocumentNumber);
    EXPECT_TRUE(pre.startsWith(QStringLiteral("202406"))) << pre.toStdString();
    QVariantList p = deliverySale(pre, 500);
    ASSERT_TRUE(save(p, dispid::SaveDeliverySale)) << p.last().toString().toStdString();
    EXPECT_EQ(query(verifySale(pre, QStringLiteral("Yxsmxzb"), QStringLiteral("Yxsmxcb"))).rowCount(), 1);

    // A charge booked in the session's month also leaves the later month's
    // opening balance.
    const double opening =
        storeValue(QStringLiteral("SELECT f_Qcye FROM tb202407_mdkhwlyhj WHERE f_Khbm = '000001'"))
            .toDouble();
    // A 3000 account sale charges the session's month, so used reads 3000 there, and the later
    // month's opening balance drops by the same amount (opening − 3000).
    const QString charged = allocate();
    QVariantList a = accountSale(charged, 3000);
    ASSERT_TRUE(save(a)) << a.last().toString().toStdString();
    EXPECT_DOUBLE_EQ(used(QStringLiteral("202406")), 3000.0);
    EXPECT_DOUBLE_EQ(
        storeValue(QStringLiteral("SELECT f_Qcye FROM tb202407_mdkhwlyhj WHERE f_Khbm = '000001'"))
            .toDouble(),
        opening - 3000);

    // The next session starts in July.
    ASSERT_TRUE(call(dispid::GetCurrentYearMonth, month).toBool());
    EXPECT_EQ(month[0].toString(), QStringLiteral("202407"));
    // Sales made after the fresh month query book in the later month's tables.
    const QString july = allocate();
    QVariantList j = cashSale(july);
    ASSERT_TRUE(save(j)) << j.last().toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("tb202407_Xsmxzb"), july), 1);
}

TEST_P(IntegrityTest, TwoTillsCannotSpendTheSameBalance)
{
    // Till B books 8000 of the 10000 while till A is between its own check
    // and its booking.
    StoreHost* b = secondTill();
    ASSERT_NE(b, nullptr);
    const QString mine = allocate(), theirs = allocate();
    bool fired = false, theirsStored = false;
    Database* a = &host_->store();
    // Runs B's whole 8000 save synchronously when A's store first sends BEGIN, so B's booking is
    // in before A's transaction goes on; `fired` keeps it to that first BEGIN, and comparing the
    // database keeps statements on B's own store from setting it off.
    Database::setStatementHook([&](Database& db, const QString& sql, QString*) {
        if (!fired && &db == a && sql.startsWith(QLatin1String("BEGIN"))) {
            fired = true;
            QVariantList other = accountSale(theirs, 8000);
            theirsStored = b->invoke(dispid::SaveSale, other).toBool();
        }
        // Returning true lets A's statement run as sent.
        return true;
    });
    QVariantList args = accountSale(mine, 8000);
    const bool stored = save(args);
    // Removed before the assertions so no later statement of either till runs the hook.
    Database::setStatementHook({});
    ASSERT_TRUE(fired);
    EXPECT_TRUE(theirsStored);
    // 8000 + 8000 exceeds the 10000 balance, so A must be refused with the insufficient-balance
    // message, leaving only B's 8000 used and no header under A's number.
    EXPECT_FALSE(stored);
    EXPECT_TRUE(args.last().toString().contains(QStringLiteral("余额不足")))
        << args.last().toString().toStdString();
    EXPECT_DOUBLE_EQ(used(QStringLiteral("202406")), 8000.0);
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), mine), 0);
}

TEST_P(IntegrityTest, NonFiniteNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString number = allocate();
    const QVariantList cash = PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket());
    // Builds the plain one-line packet and overwrites a single column of row 0, so each case
    // carries exactly one bad number.
    auto line = [](const char* column, double v) {
        DataPacket l = SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}});
        l.setValue(0, QString::fromLatin1(column), v);
        return l;
    };
    // Every numeric column of a sale line, one payment amount and one change amount each get NaN
    // or an infinity in turn, with everything else valid.
    const struct {
        const char* what;
        DataPacket lines;
        QVariantList bundle;
    } cases[] = {
        {"quantity NaN", line("f_Xssl", nan), cash},
        {"quantity infinite", line("f_Xssl", inf), cash},
        {"net amount NaN", line("f_Xsje", nan), cash},
        {"tax NaN", line("f_Xxsj", -inf), cash},
        {"line amount infinite", line("f_Ssje", inf), cash},
        {"discount NaN", line("f_Zdzkzr", nan), cash},
        {"manual discount infinite", line("f_Sgzkzr", inf), cash},
        {"tax rate NaN", line("f_Sl", nan), cash},
        {"purchase price NaN", line("f_Zhjj", nan), cash},
        {"offer value infinite", line("f_Tgj", inf), cash},
        {"packing rate NaN", line("f_Dwbl", nan), cash},
        {"rebate flag NaN", line("f_Flsp", nan), cash},
        {"payment NaN", line("f_Xssl", 1),
         PaymentBundle(PaymentPacket({{0, 3000}, {2, nan}}, 2999.0), CardPacket())},
        {"change infinite", line("f_Xssl", 1),
         [&] {
             // Sets f_Zfje in row 1 of the payment packet to infinity; the other amounts stay
             // valid.
             DataPacket p = PaymentPacket({{0, 3000}}, 2999.0);
             p.setValue(1, QStringLiteral("f_Zfje"), inf);
             return PaymentBundle(p, CardPacket());
         }()},
    };
    for (const auto& c : cases) {
        // All cases share one number; this holds only because each is refused before anything is
        // stored, otherwise later cases would be refused as a changed retry with another message.
        QVariantList args = saleArgs(number, c.lines, c.bundle);
        EXPECT_FALSE(save(args)) << c.what;
        EXPECT_TRUE(args.last().toString().contains(QStringLiteral("不是有效的数字")))
            << c.what << ": " << args.last().toString().toStdString();
    }
    const QString pre = allocate(dispid::AllocateDeliveryDocumentNumber);
    // The deposit of a delivery sale is checked the same way, for NaN and for infinity.
    for (double bad : {nan, inf}) {
        QVariantList d = deliverySale(pre, bad);
        EXPECT_FALSE(save(d, dispid::SaveDeliverySale));
        EXPECT_TRUE(d.last().toString().contains(QStringLiteral("不是有效的数字")))
            << d.last().toString().toStdString();
    }
    // Nothing reached either header table, and 100001 keeps its starting stock of 20.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tb202406_Xsmxzb")).toInt(), 0);
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tb202406_Yxsmxzb")).toInt(), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), 20.0);
}

TEST_P(IntegrityTest, RecordingBooksStockOnlyWhereTheStockCheckAllowsIt)
{
    // 0101 holds one 100008, one 100005 (on a limited offer today) and no
    // 100006 (sold then purchased); the sale is recorded whatever the
    // entry's check said. The entry accepts a shortfall of an offer product
    // through the offer, so its stock may go below zero.
    // The key and value are read as the sales screen reads them: the key
    // without regard to case, the value as stored.
    const struct {
        // Key spelling written into the setting's row; the update below finds the row by
        // lower(f_Csmc) whatever spelling it had.
        const char* key;
        // Value written as it stands; only exactly "1" turns the check off, so " 1" with a blank
        // keeps it on.
        const char* kckz;
        const char* product;
        double quantity;
        bool checked; // the item entry's stock check accepts
        // Whether the sale is recorded; when false it is refused with the insufficient-stock
        // message.
        bool stored;
        // Expected stock of the case's product afterwards, starting from 1: a recorded 2-unit sale
        // leaves 1 − 2 = −1.
        double stockAfter;
    } cases[] = {
        {"kckz", "0", "100008", 1, true, true, 0},   {"kckz", "0", "100008", 2, false, false, 1},
        {"kckz", "0", "100006", 2, true, true, 0},   {"kckz", "1", "100008", 2, true, true, -1},
        {"kckz", "0", "100005", 2, false, true, -1}, {"KCKZ", "0", "100008", 2, false, false, 1},
        {"Kckz", "1", "100008", 2, true, true, -1},  {"kckz", " 1", "100008", 2, false, false, 1},
    };
    // Products given one unit at counter 0101 before each case; 100006 gets no stock row at all.
    const QStringList kept{QStringLiteral("100008"), QStringLiteral("100005")};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " '" + c.kckz + "' " + c.product + " x" +
                     std::to_string(c.quantity));
        QString error;
        // Rewrites the one kckz row whatever its spelling, so each case sets both the key's case
        // and its value.
        ASSERT_TRUE(host_->store().exec(
            QStringLiteral("UPDATE tbSysmsg SET f_Csmc = ?, f_Csz = ? WHERE lower(f_Csmc) = 'kckz'"),
            {QString::fromLatin1(c.key), QString::fromLatin1(c.kckz)}, &error))
            << error.toStdString();
        // What the sales screen's loader makes of the same table.
        TVornaClass loader(host_);
        TSysParamRecord record;
        TSysParamSet kckz;
        kckz.insert(SysParam::kckz);
        QString message;
        ASSERT_TRUE(loader.LoadParameters(record, kckz, message)) << message.toStdString();
        // The loader must read the value exactly as stored: StockCheckOff is true only for "1".
        EXPECT_EQ(StockCheckOff(record.kckz), std::string(c.kckz) == "1");
        // Resets the counter's stock each round, since a recorded sale in the previous case
        // lowered it.
        ASSERT_TRUE(host_->store().exec(QStringLiteral("DELETE FROM tbGzkc WHERE f_Gzbm = '0101' AND f_Spbm "
                                                       "IN ('100008', '100006', '100005')"),
                                        {}, &error));
        for (const QString& product : kept) {
            ASSERT_TRUE(host_->store().exec(
                QStringLiteral("INSERT INTO tbGzkc (f_Gzbm, f_Spbm, f_Kcsl) VALUES ('0101', ?, 1)"),
                {product}, &error));
        }
        const QString product = QString::fromLatin1(c.product);
        // The item entry's check follows the same rule.
        QVariantList check{product,   QStringLiteral("0101"),   c.quantity,
                           0.0,       QStringLiteral("202406"), QStringLiteral("202406"),
                           QVariant()};
        // CheckStock takes product, counter, quantity, a zero, the month twice and an out slot;
        // slot 6 holds its message when it refuses.
        EXPECT_EQ(call(dispid::CheckStock, check).toBool(), c.checked) << check[6].toString().toStdString();
        const QString number = allocate();
        // 100 per unit, paid exactly in cash, so only the stock rule can decide whether the sale
        // is stored.
        const double amount = 100 * c.quantity;
        QVariantList args = saleArgs(number, SaleLinesPacket({{product, c.quantity, amount}}),
                                     PaymentBundle(PaymentPacket({{0, amount}}, amount), CardPacket()));
        EXPECT_EQ(save(args), c.stored) << args.last().toString().toStdString();
        EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), number), c.stored ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("tb202406_xsmxcb"), number), c.stored ? 1 : 0);
        if (!c.stored) {
            EXPECT_TRUE(args.last().toString().contains(QStringLiteral("库存不足")))
                << args.last().toString().toStdString();
        }
        // The product sold ends at its case's value, the other kept product stays at 1, and 100006
        // stays at 0 even when its sale is recorded.
        for (const QString& other : kept)
            EXPECT_DOUBLE_EQ(stock(other), product == other ? c.stockAfter : 1) << other.toStdString();
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("100006")), 0);
    }
}

TEST_P(IntegrityTest, CodesAreStoredWithoutTheirBlanks)
{
    const QString number = allocate();
    // Both the number and field 6 get a trailing blank; the stored sale must be found by the
    // number without it.
    QVariantList args = cashSale(number + QLatin1Char(' '));
    args[6] = QStringLiteral("0101 ");
    ASSERT_TRUE(save(args)) << args.last().toString().toStdString();
    EXPECT_EQ(query(verifySale(number)).rowCount(), 1);
}

TEST_P(IntegrityTest, CentralDeliveryIsOnBothSidesOrOnNeither)
{
    auto central = [](const QString& number, const DataPacket& lines) {
        return CentralDeliveryArgs(number, 1000.0, lines);
    };
    // Reads one value from the centre database; a failed query fails the test and returns an empty
    // variant.
    auto centre = [&](const QString& sql, const QVariantList& binds = {}) {
        QVariant v;
        bool found = false;
        QString error;
        EXPECT_TRUE(host_->centre()->scalar(sql, binds, &v, &found, &error)) << error.toStdString();
        return v;
    };
    const QString stockSql =
        QStringLiteral("SELECT f_Kcsl FROM tbCkkc WHERE f_Ckbm = '01' AND f_Spbm = '100001'");
    const double before = centre(stockSql).toDouble();
    const QString number = allocate(dispid::AllocateDeliveryDocumentNumber);

    // The store cannot commit (busy, say) after the centre has its order.
    Database* store = &host_->store();
    // Fails only the store's COMMIT, with a busy message, so the centre's part of the save has
    // already run when the store gives up.
    Database::setStatementHook([&](Database& db, const QString& sql, QString* error) {
        if (&db != store || sql != QLatin1String("COMMIT"))
            return true;
        *error = QStringLiteral("数据库正忙");
        return false;
    });
    QVariantList first = central(number, SaleLinesPacket({{QStringLiteral("100001"), 3, 8997.0}}));
    EXPECT_FALSE(save(first, dispid::SaveCentralDeliverySale));
    // Cleared so the second save can commit.
    Database::setStatementHook({});
    // Neither side keeps the sale: no store header, no centre order and the centre's stock
    // unchanged, so the centre's part was undone along with the store's.
    EXPECT_EQ(count(QStringLiteral("tb202406_Yxsmxzb"), number), 0);
    EXPECT_EQ(centre(QStringLiteral("SELECT COUNT(*) FROM tbPsckd WHERE f_Djh = ?"), {number}).toInt(), 0);
    EXPECT_DOUBLE_EQ(centre(stockSql).toDouble(), before);

    // The cashier takes a unit off and records again: both sides hold the
    // smaller sale.
    QVariantList second = central(number, SaleLinesPacket({{QStringLiteral("100001"), 2, 5998.0}}));
    // The same number saved again with 2 units is accepted; the centre holds exactly those 2 and
    // its stock drops by 2, not by the 3 of the failed attempt.
    ASSERT_TRUE(save(second, dispid::SaveCentralDeliverySale)) << second.last().toString().toStdString();
    EXPECT_DOUBLE_EQ(
        centre(QStringLiteral("SELECT SUM(f_Sl) FROM tbPsckmx WHERE f_Djh = ?"), {number}).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(centre(stockSql).toDouble(), before - 2);
}

// Each test above runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, IntegrityTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

// Selling through an outage of the store database: the till answers from
// its standby store, numbers documents from its lease and records each sale
// with its outbox entry in one standby transaction.
#include "offlinefixture.h"

#include "store/docnumbers.h"
#include "store/offlineday.h"
#include "store/offlineselling.h"

namespace qiantai::host::test {
namespace {

// The number allocated while the server is up comes from the store. Once the server stops, the
// next allocation must come from the standby lease, differ from that number and report the till
// offline with nothing unsent.
TEST_P(OfflineTest, AnOutageSellsFromTheStandbyOnLeasedNumbers)
{
    // This number is allocated before stopServer, so it is one the store gave out. It is saved
    // offline below to show that a document begun online still records under its own number.
    const QString begunOnline = allocate();
    EXPECT_FALSE(offlineState().offline);
    // From here the store database is unreachable, and the next allocate() is the first call to
    // meet the outage.
    stopServer();

    const QString n = allocate();
    ASSERT_FALSE(n.isEmpty());
    EXPECT_TRUE(leased(n)) << n.toStdString();
    EXPECT_NE(n, begunOnline);
    const auto state = offlineState();
    EXPECT_TRUE(state.offline);
    // Zero, because allocating alone puts nothing in the outbox; only a recorded sale counts as
    // unsent.
    EXPECT_EQ(state.unsent, 0);

    QVariantList sale = cashSale(n);
    // On failure, save leaves the reason in the last argument, so that text is streamed into the
    // assertion message.
    ASSERT_TRUE(save(sale)) << sale.last().toString().toStdString();
    // The module's check after recording reads the standby's tables.
    EXPECT_EQ(query(verifySale(n)).rowCount(), 1);
    // A document begun before the outage is recorded on its own number.
    QVariantList earlier = cashSale(begunOnline, 3100);
    // Saved with arguments that differ from the sale on n, yet it still goes to the standby under
    // the store-given number.
    ASSERT_TRUE(save(earlier)) << earlier.last().toString().toStdString();
    // A retry of a recorded document adds nothing.
    QVariantList again = cashSale(n);
    // Saving the same number again still reports success. The counts below (two unsent, two detail
    // rows) show the sale was not recorded twice.
    ASSERT_TRUE(save(again)) << again.last().toString().toStdString();

    const auto after = offlineState(n);
    EXPECT_TRUE(after.offline);
    // Two, not three: n and begunOnline have one outbox entry each, and the retry of n added none.
    EXPECT_EQ(after.unsent, 2);
    EXPECT_TRUE(after.recordedOffline);
    // A number never sold reports recordedOffline as false, so the flag belongs to each document
    // rather than to the till's state.
    EXPECT_FALSE(offlineState(QStringLiteral("0000099999")).recordedOffline);
    // One detail row for each of the two numbers in the standby's month table, which again shows
    // the retry wrote no extra line.
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT COUNT(*) FROM tb202406_Xsmxzb WHERE f_Djh IN (?, ?)"),
                           {n, begunOnline})
                  .toInt(),
              2);
    // Stock of 100001 in group 0101 falls from 20, the level the refusal tests check as untouched,
    // to 18: one unit for each recorded sale.
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT f_Kcsl FROM tbGzkc WHERE f_Gzbm = '0101' AND f_Spbm = "
                                          "'100001'"))
                  .toDouble(),
              18.0);

    // The outbox keeps the request as it came, in the order recorded.
    DataPacket rows;
    QString error;
    // The outbox is read in f_Xh order, so row 0 is the first sale recorded and row 1 the one
    // recorded after it.
    ASSERT_TRUE(standby_->query(QStringLiteral("SELECT f_Djh, f_Nr, f_Nrzy, f_Ny FROM tbStandbyOutbox ORDER "
                                               "BY f_Xh"),
                                {}, &rows, &error))
        << error.toStdString();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(0, 0).toString(), n);
    EXPECT_EQ(rows.value(1, 0).toString(), begunOnline);
    SaleDocument doc;
    // f_Nr holds the encoded request. Decoding it must give back the same number and its single
    // line.
    ASSERT_TRUE(DecodeSale(rows.value(0, 1).toByteArray(), &doc, &error)) << error.toStdString();
    EXPECT_EQ(doc.number, n);
    EXPECT_EQ(doc.lines.rowCount(), 1);
    // f_Ny holds the month, and it matches the tb202406_ prefix of the table the sale was written
    // to.
    EXPECT_EQ(rows.value(0, 3).toString(), QStringLiteral("202406"));
    // The content value kept in the outbox must equal the one logged against the number in
    // tbHostDjhLog, so the two records agree for that document.
    EXPECT_EQ(
        rows.value(0, 2).toString(),
        standbyValue(QStringLiteral("SELECT f_Nrzy FROM tbHostDjhLog WHERE f_Djh = ?"), {n}).toString());
}

TEST_P(OfflineTest, ASaleAndItsOutboxEntryAreKeptTogetherOrNotAtAll)
{
    stopServer();
    const QString n = allocate();
    ASSERT_FALSE(n.isEmpty());
    // The hook sees each statement before it runs: returning true lets it go ahead, and returning
    // false with error set makes it fail. Only the outbox insert is failed here, so any rows the
    // sale wrote earlier in the same transaction must be rolled back.
    Database::setStatementHook([](Database&, const QString& sql, QString* error) {
        if (!sql.startsWith(QLatin1String("INSERT INTO tbStandbyOutbox")))
            return true;
        *error = QStringLiteral("磁盘已满");
        return false;
    });
    QVariantList sale = cashSale(n);
    // The error text set in the hook must reach the caller through the save's last argument.
    EXPECT_FALSE(save(sale));
    EXPECT_TRUE(sale.last().toString().contains(QStringLiteral("磁盘已满")))
        << sale.last().toString().toStdString();
    // No detail row, no month on the number's log entry and stock still at 20 together show that
    // the whole transaction was undone, not only the outbox row.
    EXPECT_EQ(
        standbyValue(QStringLiteral("SELECT COUNT(*) FROM tb202406_Xsmxzb WHERE f_Djh = ?"), {n}).toInt(), 0);
    // An empty value here means either no row or a row without a month; either way the number is
    // not marked as recorded.
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT f_Ny FROM tbHostDjhLog WHERE f_Djh = ?"), {n}).toString(),
              QString());
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT f_Kcsl FROM tbGzkc WHERE f_Gzbm = '0101' AND f_Spbm = "
                                          "'100001'"))
                  .toDouble(),
              20.0);
    EXPECT_EQ(offlineState().unsent, 0);

    // With the hook cleared, the same number saves and makes one unsent entry, so a failed attempt
    // does not use up the number.
    Database::setStatementHook({});
    QVariantList retry = cashSale(n);
    ASSERT_TRUE(save(retry)) << retry.last().toString().toStdString();
    EXPECT_EQ(offlineState().unsent, 1);
}

// Setting the XS lease's next number equal to its end number leaves exactly one number. The first
// allocation gets it and the second is refused, so the end of the range is inclusive.
TEST_P(OfflineTest, ATillWhoseLeaseIsUsedUpRefusesANewDocument)
{
    stopServer();
    QString error;
    ASSERT_TRUE(standby_->exec(QStringLiteral("UPDATE tbStandbyLease SET f_Xyh = f_Zzh WHERE f_Lx = 'XS'"),
                               {}, &error))
        << error.toStdString();
    bool ok = false;
    const QString last = allocateOrRefusal(&ok);
    ASSERT_TRUE(ok) << last.toStdString();
    EXPECT_TRUE(leased(last));
    // Log entries are counted before the refused allocation, to show that the refusal writes
    // nothing to tbHostDjhLog.
    const int logged = standbyValue(QStringLiteral("SELECT COUNT(*) FROM tbHostDjhLog")).toInt();
    const QString refusal = allocateOrRefusal(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(refusal,
              QStringLiteral("离线可用的销售单据号已用完，不能开新单。请等门店数据库恢复连接后再开单"));
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT COUNT(*) FROM tbHostDjhLog")).toInt(), logged);
    // The last number still sells.
    QVariantList sale = cashSale(last);
    // A used-up lease only stops new numbers; a number already handed out still records.
    EXPECT_TRUE(save(sale)) << sale.last().toString().toStdString();
}

TEST_P(OfflineTest, ANumberNeitherLeasedNorGivenToThisTillIsRefused)
{
    const QString other = allocate();
    allocate(); // the till's last number is another one
    stopServer();
    // other was given online and is no longer the till's last number, nor is it in the lease.
    // Offline, its sale is refused and nothing reaches the outbox.
    QVariantList sale = cashSale(other);
    EXPECT_FALSE(save(sale));
    EXPECT_TRUE(sale.last().toString().contains(QStringLiteral("不是本店分配的")))
        << sale.last().toString().toStdString();
    EXPECT_EQ(offlineState().unsent, 0);
}

// Each case pays or sells in a way the standby cannot serve. Each must be refused with its own
// message and leave the outbox, the number log and the stock unchanged; afterwards, paying cash on
// the same number still succeeds.
TEST_P(OfflineTest, WhatNeedsALiveBalanceIsRefusedAndChangesNothing)
{
    stopServer();
    const QString n = allocate();
    ASSERT_FALSE(n.isEmpty());
    const DataPacket lines = SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}});
    // Builds a 2999.0 sale paid 999.0 by type 0 and 2000.0 by the given type. suspend and
    // collected pass straight to PaymentBundle for the two collection cases.
    const auto paidWith = [&](int type, int suspend = 0, const QStringList& collected = {}) {
        return saleArgs(
            n, lines,
            PaymentBundle(
                PaymentPacket({{0, 999.0}, {type, 2000.0, QStringLiteral("C1"), QStringLiteral("000001")}},
                              2999.0),
                CardPacket(), suspend, collected));
    };
    struct Case {
        const char* name;
        QVariantList args;
        int dispId;
        QString refusal;
    };
    // The central delivery case needs a number from the delivery allocation rather than the sale
    // number n.
    const QString preSale = allocate(dispid::AllocateDeliveryDocumentNumber);
    ASSERT_FALSE(preSale.isEmpty());
    // Payment types 7, 6 and 8 get the customer account, member card and welfare certificate
    // refusals. A nonzero suspend and a non-empty collected list both get the same collection
    // refusal.
    const Case cases[] = {
        {"customer account", paidWith(7), dispid::SaveSale,
         QStringLiteral("离线销售时不能用客户账户消费，请选择其他付款方式")},
        {"member card", paidWith(6), dispid::SaveSale,
         QStringLiteral("离线销售时不能用会员卡付款，请选择其他付款方式")},
        {"welfare certificate", paidWith(8), dispid::SaveSale,
         QStringLiteral("离线销售时不能用福利证付款，请选择其他付款方式")},
        {"suspended for collection", paidWith(0, 1), dispid::SaveSale,
         QStringLiteral("离线销售时不能统收单据，请等门店数据库恢复连接后再统收")},
        {"collecting a document", paidWith(0, 0, {QStringLiteral("0000000001")}), dispid::SaveSale,
         QStringLiteral("离线销售时不能统收单据，请等门店数据库恢复连接后再统收")},
        {"central delivery", CentralDeliveryArgs(preSale, 2999.0, lines), dispid::SaveCentralDeliverySale,
         QStringLiteral("离线销售时不能统一配送，请选择其他销售方式")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is needed because save writes the reason into the last element, and cases is
        // const.
        QVariantList args = c.args;
        EXPECT_FALSE(save(args, c.dispId));
        EXPECT_EQ(args.last().toString(), c.refusal);
        EXPECT_EQ(offlineState().unsent, 0);
        // No log entry has a month, so no refused attempt marked a number as recorded.
        EXPECT_EQ(standbyValue(QStringLiteral("SELECT COUNT(*) FROM tbHostDjhLog WHERE f_Ny <> ''")).toInt(),
                  0);
        EXPECT_EQ(standbyValue(QStringLiteral("SELECT f_Kcsl FROM tbGzkc WHERE f_Gzbm = '0101' AND f_Spbm = "
                                              "'100001'"))
                      .toDouble(),
                  20.0);
    }
    // The cashier pays another way: the same document goes through.
    QVariantList cash = cashSale(n);
    // Since the refusals left nothing behind, the same number n records normally and becomes the
    // single unsent entry.
    EXPECT_TRUE(save(cash)) << cash.last().toString().toStdString();
    EXPECT_EQ(offlineState().unsent, 1);
}

TEST_P(OfflineTest, ALimitedOfferIsNotUsedOfflineAndABankCardIsRegisteredInTheStandby)
{
    stopServer();
    const QString n = allocate();
    ASSERT_FALSE(n.isEmpty());
    // Each query must fail, with the reason returned in the last argument. 100005 has an offer
    // that cannot be used offline, so its normal price stands; 100001 has no offer today.
    const auto offer = [&](const QString& product) {
        QVariantList args = contract::QueryLimitedOffer::args(
            {0, QStringLiteral("0101"), n, 0, product, 1, 0, 999.0, QStringLiteral("0")});
        EXPECT_FALSE(call(dispid::QueryLimitedOffer, args).toBool());
        return args.last().toString();
    };
    EXPECT_EQ(offer(QStringLiteral("100005")),
              QStringLiteral("商品100005的限时特价离线时不能使用，按原价销售"));
    EXPECT_EQ(offer(QStringLiteral("100001")), QStringLiteral("商品100001今天没有限时限量活动"));
    // Neither query took any offer quantity into tbXsxlqK.
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT COUNT(*) FROM tbXsxlqK")).toInt(), 0);

    const auto consumption = [&](const char* type, bool* ok) {
        // The first field is the consumption type under test, and the third is the document number
        // that the tbKxfls row must carry.
        QVariantList request{
            QString::fromLatin1(type), QStringLiteral("0101"), n,
            QStringLiteral("00"),      QStringLiteral("6222"), QStringLiteral("000000300000"),
            QStringLiteral("1030"),    QStringLiteral("0615")};
        // The second slot receives the refusal on failure, or the serial on success.
        QVariantList args{QVariant(request), QVariant()};
        *ok = call(dispid::RecordCardConsumption, args).toBool();
        return args[1].toString();
    };
    bool ok = false;
    EXPECT_EQ(consumption("3", &ok), QStringLiteral("离线销售时不能用福利证付款，请选择其他付款方式"));
    EXPECT_FALSE(ok);
    const QString serial = consumption("2", &ok);
    ASSERT_TRUE(ok) << serial.toStdString();
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT f_Djh FROM tbKxfls WHERE f_Lsh = ?"), {serial}).toString(),
              n);
    // Only one row exists, because the refused type "3" call wrote nothing.
    EXPECT_EQ(standbyValue(QStringLiteral("SELECT COUNT(*) FROM tbKxfls")).toInt(), 1);
}

// Cash, bank card and a sale of the last unit sold meanwhile at another
// till reach the store once each when it comes back; a number the store
// holds with other content is kept as a conflict; the till then sells from
// the store again.
TEST_P(OfflineTest, SalesMadeOfflineReachTheStoreOnceAndTheTillGoesBackOnline)
{
    // The store's own card serials have begun today, so a serial the
    // standby gave is told from the store's.
    registerBankCard(allocate(), QStringLiteral("100"));
    // The number the lease gives next is taken at the store by another
    // document: its offline sale will meet other content there.
    const QString clash = DocumentNumberText(
        NumberKind::Sale, QString(),
        standbyValue(QStringLiteral("SELECT MIN(f_Xyh) FROM tbStandbyLease WHERE f_Lx = 'XS'")).toLongLong());
    // clash is the lowest next number in the XS lease, so it is the first one handed out offline.
    // Logging it in the store and saving a sale on it online means the store already holds a
    // document under that number.
    QString error;
    ASSERT_TRUE(
        host_->store().exec(QStringLiteral("INSERT INTO tbHostDjhLog (f_Djh, f_Lx, f_Syybm, f_Gzbm, f_Sj) "
                                           "VALUES (?, 'XS', '0001', '0101', '20240615103000')"),
                            {clash}, &error))
        << error.toStdString();
    // This sale is saved online with different arguments from the offline sale on clash below.
    QVariantList other = cashSale(clash, 3100);
    ASSERT_TRUE(save(other)) << other.last().toString().toStdString();
    // The last unit of 100008 is sold at the store after the standby's copy.
    ASSERT_TRUE(host_->store().exec(QStringLiteral("UPDATE tbGzkc SET f_Kcsl = 0 WHERE f_Spbm = '100008'"),
                                    {}, &error))
        << error.toStdString();

    stopServer();
    // The first offline allocation returns the lease's next number, which is clash as computed
    // above.
    ASSERT_EQ(allocate(), clash);
    QVariantList clashing = cashSale(clash);
    ASSERT_TRUE(save(clashing)) << clashing.last().toString().toStdString();
    const QString cash = allocate();
    QVariantList cashArgs = cashSale(cash);
    ASSERT_TRUE(save(cashArgs)) << cashArgs.last().toString().toStdString();
    const QString card = allocate();
    // Registered offline, the card gets a provisional serial from the standby. The sale's card row
    // carries that serial, and after forwarding the store's serial must take its place.
    const QString provisional = registerBankCard(card, QStringLiteral("299900"));
    QVariantList cardArgs =
        saleArgs(card, SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}}),
                 PaymentBundle(PaymentPacket({{5, 2999}}, 2999.0),
                               CardPacket({BankCardRow(card, QStringLiteral("299900"), provisional)})));
    ASSERT_TRUE(save(cardArgs)) << cardArgs.last().toString().toStdString();
    const QString last = allocate();
    // 100008 has no stock left at the store, but the standby's copy still lists it, so this
    // offline sale records.
    QVariantList lastUnit = saleArgs(last, SaleLinesPacket({{QStringLiteral("100008"), 1, 2699.0}}),
                                     PaymentBundle(PaymentPacket({{0, 2699}}, 2699.0), CardPacket()));
    ASSERT_TRUE(save(lastUnit)) << lastUnit.last().toString().toStdString();
    // Four entries wait: clashing, cash, card and last. None is known as a conflict until
    // forwarding meets the store.
    EXPECT_EQ(offlineState().unsent, 4);
    OutboxReport waiting;
    ASSERT_TRUE(ReadOutboxReport(*standby_, &waiting, &error)) << error.toStdString();
    EXPECT_EQ(waiting.waiting, 4);
    EXPECT_TRUE(waiting.conflicts.isEmpty());

    startServer();
    // If the host never comes back online, the failure message shows the standby's last forwarding
    // message.
    ASSERT_TRUE(waitUntilOnline()) << host_->standby()->last().forwardMessage.toStdString();
    // No entry is left unsent: three were stored and one was kept as a conflict.
    EXPECT_EQ(offlineState().unsent, 0);

    // Each of the three non-clashing sales must have one detail row in the store, the month on its
    // log entry, till-a recorded as its till, and a Stored outbox state.
    for (const QString& n : {cash, card, last}) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), n), 1);
        EXPECT_EQ(storeValue(QStringLiteral("SELECT f_Ny FROM tbHostDjhLog WHERE f_Djh = ?"), {n}).toString(),
                  QStringLiteral("202406"));
        EXPECT_EQ(
            storeValue(QStringLiteral("SELECT f_Zd FROM tbHostOfflineSale WHERE f_Djh = ?"), {n}).toString(),
            QStringLiteral("till-a"));
        EXPECT_EQ(
            standbyValue(QStringLiteral("SELECT f_Zt FROM tbStandbyOutbox WHERE f_Djh = ?"), {n}).toInt(),
            int(OutboxState::Stored));
    }
    // 20, less the store's own sale and the two offline ones.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), 17.0);
    // The goods had left: the stock goes below zero and the product is
    // flagged for the day report.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100008")), -1.0);
    // tbHostOverdrawn records the one unit sold beyond the stock, against document last.
    EXPECT_EQ(
        storeValue(QStringLiteral("SELECT f_Sl FROM tbHostOverdrawn WHERE f_Djh = ? AND f_Spbm = '100008'"),
                   {last})
            .toDouble(),
        1.0);
    // The bank card transaction is registered in the store once, and the
    // sale's card row carries the store's serial.
    const QString serial =
        storeValue(QStringLiteral("SELECT f_Lsh FROM tbKxfls WHERE f_Djh = ?"), {card}).toString();
    // Only one store registration exists for the card document. Its serial differs from the
    // provisional one and is the one on the sale's card detail row.
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbKxfls WHERE f_Djh = ?"), {card}).toInt(), 1);
    EXPECT_NE(serial, provisional);
    EXPECT_EQ(
        storeValue(QStringLiteral("SELECT f_Poslsh FROM tb202406_Xykmx WHERE f_Djh = ?"), {card}).toString(),
        serial);
    // The clash is kept in the outbox with the store's reason, never sent
    // over the document the store holds.
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), clash), 1);
    // The store still has one detail row under clash (its own document), while the outbox entry
    // stays in Conflict state with a reason in the store's wording.
    EXPECT_EQ(
        standbyValue(QStringLiteral("SELECT f_Zt FROM tbStandbyOutbox WHERE f_Djh = ?"), {clash}).toInt(),
        int(OutboxState::Conflict));
    EXPECT_TRUE(standbyValue(QStringLiteral("SELECT f_Xx FROM tbStandbyOutbox WHERE f_Djh = ?"), {clash})
                    .toString()
                    .contains(QStringLiteral("已经保存在")));
    // After forwarding, nothing waits, and the report's single conflict carries the clash number,
    // cashier 0001 and the store's reason.
    OutboxReport report;
    ASSERT_TRUE(ReadOutboxReport(*standby_, &report, &error)) << error.toStdString();
    EXPECT_EQ(report.waiting, 0);
    ASSERT_EQ(report.conflicts.size(), 1);
    EXPECT_EQ(report.conflicts[0].number, clash);
    EXPECT_EQ(report.conflicts[0].cashier, QStringLiteral("0001"));
    EXPECT_TRUE(report.conflicts[0].reason.contains(QStringLiteral("已经保存在")));
    // The host's last forwarding summary counts 3 stored and 1 conflict, which matches the outbox
    // states.
    EXPECT_EQ(host_->standby()->last().forwarded.stored, 3);
    EXPECT_EQ(host_->standby()->last().forwarded.conflicts, 1);
    // The day report's offline section reads the store: the three sales,
    // the overdrawn product and the conflict with its till.
    OfflineDay day;
    // The day is read from the store database, so conflicts as well as sales must have been
    // written there during forwarding, each with till-a as its till.
    ASSERT_TRUE(ReadOfflineDay(host_->store(), QStringLiteral("20240615"), {}, &day, &error))
        << error.toStdString();
    EXPECT_EQ(day.salesByCashier, (QMap<QString, int>{{QStringLiteral("0001"), 3}}));
    ASSERT_EQ(day.overdrawn.size(), 1);
    EXPECT_EQ(day.overdrawn[0].document, last);
    EXPECT_EQ(day.overdrawn[0].product, QStringLiteral("100008"));
    EXPECT_EQ(day.overdrawn[0].quantity, 1.0);
    ASSERT_EQ(day.conflicts.size(), 1);
    EXPECT_EQ(day.conflicts[0].document, clash);
    EXPECT_EQ(day.conflicts[0].till, QStringLiteral("till-a"));
    EXPECT_EQ(day.conflicts[0].cashier, QStringLiteral("0001"));
    EXPECT_TRUE(day.conflicts[0].reason.contains(QStringLiteral("已经保存在")));

    // Online again: numbers come from the store's counter, not the lease.
    const QString online = allocate();
    // Back online, the number comes from the store's counter, so it lies outside the lease.
    EXPECT_FALSE(leased(online)) << online.toStdString();
}

// The suite runs only against the Postgres backend, and BackendName names each instance.
INSTANTIATE_TEST_SUITE_P(Backends, OfflineTest, ::testing::Values(Backend::Postgres), BackendName);

// What the outbox keeps is the request as it came: every value with its
// type and every bit, so the store computes the same content digest.
TEST(OutboxEncodingTest, ASaleComesBackAsItWasAndDamagedBytesAreRefused)
{
    const DataPacket cards = CardPacket(
        {BankCardRow(QStringLiteral("6222020000001234"), QStringLiteral("000000030000"), QString())});
    // 0.1 + 0.2 has no short exact decimal form, so the exact EXPECT_EQ on amount below passes
    // only if every bit is kept.
    const double third = 0.1 + 0.2; // not a decimal: its bits must survive
    struct Case {
        const char* name;
        SaleDocument doc;
    };
    SaleDocument cash;
    cash.number = QStringLiteral("0000000201");
    cash.cashier = QStringLiteral("0001");
    cash.cashierName = QStringLiteral("王丽");
    cash.group = QStringLiteral("0101");
    cash.customerInfo = QStringLiteral("张先生 13800000000");
    cash.lines = SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}});
    cash.bundle = PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket());
    // delivery copies cash and changes kind, number, amount and warehouse. Its bundle adds bank
    // card rows, suspend 1 and two collected numbers. central then copies delivery and adds a
    // centre.
    SaleDocument delivery = cash;
    delivery.kind = SaleKind::StoreDelivery;
    delivery.number = QStringLiteral("202406000051");
    delivery.amount = third;
    delivery.warehouse = QStringLiteral("01");
    delivery.bundle = PaymentBundle(PaymentPacket({{5, 300}}, 300.0), cards, 1,
                                    {QStringLiteral("0000000007"), QStringLiteral("0000000009")});
    SaleDocument central = delivery;
    central.kind = SaleKind::CentralDelivery;
    central.centre = QStringLiteral("90");
    // Element 1 of the bundle otherwise holds the card packet. A null there must come back as a
    // null, not as an empty packet.
    central.bundle[1] = QVariant(); // a null where a packet may stand
    const Case cases[] = {{"cash", cash}, {"delivery", delivery}, {"central delivery", central}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = EncodeSale(c.doc);
        SaleDocument back;
        QString error;
        ASSERT_TRUE(DecodeSale(bytes, &back, &error)) << error.toStdString();
        // Re-encoding the decoded sale must give identical bytes; the store's digest over the
        // content depends on this.
        EXPECT_EQ(EncodeSale(back), bytes);
        EXPECT_EQ(back.kind, c.doc.kind);
        EXPECT_EQ(back.number, c.doc.number);
        EXPECT_EQ(back.cashierName, c.doc.cashierName);
        EXPECT_EQ(back.customerInfo, c.doc.customerInfo);
        EXPECT_EQ(back.centre, c.doc.centre);
        EXPECT_EQ(back.amount, c.doc.amount);
        ASSERT_EQ(back.lines.rowCount(), c.doc.lines.rowCount());
        EXPECT_EQ(back.lines.row(0), c.doc.lines.row(0));
        ASSERT_EQ(back.bundle.size(), c.doc.bundle.size());
        for (int i = 0; i < back.bundle.size(); ++i) {
            bool wasPacket = false, isPacket = false;
            // packetFromVariant reports whether an element is a packet. Packets are compared row
            // by row, and other values by variant equality.
            const DataPacket before = packetFromVariant(c.doc.bundle[i], &wasPacket);
            const DataPacket after = packetFromVariant(back.bundle[i], &isPacket);
            EXPECT_EQ(isPacket, wasPacket) << i;
            if (wasPacket) {
                ASSERT_EQ(after.rowCount(), before.rowCount()) << i;
                for (int r = 0; r < before.rowCount(); ++r)
                    EXPECT_EQ(after.row(r), before.row(r)) << i;
            } else {
                EXPECT_EQ(back.bundle[i], c.doc.bundle[i]) << i;
            }
        }
        // Cut short anywhere, or with bytes after it, it is not a sale.
        for (int cut : {0, 3, int(bytes.size()) / 2, int(bytes.size()) - 1}) {
            EXPECT_FALSE(DecodeSale(bytes.left(cut), &back, &error)) << cut;
        }
        EXPECT_FALSE(DecodeSale(bytes + QByteArray(1, '\0'), &back, &error));
    }
}

// A standby that never held a whole copy cannot stand in for the store.
TEST(OfflineSellingTest, AStandbyWithoutACompleteCopyDoesNotSell)
{
    // A fresh temporary directory means the standby file is new and has never been filled from a
    // store.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FixedHostClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
    QString error;
    auto offline = OfflineSelling::open(dir.filePath(QStringLiteral("standby.db")), &clock, &error);
    ASSERT_NE(offline, nullptr) << error.toStdString();
    HostContext ctx;
    ctx.clock = &clock;
    QString why;
    // enter must fail, leave ctx.store null and the selling inactive, and give a reason that
    // mentions the complete copy.
    EXPECT_FALSE(offline->enter(ctx, &why));
    EXPECT_EQ(ctx.store, nullptr);
    EXPECT_FALSE(offline->active());
    EXPECT_TRUE(why.contains(QStringLiteral("完整副本"))) << why.toStdString();
}

} // namespace
} // namespace qiantai::host::test

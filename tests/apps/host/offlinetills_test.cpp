// Two tills of one store sell through an outage of its database, cash and
// bank cards through the terminal library, and forward what they sold when
// it comes back.
#include "offlinefixture.h"

#include "devices/cardterminal.h"
#include "sale/packets.h"
#include "sale/salesession.h"
#include "screens/cards/cardpayrules.h"

#include <QSet>

namespace qiantai::host::test {
namespace {

// What a till's receipt says of one sale of product 100001.
struct Receipt {
    // The till name the sale was made at; the check after forwarding compares it with the f_Zd
    // column the store keeps for that document in tbHostOfflineSale.
    QString till;
    QString number;
    // Units of product 100001 on the sale; the test sums them to check the store's stock and each
    // document's line quantity.
    int units = 0;
    // The payment rows as the till saved them; after forwarding, the store's tb202406_Xszffs rows
    // for the document must match them row by row in order, by type and amount.
    DataPacket payments;
    // Empty for cash sales, and the test's checks use that emptiness to tell cash sales from card
    // sales.
    QString provisionalSerial; // bank card sales: the serial the standby gave
};

class OfflineTillsTest : public OfflineTest {
protected:
    // Used both for the amount due and, after forwarding, for the amount the card row must carry.
    static constexpr double Price = 2999.0;

    // A sale of `units` of 100001 at the current till, paid in cash or by
    // bank card through the terminal as the bank card screen does.
    Receipt sell(const QString& till, int units, bool byCard)
    {
        // Builds the receipt before saving so that a failed save still leaves a receipt with its
        // number, which the later checks report.
        Receipt r;
        r.till = till;
        r.units = units;
        // Each sale takes a fresh document number from the current till; an empty number means
        // allocation failed.
        r.number = allocate();
        EXPECT_FALSE(r.number.isEmpty());
        // For example, units = 2 gives a due of 5998.0.
        const double due = Price * units;
        // Cash sales still send an empty card packet.
        DataPacket cards = CardPacket();
        if (byCard) {
            TAllXyk transactions;
            // The terminal transaction and its host record come first, so the card packet built
            // from them already carries the serial the host answered.
            r.provisionalSerial = payByCard(r.number, due, transactions.Add());
            cards = qiantai::CardPacket(transactions);
            r.payments = PaymentPacket({{5, due}}, due);
        } else {
            // Tenders 3000 per unit against 2999 due, so two units tender 6000.0 for 5998.0.
            r.payments = PaymentPacket({{0, 3000.0 * units}}, due);
        }
        QVariantList args =
            saleArgs(r.number, SaleLinesPacket({{QStringLiteral("100001"), double(units), due}}),
                     PaymentBundle(r.payments, cards));
        // On failure, the last argument holds the host's message, which is printed with the
        // failure.
        EXPECT_TRUE(save(args)) << args.last().toString().toStdString();
        return r;
    }

    // One terminal transaction and its consumption record at the host; the
    // serial the host answered.
    QString payByCard(const QString& number, double amount, TXykDetail& record)
    {
        // The session supplies the codes and the document number that the terminal request and the
        // card record are built from.
        SaleSession s;
        s.Syybm = QStringLiteral("0001");
        s.Dybm = QStringLiteral("0101");
        s.Djh = number;
        // A fixed card track and the sale's amount are sent through the terminal library loaded
        // from QIANTAI_SLDLL_PATH.
        const CardTerminalResult answer =
            terminal_.transact(BankCardRequest(s, QStringLiteral(";6222021234567890=49121010000?"), amount));
        EXPECT_TRUE(answer.ok) << answer.error.toStdString();
        const CardResponse response = ParseCardResponse(answer.response);
        EXPECT_TRUE(response.approved()) << response.code.toStdString();
        // The approved response fills the record, and CompleteCardRecord then adds the session's
        // codes, the business date and the test clock's time.
        ApplyCardResponse(record, response, amount);
        CompleteCardRecord(record, s, QStringLiteral("20240615"), clock_->now());
        QVariantList args{QVariant(BankCardConsumptionRequest(record)), QVariant()};
        // The host answers through args[1], with the serial on success or the error text on
        // failure.
        EXPECT_TRUE(call(dispid::RecordCardConsumption, args).toBool()) << args[1].toString().toStdString();
        // The answer is written back into the record, so the card packet built afterwards from the
        // transactions carries it.
        record.f_Poslsh = args[1].toString();
        return record.f_Poslsh;
    }

    // One terminal for the whole fixture; every card sale of the test goes through it.
    LibraryCardTerminal terminal_{CardTerminalSettings{QStringLiteral(QIANTAI_SLDLL_PATH)}};
};

TEST_P(OfflineTillsTest, TwoTillsSellThroughAnOutageAndEverySaleReachesTheStoreOnce)
{
    StoreHost* tillA = firstTill();
    StoreHost* tillB = openTill(QStringLiteral("till-b"));
    ASSERT_NE(tillB, nullptr);
    // Stops the test if a fatal failure was raised inside openTill, which an ASSERT in a helper
    // cannot end the test for.
    if (HasFatalFailure())
        return;
    // Taken while the server is still up; the final check expects it to fall by exactly the units
    // sold offline.
    const double stockBefore = stock(QStringLiteral("100001"));

    // From here until startServer every sale is made without the store database.
    stopServer();
    QList<Receipt> receipts;
    // Two rounds over both tills, each selling one cash sale and two card sales, give 12 receipts,
    // 6 per till, and 16 units in all.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [till, name] :
             {std::pair{tillA, QStringLiteral("till-a")}, std::pair{tillB, QStringLiteral("till-b")}}) {
            // Switches the fixture's calls to this till, so allocate, save and call below reach
            // it.
            useTill(till);
            receipts.append(sell(name, 1, false));
            receipts.append(sell(name, 2, true));
            receipts.append(sell(name, 1, true));
            // The till must still report itself offline after its sales.
            EXPECT_TRUE(offlineState().offline) << name.toStdString();
        }
    }
    // Stops here if any sale failed, since the counts below would then say nothing clear.
    if (HasFailure())
        return;
    for (StoreHost* till : {tillA, tillB}) {
        useTill(till);
        // Each till holds only its own documents: 12 / 2 = 6 unsent per till.
        EXPECT_EQ(offlineState().unsent, receipts.size() / 2);
    }

    startServer();
    for (StoreHost* till : {tillA, tillB}) {
        useTill(till);
        // Waits for each till to come back online; on timeout the standby's last forward message
        // is printed.
        ASSERT_TRUE(waitUntilOnline()) << till->standby()->last().forwardMessage.toStdString();
        // Forwarding must leave nothing unsent and report no conflicts.
        EXPECT_EQ(offlineState().unsent, 0);
        EXPECT_EQ(till->standby()->last().forwarded.conflicts, 0);
    }

    // The number and serial sets check for duplicates across both tills, which per-receipt counts
    // cannot show.
    QSet<QString> numbers;
    QSet<QString> serials;
    int units = 0, cardSales = 0;
    for (const Receipt& r : receipts) {
        SCOPED_TRACE(r.number.toStdString());
        numbers.insert(r.number);
        units += r.units;
        // Exactly one sale header per document at the store, so no forward was stored twice.
        EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), r.number), 1);
        EXPECT_EQ(
            storeValue(QStringLiteral("SELECT SUM(f_Xssl) FROM tb202406_xsmxcb WHERE f_Djh = ?"), {r.number})
                .toDouble(),
            r.units);
        EXPECT_EQ(storeValue(QStringLiteral("SELECT f_Zd FROM tbHostOfflineSale WHERE f_Djh = ?"), {r.number})
                      .toString(),
                  r.till);
        // The payments as the receipt lists them, the change row included.
        DataPacket paid;
        QString error;
        ASSERT_TRUE(host_->store().query(
            QStringLiteral("SELECT f_Zffs, f_Zfje FROM tb202406_Xszffs WHERE f_Djh = ? ORDER BY f_Xh"),
            {r.number}, &paid, &error))
            << error.toStdString();
        ASSERT_EQ(paid.rowCount(), r.payments.rowCount());
        for (int i = 0; i < paid.rowCount(); ++i) {
            EXPECT_EQ(paid.value(i, 0).toInt(), r.payments.value(i, 0).toInt()) << i;
            EXPECT_DOUBLE_EQ(paid.value(i, 1).toDouble(), r.payments.value(i, 1).toDouble()) << i;
        }
        // Cash sales must have no card rows at the store.
        if (r.provisionalSerial.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("tb202406_Xykmx"), r.number), 0);
            continue;
        }
        ++cardSales;
        // The card transaction is registered at the store once, and the
        // sale's card row carries the store's serial.
        EXPECT_EQ(count(QStringLiteral("tbKxfls"), r.number), 1);
        const QString serial =
            storeValue(QStringLiteral("SELECT f_Lsh FROM tbKxfls WHERE f_Djh = ?"), {r.number}).toString();
        EXPECT_FALSE(serial.isEmpty());
        // Card sales that share a serial collapse into one entry, which the check after the loop
        // on cardSales catches.
        serials.insert(serial);
        // The card row must have been rewritten to the serial the store registered, whatever
        // serial the standby gave.
        EXPECT_EQ(
            storeValue(QStringLiteral("SELECT f_Poslsh FROM tb202406_Xykmx WHERE f_Djh = ?"), {r.number})
                .toString(),
            serial);
        // The amount is compared as the text of AmountToFen's result, for example
        // AmountToFen(5998.0) for a two-unit sale.
        EXPECT_EQ(storeValue(QStringLiteral("SELECT f_Jyje FROM tb202406_Xykmx WHERE f_Djh = ?"), {r.number})
                      .toString(),
                  QString::number(AmountToFen(Price * r.units)));
    }
    // 12 distinct numbers: neither till reused a number the other had issued.
    EXPECT_EQ(numbers.size(), receipts.size());
    // 8 card sales must give 8 distinct store serials.
    EXPECT_EQ(serials.size(), cardSales);
    // With 16 units sold, the stock ends 16 below its value before the outage.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("100001")), stockBefore - units);
    EXPECT_EQ(storeValue(QStringLiteral("SELECT COUNT(*) FROM tbHostOverdrawn")).toInt(), 0);
}

// Runs on PostgreSQL only.
INSTANTIATE_TEST_SUITE_P(Backends, OfflineTillsTest, ::testing::Values(Backend::Postgres), BackendName);

} // namespace
} // namespace qiantai::host::test

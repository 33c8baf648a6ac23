// Kill trials of offline selling: a till process is killed (SIGKILL) at a
// random moment while it sells from its standby, or while it forwards its
// outbox; whatever the cashier saw confirmed reaches the store, once.
// QIANTAI_OFFLINE_KILL_TRIALS sets the trials of each kind (CTest: 3;
// scripts/recording-trials: 50); QIANTAI_OFFLINE_KILL_SEED the seed.
#include "hostfixture.h"
#include "salepackets.h"

#include "store/cardconsumption.h"
#include "store/forwarder.h"
#include "store/offlineselling.h"
#include "store/outbox.h"
#include "store/standbycopy.h"
#include "store/standbystore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <vector>

namespace qiantai::host::test {
namespace {

// The standby is refreshed for this till and every worker is given the same name, so lease and
// outbox rows match.
const QString Till = QStringLiteral("till-k");

class OfflineKillTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(standbyDir_.isValid());
        QString error;
        // Stock enough for every trial: only what was sold is counted.
        ASSERT_TRUE(host_->store().exec(
            QStringLiteral("UPDATE tbGzkc SET f_Kcsl = ? WHERE f_Spbm = '100001'"), {StartStock}, &error))
            << error.toStdString();
        standby_ = OpenStandby(standbyPath(), clock_.get(), &error);
        ASSERT_NE(standby_, nullptr) << error.toStdString();
        // 20000 sale numbers are leased to the till, so no trial runs out of numbers.
        LeaseSizes sizes;
        sizes.sales = 20000;
        StandbyCopyStats stats;
        // Copies the store into the standby and leases the number block to Till before any worker
        // starts.
        ASSERT_TRUE(RefreshStandby(host_->store(), *standby_, Till, sizes, host_->context().stamp(), nullptr,
                                   &stats, &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        standby_.reset();
        HostTest::TearDown();
    }
    QString standbyPath() const { return standbyDir_.filePath(QStringLiteral("standby.db")); }
    // Defaults to 3 trials of each kind.
    static int Trials()
    {
        return qEnvironmentVariableIsSet("QIANTAI_OFFLINE_KILL_TRIALS")
                   ? qEnvironmentVariableIntValue("QIANTAI_OFFLINE_KILL_TRIALS")
                   : 3;
    }
    // Defaults to seed 25, so the kill delays repeat from run to run. The seed is printed with the
    // results.
    static quint32 Seed()
    {
        return qEnvironmentVariableIsSet("QIANTAI_OFFLINE_KILL_SEED")
                   ? quint32(qEnvironmentVariableIntValue("QIANTAI_OFFLINE_KILL_SEED"))
                   : 25u;
    }
    // Starts the worker and waits for its "ready".
    bool startWorker(QProcess& p, const QStringList& args)
    {
        // QIANTAI_OFFLINE_WORKER is the worker program's path.
        p.start(QStringLiteral(QIANTAI_OFFLINE_WORKER), args);
        if (!p.waitForStarted(10000))
            return false;
        // Waits for a whole line, up to 30 s per wait. A timeout returns false.
        while (!p.canReadLine())
            if (!p.waitForReadyRead(30000))
                return false;
        // The first line must be exactly "ready", or the start counts as failed.
        return p.readLine().trimmed() == "ready";
    }
    // If the worker has already finished, kill does nothing and its exit status stays normal. The
    // tests use that to count real mid-way kills.
    void kill(QProcess& p, int afterMs)
    {
        QThread::msleep(afterMs);
        p.kill(); // SIGKILL
        // Waits for the process to end so all of its output can be read afterwards.
        p.waitForFinished(10000);
    }
    // found is ignored. A query with no row gives an invalid QVariant, which reads as 0.
    QVariant value(Database& db, const QString& sql, const QVariantList& binds = {})
    {
        QVariant v;
        bool found = false;
        QString error;
        EXPECT_TRUE(db.scalar(sql, binds, &v, &found, &error)) << error.toStdString();
        return v;
    }
    // Every sale of the outbox is in the store once; the store holds no
    // offline sale the outbox does not; the stock went down by one unit
    // per sale. Returns the sales checked.
    int expectEachSaleOnce(const QSet<QString>& confirmed)
    {
        QString error;
        ForwardSummary summary;
        // Sends whatever a killed worker left unsent. Only after that must every outbox entry be
        // Stored.
        EXPECT_TRUE(ForwardOutbox(host_->store(), *standby_, Till, &summary, &error)) << error.toStdString();
        DataPacket outbox;
        EXPECT_TRUE(
            standby_->query(QStringLiteral("SELECT f_Djh, f_Zt FROM tbStandbyOutbox"), {}, &outbox, &error));
        QSet<QString> sent;
        // Each outbox entry must be Stored and must match exactly one row of tb202406_Xsmxzb in
        // the store.
        for (int r = 0; r < outbox.rowCount(); ++r) {
            const QString n = outbox.value(r, 0).toString();
            EXPECT_EQ(outbox.value(r, 1).toInt(), int(OutboxState::Stored)) << n.toStdString();
            EXPECT_EQ(value(host_->store(),
                            QStringLiteral("SELECT COUNT(*) FROM tb202406_Xsmxzb WHERE f_Djh = ?"), {n})
                          .toInt(),
                      1)
                << n.toStdString();
            sent.insert(n);
        }
        // sent may exceed confirmed, because a kill can land after a sale is stored but before its
        // "S" line is printed.
        for (const QString& n : confirmed)
            EXPECT_TRUE(sent.contains(n)) << "confirmed sale lost: " << n.toStdString();
        // A sale and its outbox entry are kept together in the standby.
        EXPECT_EQ(value(*standby_, QStringLiteral("SELECT COUNT(*) FROM tb202406_Xsmxzb")).toInt(),
                  int(outbox.rowCount()));
        // The store's offline sale register must hold as many rows as the outbox.
        EXPECT_EQ(value(host_->store(), QStringLiteral("SELECT COUNT(*) FROM tbHostOfflineSale")).toInt(),
                  int(outbox.rowCount()));
        // Each sale sells one unit of 100001. For example, 36 sales leave 1000000 - 36 = 999964.
        EXPECT_DOUBLE_EQ(value(host_->store(),
                               QStringLiteral("SELECT f_Kcsl FROM tbGzkc WHERE f_Gzbm = '0101' AND f_Spbm = "
                                              "'100001'"))
                             .toDouble(),
                         StartStock - outbox.rowCount());
        return int(outbox.rowCount());
    }

    static constexpr double StartStock = 1000000;
    QTemporaryDir standbyDir_;
    std::unique_ptr<Database> standby_;
};

TEST_P(OfflineKillTest, ATillKilledWhileSellingOfflineLosesNoConfirmedSale)
{
    // Seeded from Seed(), so the delays below repeat.
    QRandomGenerator random(Seed());
    QSet<QString> confirmed;
    int killedMidWay = 0;
    for (int trial = 0; trial < Trials(); ++trial) {
        QProcess worker;
        // The "sell" worker sells from the standby file as Till until it is killed.
        ASSERT_TRUE(startWorker(worker, {QStringLiteral("sell"), standbyPath(), Till}))
            << worker.readAllStandardError().toStdString();
        // bounded excludes its upper bound, so the delay is 20 to 399 ms.
        kill(worker, int(random.bounded(20, 400)));
        // Only a crash exit means the kill hit a running worker.
        killedMidWay += worker.exitStatus() == QProcess::CrashExit ? 1 : 0;
        // Each "S <number>" line is a sale the worker reported as confirmed. mid(2) strips the
        // prefix.
        for (const QByteArray& line : worker.readAllStandardOutput().split('\n'))
            if (line.startsWith("S "))
                confirmed.insert(QString::fromUtf8(line.mid(2)).trimmed());
    }
    const int sales = expectEachSaleOnce(confirmed);
    // GE rather than EQ, because stored but unreported sales may also be present.
    EXPECT_GE(sales, int(confirmed.size()));
    std::printf(
        "offline selling kill trials: %d (killed mid-way %d), seed %u, sales confirmed %d, recorded %d\n",
        Trials(), killedMidWay, Seed(), int(confirmed.size()), sales);
}

TEST_P(OfflineKillTest, ATillKilledWhileForwardingSendsEachSaleOnceWhenItForwardsAgain)
{
    // Seed() + 1 gives a different delay sequence from the selling test.
    QRandomGenerator random(Seed() + 1);
    QString error;
    // The store's own card serials have begun today, so a serial the
    // standby gave is told from the store's.
    QString storeSerial;
    ASSERT_TRUE(RecordConsumption(host_->context(),
                                  {QStringLiteral("2"), QStringLiteral("0101"), QStringLiteral("0000009999"),
                                   QStringLiteral("00"), QStringLiteral("6222"), QStringLiteral("100"),
                                   QStringLiteral("1030"), QStringLiteral("0615")},
                                  &storeSerial, &error))
        << error.toStdString();
    // Opens the same standby file in this process, where the worker will later forward from it.
    auto offline = OfflineSelling::open(standbyPath(), clock_.get(), &error);
    ASSERT_NE(offline, nullptr) << error.toStdString();
    HostContext ctx;
    ctx.clock = clock_.get();
    ctx.till = Till;
    ASSERT_TRUE(offline->enter(ctx, &error)) << error.toStdString();
    QSet<QString> confirmed;
    int killedMidWay = 0;
    for (int trial = 0; trial < Trials(); ++trial) {
        // More sales wait, some paid by bank card.
        for (int i = 0; i < 12; ++i) {
            QString number;
            ASSERT_TRUE(offline->allocate(ctx, NumberKind::Sale, QStringLiteral("0001"),
                                          QStringLiteral("0101"), &number, &error))
                << error.toStdString();
            SaleDocument doc;
            doc.number = number;
            doc.cashier = QStringLiteral("0001");
            doc.group = QStringLiteral("0101");
            // One line: product 100001, quantity 1, price 2999.0.
            doc.lines = SaleLinesPacket({{QStringLiteral("100001"), 1, 2999.0}});
            if (i % 3 == 0) {
                QString serial;
                // The amount 299900 is given in fen, matching the 2999.0 sale.
                const QVariantList request{
                    QStringLiteral("2"),    QStringLiteral("0101"), number,
                    QStringLiteral("00"),   QStringLiteral("6222"), QStringLiteral("299900"),
                    QStringLiteral("1030"), QStringLiteral("0615")};
                ASSERT_TRUE(offline->recordCardConsumption(ctx, request, &serial, &error))
                    << error.toStdString();
                // A card sale pays exactly 2999, with the serial the standby returned. The others
                // pay 3000 under another payment row kind against the same 2999 total.
                doc.bundle =
                    PaymentBundle(PaymentPacket({{5, 2999}}, 2999.0),
                                  CardPacket({BankCardRow(number, QStringLiteral("299900"), serial)}));
            } else {
                doc.bundle = PaymentBundle(PaymentPacket({{0, 3000}}, 2999.0), CardPacket());
            }
            double points = 0;
            // The sale is recorded here before any worker runs, so it counts as confirmed at once.
            ASSERT_TRUE(offline->record(ctx, doc, QString(), &points, &error)) << error.toStdString();
            confirmed.insert(number);
        }
        QProcess worker;
        ASSERT_TRUE(startWorker(worker, {QStringLiteral("forward"), storeUrl_, standbyPath(), Till}))
            << worker.readAllStandardError().toStdString();
        // Delay of 0 to 119 ms. A kill at 0 may land before any sale is forwarded.
        kill(worker, int(random.bounded(0, 120)));
        // No "done" in the output means forwarding was cut short.
        killedMidWay += worker.readAllStandardOutput().contains("done") ? 0 : 1;
    }
    const int sales = expectEachSaleOnce(confirmed);
    // EQ because every sale was recorded in this process, with none unconfirmed.
    EXPECT_EQ(sales, int(confirmed.size()));
    // Each bank card transaction is registered in the store once, and its
    // sale carries the store's serial.
    DataPacket cards;
    // For each card row this reads the document, the sale's f_Poslsh, the number of tbKxfls rows
    // for that document, and their largest f_Lsh.
    ASSERT_TRUE(
        host_->store().query(QStringLiteral("SELECT x.f_Djh, x.f_Poslsh, (SELECT COUNT(*) FROM tbKxfls k "
                                            "WHERE k.f_Djh = x.f_Djh), (SELECT MAX(k.f_Lsh) FROM tbKxfls k "
                                            "WHERE k.f_Djh = x.f_Djh) FROM tb202406_Xykmx x"),
                             {}, &cards, &error))
        << error.toStdString();
    EXPECT_EQ(cards.rowCount(), 4 * Trials());
    for (int r = 0; r < cards.rowCount(); ++r) {
        // Exactly one registration per document, however often forwarding was cut short.
        EXPECT_EQ(cards.value(r, 2).toInt(), 1) << cards.value(r, 0).toString().toStdString();
        // f_Poslsh must equal the store's registered serial.
        EXPECT_EQ(cards.value(r, 1).toString(), cards.value(r, 3).toString());
    }
    std::printf("forwarding kill trials: %d (killed mid-way %d), seed %u, sales %d, bank card sales %d\n",
                Trials(), killedMidWay, Seed() + 1, sales, int(cards.rowCount()));
}

// Eight tills offline at once, each on its own lease: no number is given
// twice, each till refuses cleanly when its lease is used up, and every
// sale reaches the store once.
TEST_P(OfflineKillTest, EightTillsOfflineOnTheirLeasesNeverShareANumber)
{
    constexpr int Tills = 8;
    constexpr int LeaseSize = 25;
    QTemporaryDir dirs;
    ASSERT_TRUE(dirs.isValid());
    QString error;
    std::vector<std::unique_ptr<Database>> standbys;
    // RefreshStandby runs one till after another on the same store, so each till gets its own
    // 25-number block.
    for (int t = 0; t < Tills; ++t) {
        standbys.push_back(
            OpenStandby(dirs.filePath(QStringLiteral("standby%1.db").arg(t)), clock_.get(), &error));
        ASSERT_NE(standbys.back(), nullptr) << error.toStdString();
        LeaseSizes sizes;
        sizes.sales = LeaseSize;
        StandbyCopyStats stats;
        ASSERT_TRUE(RefreshStandby(host_->store(), *standbys.back(), QStringLiteral("till-%1").arg(t), sizes,
                                   host_->context().stamp(), nullptr, &stats, &error))
            << error.toStdString();
    }
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int t = 0; t < Tills; ++t) {
        workers.push_back(std::make_unique<QProcess>());
        // All eight workers start without waiting for "ready", so they sell at the same time.
        workers.back()->start(QStringLiteral(QIANTAI_OFFLINE_WORKER),
                              {QStringLiteral("sell"), dirs.filePath(QStringLiteral("standby%1.db").arg(t)),
                               QStringLiteral("till-%1").arg(t)});
    }
    QStringList numbers;
    for (int t = 0; t < Tills; ++t) {
        QProcess& p = *workers[t];
        // A worker ends by itself once its lease is used up. It gets up to two minutes.
        ASSERT_TRUE(p.waitForFinished(120000));
        int sold = 0;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (line.startsWith("S ")) {
                numbers.append(QString::fromUtf8(line.mid(2)).trimmed());
                ++sold;
            }
        // Each till sells exactly its lease of 25.
        EXPECT_EQ(sold, LeaseSize) << t;
        // Its last word (the logs come before it) is the refusal.
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split(QLatin1Char('\n')).last(),
                  QStringLiteral("离线可用的销售单据号已用完，不能开新单。请等门店数据库恢复连接后再开单"))
            << t;
    }
    // 8 × 25 = 200 distinct numbers proves no number was given twice.
    const QSet<QString> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(int(distinct.size()), Tills * LeaseSize);
    for (int t = 0; t < Tills; ++t) {
        ForwardSummary summary;
        ASSERT_TRUE(
            ForwardOutbox(host_->store(), *standbys[t], QStringLiteral("till-%1").arg(t), &summary, &error))
            << error.toStdString();
        // Every sale is stored, with no conflict between tills.
        EXPECT_EQ(summary.stored, LeaseSize) << t;
        EXPECT_EQ(summary.conflicts, 0) << t;
    }
    EXPECT_EQ(
        value(host_->store(), QStringLiteral("SELECT COUNT(DISTINCT f_Djh) FROM tb202406_Xsmxzb")).toInt(),
        Tills * LeaseSize);
    // 200 units sold leave 1000000 - 200 = 999800.
    EXPECT_DOUBLE_EQ(
        value(host_->store(),
              QStringLiteral("SELECT f_Kcsl FROM tbGzkc WHERE f_Gzbm = '0101' AND f_Spbm = '100001'"))
            .toDouble(),
        StartStock - Tills * LeaseSize);
}

// Runs only on SQLite.
INSTANTIATE_TEST_SUITE_P(Backends, OfflineKillTest, ::testing::Values(Backend::Sqlite), BackendName);

// The same trials with whole tills over a PostgreSQL store whose server is
// stopped: each trial starts a till while the server runs, then either
// stops the server and kills the till at a random moment while it sells
// from its standby, or kills it at a random moment while it forwards what
// the earlier tills left as it starts.
class OfflineKillStoppedServerTest : public OfflineKillTest {
protected:
    // A private server per suite, so stopping it touches no other suite.
    static void SetUpTestSuite() { server_ = PgServer::startPrivate(); }
    static void TearDownTestSuite() { server_.reset(); }
    PgServer* server() override { return server_.get(); }
    // Restarts a server left stopped, so later tests in the suite find it running.
    void TearDown() override
    {
        if (stopped_) {
            EXPECT_TRUE(server_->startAgain());
        }
        stopped_ = false;
        OfflineKillTest::TearDown();
    }
    void setServerRunning(bool running)
    {
        // Does nothing when the server is already in the requested state. stopped_ tracks that
        // state.
        if (running == !stopped_)
            return;
        ASSERT_TRUE(running ? server_->startAgain() : server_->stop());
        stopped_ = !running;
    }
    // Counts the standby's sales not yet sent to the store.
    int waiting()
    {
        int n = 0;
        QString error;
        EXPECT_TRUE(UnsentSales(*standby_, &n, &error)) << error.toStdString();
        return n;
    }

    inline static std::unique_ptr<PgServer> server_;
    bool stopped_ = false;
};

TEST_P(OfflineKillStoppedServerTest, TillsKilledWhileSellingOrForwardingLoseAndDoubleNothing)
{
    QRandomGenerator random(Seed() + 2);
    QSet<QString> confirmed;
    int sellingKills = 0, forwardingKills = 0, killedMidForward = 0;
    // Trials alternate: even trials sell with the server stopped, odd trials forward what earlier
    // trials left.
    for (int trial = 0; trial < 2 * Trials(); ++trial) {
        // Every trial starts with the server running.
        setServerRunning(true);
        if (HasFatalFailure())
            return;
        QProcess worker;
        const bool forwarding = trial % 2 == 1;
        const int before = waiting();
        if (forwarding) {
            // The "till" worker forwards leftovers as it starts, so no "ready" is awaited before
            // the kill.
            worker.start(QStringLiteral(QIANTAI_OFFLINE_WORKER),
                         {QStringLiteral("till"), storeUrl_, standbyPath(), Till});
            ASSERT_TRUE(worker.waitForStarted(10000));
            kill(worker, int(random.bounded(20, 400)));
            ++forwardingKills;
            const int after = waiting();
            // Counts trials where some but not all sales were sent. For example, 12 waiting before
            // and 5 after counts; 0 after does not.
            killedMidForward += after > 0 && after < before ? 1 : 0;
            continue;
        }
        // The worker reports ready while the store is still up. The server is stopped only after
        // that.
        ASSERT_TRUE(startWorker(worker, {QStringLiteral("till"), storeUrl_, standbyPath(), Till}))
            << worker.readAllStandardError().toStdString();
        setServerRunning(false);
        if (HasFatalFailure())
            return;
        // "go" starts selling, now from the standby, since the store is down.
        worker.write("go\n");
        worker.waitForBytesWritten(10000);
        // Delay of 300 to 1199 ms.
        kill(worker, int(random.bounded(300, 1200)));
        ++sellingKills;
        for (const QByteArray& line : worker.readAllStandardOutput().split('\n'))
            if (line.startsWith("S "))
                confirmed.insert(QString::fromUtf8(line.mid(2)).trimmed());
    }
    // Forwarding in expectEachSaleOnce needs the server running again.
    setServerRunning(true);
    if (HasFatalFailure())
        return;
    // The test's own connection was cut with the server: it heals on use.
    for (int i = 0; i < 100; ++i) {
        QVariant v;
        bool found = false;
        QString error;
        if (host_->store().scalar(QStringLiteral("SELECT 1"), {}, &v, &found, &error))
            break;
        QThread::msleep(100);
    }
    // At least one selling trial must have confirmed a sale.
    EXPECT_FALSE(confirmed.isEmpty());
    const int sales = expectEachSaleOnce(confirmed);
    EXPECT_GE(sales, int(confirmed.size()));
    std::printf("stopped-server kill trials: %d while selling, %d while forwarding (outbox cut short %d), "
                "seed %u, sales confirmed %d, recorded %d\n",
                sellingKills, forwardingKills, killedMidForward, Seed() + 2, int(confirmed.size()), sales);
}

// Runs only on PostgreSQL, whose server can be stopped.
INSTANTIATE_TEST_SUITE_P(Backends, OfflineKillStoppedServerTest, ::testing::Values(Backend::Postgres),
                         BackendName);

} // namespace
} // namespace qiantai::host::test

// Every statement of a save failing, or the till being killed there: the
// sale is stored whole or not at all, stock, the customer account and the
// centre agree with what is stored, and a retry of the same document then
// stores it once (after a kill: once the till has started again).
// QIANTAI_FAULT_STRIDE=n kills at every n-th statement only (CTest: 5;
// scripts/recording-trials: 1). The connection cut under a statement on
// PostgreSQL, before it reaches the server or with its answer lost: the
// host settles the sale itself; QIANTAI_CUT_STRIDE=n cuts at every n-th
// statement (CTest: 9; scripts/recording-trials: 1).
#include "faultsales.h"
#include "recordingfixture.h"

#include "pgproxy.h"

#include <QProcess>

#include <cstdio>

namespace qiantai::host::test {
namespace {

// Used only in trial names and printed summaries.
const char* SaleName(FaultSale s)
{
    return s == FaultSale::Store ? "store sale" : "central delivery";
}

class FaultTest : public RecordingTest {
protected:
    // Takes the baselines that expectConsistent compares against, after the base setup and the
    // account update.
    void SetUp() override
    {
        RecordingTest::SetUp();
        // Nothing is set up when the base setup failed or skipped the test.
        if (HasFatalFailure() || IsSkipped())
            return;
        QString error;
        // Enough on the account for every trial's sale.
        ASSERT_TRUE(host_->store().exec(
            QStringLiteral("UPDATE tb202406_mdkhwlyhj SET f_Qcye = 10000000 WHERE f_Khbm = '000001'"), {},
            &error))
            << error.toStdString();
        for (const QString& p : products_) {
            stock_[p] = stock(p);
            centreStock_[p] =
                centreValue(
                    QStringLiteral(
                        "SELECT COALESCE(SUM(f_Kcsl), 0) FROM tbCkkc WHERE f_Ckbm = '01' AND f_Spbm = ?"),
                    {p})
                    .toDouble();
        }
        account_ = accountUsed();
    }
    void TearDown() override
    {
        Database::setStatementHook({});
        RecordingTest::TearDown();
    }

    // A failing query fails the test and returns an invalid QVariant, which reads as 0; the found
    // flag is not used.
    QVariant centreValue(const QString& sql, const QVariantList& binds = {})
    {
        QVariant v;
        bool found = false;
        QString error;
        EXPECT_TRUE(host_->centre()->scalar(sql, binds, &v, &found, &error)) << error.toStdString();
        return v;
    }
    double accountUsed()
    {
        return storeValue(QStringLiteral("SELECT f_Sxje FROM tb202406_mdkhwlyhj WHERE f_Khbm = '000001'"))
            .toDouble();
    }
    // Counts the document's headers in the store table for store sales or in the central delivery
    // table otherwise.
    int stored(FaultSale s, const QString& number)
    {
        return count(s == FaultSale::Store ? QStringLiteral("tb202406_Xsmxzb")
                                           : QStringLiteral("tb202406_Yxsmxzb"),
                     number);
    }
    double number(const QString& sql, const QVariantList& binds = {})
    {
        return storeValue(sql, binds).toDouble();
    }

    // What is stored, all documents together, against stock, the customer
    // account, the number log and the centre.
    void expectConsistent(const std::string& trial)
    {
        SCOPED_TRACE(trial);
        for (const QString& p : products_) {
            // Store stock falls by store sale lines plus central lines whose header f_Xsfs is not
            // 3; lines with f_Xsfs = 3 are instead matched against the centre's tbPsckmx.
            const double sold =
                number(
                    QStringLiteral("SELECT COALESCE(SUM(f_Xssl), 0) FROM tb202406_xsmxcb WHERE f_Spbm = ?"),
                    {p}) +
                number(QStringLiteral(
                           "SELECT COALESCE(SUM(c.f_Xssl), 0) FROM tb202406_Yxsmxcb c JOIN "
                           "tb202406_Yxsmxzb h ON h.f_Djh = c.f_Djh WHERE h.f_Xsfs <> 3 AND c.f_Spbm = ?"),
                       {p});
            EXPECT_DOUBLE_EQ(stock(p), stock_[p] - sold) << p.toStdString();
            const double ordered =
                centreValue(QStringLiteral("SELECT COALESCE(SUM(f_Sl), 0) FROM tbPsckmx WHERE f_Spbm = ?"),
                            {p})
                    .toDouble();
            const double delivered = number(
                QStringLiteral("SELECT COALESCE(SUM(c.f_Xssl), 0) FROM tb202406_Yxsmxcb c JOIN "
                               "tb202406_Yxsmxzb h ON h.f_Djh = c.f_Djh WHERE h.f_Xsfs = 3 AND c.f_Spbm = ?"),
                {p});
            EXPECT_DOUBLE_EQ(ordered, delivered) << p.toStdString();
            EXPECT_DOUBLE_EQ(
                centreValue(
                    QStringLiteral("SELECT COALESCE(SUM(f_Kcsl), 0) FROM tbCkkc WHERE f_Ckbm = '01' AND "
                                   "f_Spbm = ?"),
                    {p})
                    .toDouble(),
                centreStock_[p] - ordered)
                << p.toStdString();
        }
        // The account's f_Sxje must grow by exactly the f_Zffs = 7 payments stored for customer
        // 000001.
        EXPECT_DOUBLE_EQ(accountUsed(), account_ + number(QStringLiteral(
                                                       "SELECT COALESCE(SUM(f_Zfje), 0) FROM tb202406_Xszffs "
                                                       "WHERE f_Zffs = 7 AND f_Hykh = '000001'")));
        const int headers = number(QStringLiteral("SELECT COUNT(*) FROM tb202406_Xsmxzb")) +
                            number(QStringLiteral("SELECT COUNT(*) FROM tb202406_Yxsmxzb"));
        // One numbered log entry per stored header, so no number is logged for a sale that is
        // absent and none is missing for a stored one.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tbHostDjhLog WHERE f_Ny <> ''")), headers);
        // No card row may remain without its sale header.
        EXPECT_EQ(
            number(QStringLiteral("SELECT COUNT(*) FROM tb202406_Xykmx c WHERE NOT EXISTS (SELECT 1 FROM "
                                  "tb202406_Xsmxzb h WHERE h.f_Djh = c.f_Djh)")),
            0);
        EXPECT_EQ(centreValue(QStringLiteral("SELECT COUNT(*) FROM tbPsckd")).toInt(),
                  number(QStringLiteral("SELECT COUNT(*) FROM tb202406_Yxsmxzb WHERE f_Xsfs = 3")));
        if (GetParam() == Backend::Sqlite) {
            EXPECT_EQ(storeValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_EQ(centreValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
    }
    // The retry after a trial stores the document exactly once.
    void expectRetryStoresOnce(FaultSale s, const QString& number, const std::string& trial)
    {
        // Saves the same document number again; it must succeed and leave exactly one header.
        QVariantList again = FaultSaleArgs(s, number);
        EXPECT_TRUE(save(again, FaultSaleDispId(s)))
            << trial << ": " << again.last().toString().toStdString();
        EXPECT_EQ(stored(s, number), 1) << trial;
        expectConsistent(trial + " and its retry");
    }

    const QStringList products_{QStringLiteral("100001"), QStringLiteral("100003")};
    QHash<QString, double> stock_, centreStock_;
    double account_ = 0;
};

TEST_P(FaultTest, AFailingStatementLeavesTheSaleWholeOrAbsent)
{
    for (FaultSale s : {FaultSale::Store, FaultSale::Central}) {
        int trials = 0;
        // Trial k fails the k-th statement of a fresh save, going on until a save runs fewer than
        // k statements.
        for (int k = 1;; ++k) {
            const QString n = allocate(FaultSaleNumberKind(s));
            int seen = 0;
            // The hook fails only the k-th statement and never a ROLLBACK, so the rollback after
            // the failure runs; with k = 3, statements 1 and 2 pass and the third gets the error.
            Database::setStatementHook([&](Database&, const QString& sql, QString* error) {
                if (++seen != k || sql.startsWith(QLatin1String("ROLLBACK")))
                    return true;
                *error = QStringLiteral("注入的故障");
                return false;
            });
            QVariantList args = FaultSaleArgs(s, n);
            const bool ok = save(args, FaultSaleDispId(s));
            // Cleared before the checks and the retry, so they run without injected failures.
            Database::setStatementHook({});
            const std::string trial =
                std::string(SaleName(s)) + ", statement " + std::to_string(k) + " failing";
            // A reported success must mean the sale is stored, and a reported failure that it is
            // absent.
            EXPECT_EQ(ok, stored(s, n) == 1) << trial << ": " << args.last().toString().toStdString();
            expectConsistent(trial);
            expectRetryStoresOnce(s, n, trial);
            if (seen < k)
                break; // the save ran fewer statements: it was recorded untouched
            ++trials;
        }
        std::printf("[ trials   ] %s, %s: %d statements failed in turn\n",
                    BackendName({GetParam(), 0}).c_str(), SaleName(s), trials);
        // More than 10 trials show the sale's statements were actually reached one by one.
        EXPECT_GT(trials, 10);
    }
}

TEST_P(FaultTest, ATillKilledAtAStatementLeavesTheSaleWholeOrAbsent)
{
    // The stride defaults to 5; max(1, …) turns 0 or a negative value into 1.
    const int step = qEnvironmentVariableIsSet("QIANTAI_FAULT_STRIDE")
                         ? std::max(1, qEnvironmentVariableIntValue("QIANTAI_FAULT_STRIDE"))
                         : 5;
    for (FaultSale s : {FaultSale::Store, FaultSale::Central}) {
        int kills = 0;
        for (int k = 1;; k += step) {
            const QString n = allocate(FaultSaleNumberKind(s));
            // The worker saves document n against the same databases and is expected to crash at
            // statement k; the third argument is 0 for store sales and 1 for central.
            QProcess worker;
            worker.start(QStringLiteral(QIANTAI_FAULT_WORKER),
                         {storeUrl_, centreUrl_, QString::number(s == FaultSale::Store ? 0 : 1), n,
                          QString::number(k)});
            ASSERT_TRUE(worker.waitForFinished(60000));
            const std::string trial = std::string(SaleName(s)) + ", killed at statement " + std::to_string(k);
            const bool killed = worker.exitStatus() == QProcess::CrashExit;
            // A normal exit must have code 3 and ends the loop below, since k was beyond the
            // save's statements.
            if (!killed) {
                ASSERT_EQ(worker.exitCode(), 3)
                    << trial << ": " << worker.readAllStandardError().toStdString();
            }
            // The till starts again.
            QString error;
            // A new host is created on the same databases before the checks, standing for the till
            // that starts again.
            StoreHost* restarted = StoreHost::create(storeUrl_, centreUrl_, clock_, &error);
            ASSERT_NE(restarted, nullptr) << error.toStdString();
            restarted->release();
            // A kill may leave the sale stored or absent, but never twice.
            EXPECT_LE(stored(s, n), 1) << trial;
            expectConsistent(trial);
            expectRetryStoresOnce(s, n, trial);
            if (!killed)
                break;
            ++kills;
        }
        std::printf("[ trials   ] %s, %s: killed at %d statements (every %d.)\n",
                    BackendName({GetParam(), 0}).c_str(), SaleName(s), kills, step);
        // More than 3 kills are required, so the stride did not skip most of the save.
        EXPECT_GT(kills, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FaultTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

// The store and the centre reached through a proxy that cuts connections.
class ConnectionCutTest : public FaultTest {
protected:
    // Routes both databases through the proxy to the server's socket; the proxy is created on the
    // first call, and without a server or with an invalid proxy the URL is returned unchanged,
    // which the tests' ASSERTs then catch.
    QString location(const QString& url) override
    {
        PgServer* pg = server();
        if (!proxy_ && pg)
            proxy_ = std::make_unique<qiantai::test::PgProxy>(pg->socketPath().toStdString());
        if (!proxy_ || !proxy_->valid())
            return url;
        // The database name is the URL's path without its leading slash; for example, /t4321_1
        // gives t4321_1.
        return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2")
            .arg(proxy_->port())
            .arg(QUrl(url).path().mid(1));
    }
    void SetUp() override
    {
        FaultTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Every trial stores its sale: stock for all of them.
        QString error;
        // The cut tests expect every save to succeed, so stock is raised first.
        ASSERT_TRUE(
            host_->store().exec(QStringLiteral("UPDATE tbGzkc SET f_Kcsl = f_Kcsl + 100000"), {}, &error))
            << error.toStdString();
        ASSERT_TRUE(
            host_->centre()->exec(QStringLiteral("UPDATE tbCkkc SET f_Kcsl = f_Kcsl + 100000"), {}, &error))
            << error.toStdString();
        // The baselines FaultTest::SetUp took predate the raise, so they are taken again.
        for (const QString& p : products_) {
            stock_[p] = stock(p);
            centreStock_[p] =
                centreValue(
                    QStringLiteral("SELECT COALESCE(SUM(f_Kcsl), 0) FROM tbCkkc WHERE f_Ckbm = '01' AND "
                                   "f_Spbm = ?"),
                    {p})
                    .toDouble();
        }
    }
    void TearDown() override
    {
        // The proxy is destroyed only after the base teardown has run.
        Database::setReconnectTime(10000);
        FaultTest::TearDown();
        proxy_.reset();
    }

    std::unique_ptr<qiantai::test::PgProxy> proxy_;
};

TEST_P(ConnectionCutTest, ALostCommitAnswerRecordsTheSaleOnceWithItsNumber)
{
    ASSERT_TRUE(proxy_ && proxy_->valid());
    for (FaultSale s : {FaultSale::Store, FaultSale::Central}) {
        const QString n = allocate(FaultSaleNumberKind(s));
        proxy_->dropCommitAnswer();
        QVariantList args = FaultSaleArgs(s, n);
        const bool ok = save(args, FaultSaleDispId(s));
        // The proxy must confirm it dropped the commit answer; otherwise the trial did not test a
        // lost answer.
        ASSERT_TRUE(proxy_->cutDone());
        EXPECT_TRUE(ok) << SaleName(s) << ": " << args.last().toString().toStdString();
        EXPECT_EQ(stored(s, n), 1) << SaleName(s);
        expectConsistent(SaleName(s));
        // The retry is checked after consistency, so a second header would show up there.
        expectRetryStoresOnce(s, n, SaleName(s));
    }
}

TEST_P(ConnectionCutTest, AnUnknownOutcomeIsSaidSoAndEnterSettlesIt)
{
    ASSERT_TRUE(proxy_ && proxy_->valid());
    // Kept short while the server is unreachable, so the refused saves return quickly.
    Database::setReconnectTime(300);
    const QString n = allocate();
    proxy_->dropCommitAnswer(true); // and the server cannot be reached after it
    QVariantList args = FaultSaleArgs(FaultSale::Store, n);
    EXPECT_FALSE(save(args));
    const QString message = args.last().toString();
    // The message must name document n and the Enter action, so the cashier knows which sale is
    // unsettled.
    EXPECT_TRUE(message.contains(QStringLiteral("尚不能确定是否已保存")) && message.contains(n) &&
                message.contains(QStringLiteral("按回车")))
        << message.toStdString();
    // Enter while still unreachable asks again and says the same.
    QVariantList enter = FaultSaleArgs(FaultSale::Store, n);
    EXPECT_FALSE(save(enter));
    EXPECT_TRUE(enter.last().toString().contains(QStringLiteral("尚不能确定是否已保存")))
        << enter.last().toString().toStdString();
    // Connections are allowed again and the usual reconnect time is restored before the same
    // number is saved once more.
    proxy_->refuseConnections(false);
    Database::setReconnectTime(10000);
    QVariantList reachable = FaultSaleArgs(FaultSale::Store, n);
    EXPECT_TRUE(save(reachable)) << reachable.last().toString().toStdString();
    EXPECT_EQ(stored(FaultSale::Store, n), 1);
    expectConsistent("unknown outcome settled");
}

TEST_P(ConnectionCutTest, AConnectionCutAtAStatementRecordsTheSaleOnce)
{
    ASSERT_TRUE(proxy_ && proxy_->valid());
    const int step = qEnvironmentVariableIsSet("QIANTAI_CUT_STRIDE")
                         ? std::max(1, qEnvironmentVariableIntValue("QIANTAI_CUT_STRIDE"))
                         : 9;
    for (FaultSale s : {FaultSale::Store, FaultSale::Central}) {
        // false cuts before the statement reaches the server; true cuts after the server has it,
        // with its answer lost.
        for (bool delivered : {false, true}) {
            int trials = 0;
            for (int k = 1;; k += step) {
                const QString n = allocate(FaultSaleNumberKind(s));
                // Trial k cuts the connection at the k-th statement.
                proxy_->cutAtStatement(k, delivered);
                QVariantList args = FaultSaleArgs(s, n);
                const bool ok = save(args, FaultSaleDispId(s));
                const bool cut = proxy_->cutDone();
                // Clears the pending cut, so a cut the save never reached cannot hit the checks
                // and retry below.
                proxy_->cutAtStatement(0, false); // none left pending
                const std::string trial =
                    std::string(SaleName(s)) + ", cut at statement " + std::to_string(k) +
                    (delivered ? " after the server had it" : " before the server had it");
                // The server stays up: the host's own retry records it.
                EXPECT_TRUE(ok) << trial << ": " << args.last().toString().toStdString();
                EXPECT_EQ(ok, stored(s, n) == 1) << trial;
                expectConsistent(trial);
                expectRetryStoresOnce(s, n, trial);
                // No cut means the save had fewer than k statements, which ends this pass.
                if (!cut)
                    break; // the save ran fewer statements
                ++trials;
            }
            std::printf("[ trials   ] %s: connection cut at %d statements (every %d., %s)\n", SaleName(s),
                        trials, step, delivered ? "answer lost" : "statement lost");
            // More than one cut trial is required for each sale kind and cut kind.
            EXPECT_GT(trials, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ConnectionCutTest, ::testing::Values(Backend::Postgres), BackendName);

} // namespace
} // namespace qiantai::host::test

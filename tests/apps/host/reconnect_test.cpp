// The host over a PostgreSQL server that restarts, goes away for a while or
// never answers: the connection heals without restarting the till, the
// cashier reads why while it cannot, and nothing waits without a limit.
// QIANTAI_OUTAGE_SECONDS sets the outage's length (CTest: about two
// seconds; scripts/recording-trials: 30).
#include "recordingfixture.h"

#include "pgproxy.h"

#include <QElapsedTimer>
#include <QThread>

namespace qiantai::host::test {
namespace {

class ReconnectTest : public RecordingTest {
protected:
    // Each suite gets its own server, so stops and restarts here never reach the shared instance()
    // server that other tests use.
    static void SetUpTestSuite() { server_ = PgServer::startPrivate(); }
    static void TearDownTestSuite() { server_.reset(); }
    PgServer* server() override { return server_.get(); }
    // Tests here shorten the reconnect time; it is set back to 10000 so later tests do not inherit
    // the shorter value.
    void TearDown() override
    {
        Database::setReconnectTime(10000);
        RecordingTest::TearDown();
    }

    // A read as the module sends it, with the host's answer or refusal.
    bool read(QString* message)
    {
        // The host writes its answer or refusal text into args[1].
        QVariantList args{QStringLiteral("SELECT f_Bmbm FROM tbBmda"), QVariant()};
        const bool ok = call(dispid::OpenQuery, args).toBool();
        *message = args[1].toString();
        return ok;
    }
    // Requires both fixed fragments and no empty full-width bracket pair; the failure line names
    // which call gave the message.
    void expectUnreachable(const QString& message, const std::string& what)
    {
        EXPECT_TRUE(message.contains(QStringLiteral("连接不上门店数据库")) &&
                    message.contains(QStringLiteral("单据已保留")) &&
                    !message.contains(QStringLiteral("（）")))
            << what << ": " << message.toStdString();
    }

    inline static std::unique_ptr<PgServer> server_;
};

TEST_P(ReconnectTest, ARestartedServerIsReachedAgainBetweenSales)
{
    // Each restart mode is checked in turn, with fresh numbers each round.
    for (const char* mode : {"fast", "immediate"}) {
        SCOPED_TRACE(mode);
        const QString first = allocate();
        QVariantList sale = cashSale(first);
        ASSERT_TRUE(save(sale)) << sale.last().toString().toStdString();
        const QString second = allocate();
        ASSERT_TRUE(server_->restart(QString::fromLatin1(mode)));
        // The first statement after the restart is the sale's own.
        QVariantList next = cashSale(second);
        EXPECT_TRUE(save(next)) << next.last().toString().toStdString();
        EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), second), 1);
        // A second restart checks that the next read and the next number allocation reach the
        // server again.
        ASSERT_TRUE(server_->restart(QString::fromLatin1(mode)));
        QString message;
        EXPECT_TRUE(read(&message)) << message.toStdString();
        const QString third = allocate();
        EXPECT_FALSE(third.isEmpty());
    }
}

TEST_P(ReconnectTest, AnOutageIsExplainedAndTheSaleGoesThroughAfterIt)
{
    // Shortened so each refused call during the outage returns quickly.
    Database::setReconnectTime(500);
    const QString n = allocate();
    // When the variable is unset the outage length is 0, and the do-while still runs its checks
    // once.
    const int outage = qEnvironmentVariableIsSet("QIANTAI_OUTAGE_SECONDS")
                           ? qEnvironmentVariableIntValue("QIANTAI_OUTAGE_SECONDS")
                           : 0;
    ASSERT_TRUE(server_->stop());
    QElapsedTimer down;
    down.start();
    do {
        QString message;
        EXPECT_FALSE(read(&message));
        expectUnreachable(message, "a read");
        QVariantList sale = cashSale(n);
        EXPECT_FALSE(save(sale));
        expectUnreachable(sale.last().toString(), "the sale");
        // Sleeps only while time remains, so the loop ends without a final two-second wait.
        if (down.elapsed() < outage * 1000)
            QThread::sleep(2);
    } while (down.elapsed() < outage * 1000);
    ASSERT_TRUE(server_->startAgain());
    // The same number n, refused during the outage, must now be stored exactly once.
    QVariantList sale = cashSale(n);
    EXPECT_TRUE(save(sale)) << sale.last().toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("tb202406_Xsmxzb"), n), 1);
    const QString next = allocate();
    QVariantList another = cashSale(next);
    EXPECT_TRUE(save(another)) << another.last().toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ReconnectTest, ::testing::Values(Backend::Postgres), BackendName);

// Opening against a listener that never answers must return no database and an error that mentions
// a timeout, so the open does not wait without limit.
TEST(SilentServerTest, OpeningGivesUpWithItsReason)
{
    qiantai::test::SilentListener silent;
    ASSERT_TRUE(silent.valid());
    const FixedHostClock clock(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
    QString error;
    const auto db =
        Database::open(QStringLiteral("postgresql://postgres@127.0.0.1:%1/store").arg(silent.port()),
                       DatabaseKind::Store, &clock, &error);
    EXPECT_EQ(db, nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("timeout"), Qt::CaseInsensitive)) << error.toStdString();
}

} // namespace
} // namespace qiantai::host::test

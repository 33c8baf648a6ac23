// A host keeping a till's standby store over a private PostgreSQL store that
// a test may stop: the till then sells from its standby.
#pragma once

#include "recordingfixture.h"

#include "store/outbox.h"
#include "store/standbystore.h"

#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <vector>

namespace qiantai::host::test {

class OfflineTest : public RecordingTest {
protected:
    static void SetUpTestSuite() { server_ = PgServer::startPrivate(); }
    static void TearDownTestSuite() { server_.reset(); }
    PgServer* server() override { return server_.get(); }

    void SetUp() override
    {
        RecordingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(standbyDir_.isValid());
        first_ = host_;
        const QString path = standbyDir_.filePath(QStringLiteral("standby.db"));
        keepStandby(*host_, QStringLiteral("till-a"), path);
        if (HasFatalFailure())
            return;
        QString error;
        standby_ = OpenStandby(path, clock_.get(), &error);
        ASSERT_NE(standby_, nullptr) << error.toStdString();
        Database::setReconnectTime(300);
    }
    void TearDown() override
    {
        Database::setStatementHook({});
        Database::setReconnectTime(10000);
        standby_.reset();
        host_ = first_;
        for (StoreHost* till : otherTills_)
            till->release();
        otherTills_.clear();
        RecordingTest::TearDown();
        if (stopped_) {
            EXPECT_TRUE(server_->startAgain());
        }
        stopped_ = false;
    }

    void stopServer()
    {
        ASSERT_TRUE(server_->stop());
        stopped_ = true;
    }
    void startServer()
    {
        ASSERT_TRUE(server_->startAgain());
        stopped_ = false;
    }

    contract::GetOfflineState::Answer offlineState(const QString& document = {})
    {
        QVariantList args = contract::GetOfflineState::args({document});
        EXPECT_TRUE(call(dispid::GetOfflineState, args).toBool()) << args.last().toString().toStdString();
        return contract::GetOfflineState::answer(args);
    }
    // A value read from the standby through the test's own connection.
    QVariant standbyValue(const QString& sql, const QVariantList& binds = {})
    {
        QVariant v;
        bool found = false;
        QString error;
        EXPECT_TRUE(standby_->scalar(sql, binds, &v, &found, &error)) << error.toStdString();
        return v;
    }
    // Whether `number` lies in a block leased to this till.
    bool leased(const QString& number)
    {
        return standbyValue(
                   QStringLiteral("SELECT COUNT(*) FROM tbStandbyLease WHERE f_Lx = 'XS' AND f_Qsh <= ? "
                                  "AND f_Zzh >= ?"),
                   {number.toLongLong(), number.toLongLong()})
                   .toInt() == 1;
    }
    // Asks the host until it sells from the store again, at most a minute.
    bool waitUntilOnline()
    {
        for (int i = 0; i < 600; ++i) {
            if (!offlineState().offline)
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    // Registers a bank card transaction of `number` as the module does.
    QString registerBankCard(const QString& number, const QString& amountFen)
    {
        const QVariantList request{QStringLiteral("2"),    QStringLiteral("0101"), number,
                                   QStringLiteral("00"),   QStringLiteral("6222"), amountFen,
                                   QStringLiteral("1030"), QStringLiteral("0615")};
        QVariantList args{QVariant(request), QVariant()};
        EXPECT_TRUE(call(dispid::RecordCardConsumption, args).toBool()) << args[1].toString().toStdString();
        return args[1].toString();
    }
    QString allocateOrRefusal(bool* ok)
    {
        QVariantList args{QStringLiteral("0001"), QStringLiteral("王丽"), QStringLiteral("0101"), QVariant(),
                          QVariant()};
        *ok = call(dispid::AllocateDocumentNumber, args).toBool();
        return *ok ? args[3].toString() : args[4].toString();
    }

    // Starts `host`'s standby as till `till` in the file `path` and waits
    // for its first copy.
    static void keepStandby(StoreHost& host, const QString& till, const QString& path)
    {
        OfflineSettings offline;
        offline.enabled = true;
        offline.store = path;
        offline.till = till;
        offline.retrySeconds = 1;
        host.startStandby(offline);
        ASSERT_NE(host.standby(), nullptr);
        ASSERT_TRUE(host.standby()->waitForRefreshes(1, std::chrono::minutes(2)));
        ASSERT_TRUE(host.standby()->last().ok) << host.standby()->last().message.toStdString();
    }
    // Another till of the same store with a standby of its own. The
    // fixture's calls go to the till last chosen with useTill().
    StoreHost* openTill(const QString& till)
    {
        QString error;
        StoreHost* host = StoreHost::create(storeUrl_, centreUrl_, clock_, &error);
        EXPECT_NE(host, nullptr) << error.toStdString();
        if (!host)
            return nullptr;
        otherTills_.push_back(host);
        keepStandby(*host, till, standbyDir_.filePath(till + QStringLiteral(".db")));
        return host;
    }
    void useTill(StoreHost* till) { host_ = till; }
    StoreHost* firstTill() const { return first_; }

    inline static std::unique_ptr<PgServer> server_;
    QTemporaryDir standbyDir_;
    std::unique_ptr<Database> standby_;
    bool stopped_ = false;
    StoreHost* first_ = nullptr;
    std::vector<StoreHost*> otherTills_;
};

} // namespace qiantai::host::test

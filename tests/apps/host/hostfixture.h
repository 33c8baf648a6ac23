// A demo store host over temporary databases, on SQLite or on the private
// PostgreSQL server, with the clock fixed at 2024-06-15 10:30:00.
#pragma once

#include "pgserver.h"
#include "qstringprint.h"

#include "store/demodata.h"
#include "store/storehost.h"

#include "qiantai/datapacket.h"
#include "qiantai/dispids.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qiantai::host::test {

// Chooses whether a parameterised host test runs on SQLite files or on databases of the PostgreSQL
// server.
enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    // Supplies the parameter part of each test's name, for example ".../Sqlite" or ".../Postgres".
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class HostTest : public ::testing::TestWithParam<Backend> {
protected:
    // The order matters: clock, then databases, then a migrating open, then demo data. A derived
    // fixture that clears withDemo_ in its constructor skips the demo data.
    void SetUp() override
    {
        clock_ = std::make_shared<FixedHostClock>(QDateTime(QDate(2024, 6, 15), QTime(10, 30, 0)));
        if (GetParam() == Backend::Postgres) {
            PgServer* pg = server();
            if (!pg)
                GTEST_SKIP() << "no PostgreSQL server binaries";
            // The store and the centre get two separate databases. location() lets a derived
            // fixture change how the host reaches them.
            storeUrl_ = location(pg->createDatabase());
            centreUrl_ = location(pg->createDatabase());
        } else {
            // The SQLite files are placed in dir_, which is removed together with the fixture.
            ASSERT_TRUE(dir_.isValid());
            storeUrl_ = dir_.filePath(QStringLiteral("store.db"));
            centreUrl_ = dir_.filePath(QStringLiteral("centre.db"));
        }
        QString error;
        host_ = StoreHost::create(storeUrl_, centreUrl_, clock_, &error, OpenMode::Migrate);
        ASSERT_NE(host_, nullptr) << error.toStdString();
        if (withDemo_) {
            DemoOptions options;
            options.generatedProducts = 20;
            options.hashCost = HashCost::Minimal;
            ASSERT_TRUE(CreateDemoStore(host_->context(), options, &error)) << error.toStdString();
        }
    }
    void TearDown() override
    {
        // host_ stays null when SetUp skipped or failed before the open succeeded.
        if (host_)
            host_->release();
    }

    // The PostgreSQL server, and how the host reaches a database on it.
    virtual PgServer* server() { return PgServer::instance(); }
    virtual QString location(const QString& url) { return url; }

    QVariant call(int dispId, QVariantList& args) { return host_->invoke(dispId, args); }

    // Runs a statement exactly as the module sends it; fails the test when
    // the host refuses.
    DataPacket query(const QString& sql)
    {
        // On success args[1] receives the result packet; on refusal it holds the host's message.
        QVariantList args{sql, QVariant()};
        const bool ok = call(dispid::OpenQuery, args).toBool();
        EXPECT_TRUE(ok) << sql.toStdString() << " -> " << args[1].toString().toStdString();
        return packetFromVariant(args[1]);
    }
    bool execute(const QString& sql, QString* message = nullptr)
    {
        // ExecuteSql writes its message back into args[0].
        QVariantList args{sql};
        const bool ok = call(dispid::ExecuteSql, args).toBool();
        if (message)
            *message = args[0].toString();
        return ok;
    }
    // A value read natively from the store.
    QVariant storeValue(const QString& sql, const QVariantList& binds = {})
    {
        QVariant v;
        bool found = false;
        QString error;
        EXPECT_TRUE(host_->store().scalar(sql, binds, &v, &found, &error)) << error.toStdString();
        return v;
    }
    // Returns the number written to args[3]. dispId also allows the delivery (pre-sale)
    // allocation.
    QString allocate(int dispId = dispid::AllocateDocumentNumber,
                     const QString& group = QStringLiteral("0101"))
    {
        QVariantList args{QStringLiteral("0001"), QStringLiteral("王丽"), group, QVariant(), QVariant()};
        EXPECT_TRUE(call(dispId, args).toBool()) << args[4].toString().toStdString();
        return args[3].toString();
    }

    bool withDemo_ = true;
    QTemporaryDir dir_;
    QString storeUrl_, centreUrl_;
    std::shared_ptr<FixedHostClock> clock_;
    StoreHost* host_ = nullptr;
};

} // namespace qiantai::host::test

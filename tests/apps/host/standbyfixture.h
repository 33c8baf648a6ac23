// A host over a fresh store and a till's standby store beside it.
#pragma once

#include "hostfixture.h"

#include "store/standbystore.h"

#include <QTemporaryDir>

namespace qiantai::host::test {

class StandbyHostTest : public HostTest {
protected:
    // `standbyName`: the standby's path inside the test's own folder.
    explicit StandbyHostTest(const QString& standbyName = QStringLiteral("standby.db"))
        : standbyName_(standbyName)
    {
    }
    void SetUp() override
    {
        HostTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(standbyDir_.isValid());
        QString error;
        standby_ = OpenStandby(standbyPath(), clock_.get(), &error);
        ASSERT_NE(standby_, nullptr) << error.toStdString();
    }
    void TearDown() override
    {
        standby_.reset();
        HostTest::TearDown(); // stops a refresher of the host first
    }
    QString standbyPath() const { return standbyDir_.filePath(standbyName_); }

    const QString standbyName_;
    QTemporaryDir standbyDir_;
    std::unique_ptr<Database> standby_;
};

} // namespace qiantai::host::test

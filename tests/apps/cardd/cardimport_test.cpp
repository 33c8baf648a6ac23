// qiantai-cardd import: cards and certificates from CSV files (UTF-8 or
// GBK), all rows or none, a bad row named by line and column.
#include "cardprocess.h"
#include "cardserverkit.h"

#include "base/gbk.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qiantai::cardd;

namespace {

class CardImportCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cards_.ok) << cards_.error.toStdString(); }
    // Runs the import of `bytes` as `kind`; its exit status, what it said.
    int import(const char* kind, const QByteArray& bytes, QString* said)
    {
        // Rewritten on each call; Truncate drops the previous import's file.
        const QString file = cards_.dir.filePath(QStringLiteral("cards.csv"));
        QFile f(file);
        // -1 reports a failed write or a run that did not finish within sixty seconds, apart from
        // the program's own exit codes.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return -1;
        f.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qiantai::test::CardServerProgram(),
                {QStringLiteral("import"), QStringLiteral("--db"), cards_.location.database,
                 QStringLiteral("--fast-hashes"), QString::fromLatin1(kind), file});
        if (!p.waitForFinished(60000))
            return -1;
        *said = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }
    qint64 count(const char* table)
    {
        // A connection of its own, closed and released before removeDatabase; -1 means that the
        // open or the query failed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(cards_.location.database);
        qint64 n = -1;
        {
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) &&
                q.next())
                n = q.value(0).toLongLong();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
        return n;
    }

    qiantai::test::DemoCardStore cards_{false};
};

} // namespace

TEST_F(CardImportCommand, MembersAndCertificatesAreLoadedInUtf8OrGbk)
{
    QString said;
    // A quoted field may hold a comma, so the first card's password is "pass,1"; the points column
    // is present here but left out of the GBK file below.
    const QByteArray members = "card_no,member_account,password,balance,points\n"
                               "6600000001,A0001,\"pass,1\",100.50,20\n"
                               "6600000002,A0002,密码2,0,0\n";
    ASSERT_EQ(import("members", members, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("2 members loaded"))) << said.toStdString();
    CardStore& store = *cards_.store;
    const MemberAnswer first = store.queryMember(QStringLiteral("6600000001"), "pass,1");
    ASSERT_EQ(first.outcome, Outcome::Done) << first.message.toStdString();
    // A balance of 100.50 in the file is stored as 10050 fen.
    EXPECT_EQ(first.card.balanceFen, 10050);
    EXPECT_EQ(first.card.points, 20);
    EXPECT_EQ(store.queryMember(QStringLiteral("6600000002"), "密码2").outcome, Outcome::Done);

    const QByteArray gbk = qiantai::ToGbk(QStringLiteral("card_no,member_account,password,balance\n"
                                                         "6600000003,A0003,卡密三,5\n"));
    ASSERT_EQ(import("members", gbk, &said), 0) << said.toStdString();
    EXPECT_EQ(store.queryMember(QStringLiteral("6600000003"), "卡密三").outcome, Outcome::Done);

    ASSERT_EQ(import("certificates", "certificate_no,face_value,deduction\n7800000001,50,10\n", &said), 0)
        << said.toStdString();
    const CertificateAnswer c = store.queryCertificate(QStringLiteral("7800000001"));
    ASSERT_EQ(c.outcome, Outcome::Done);
    // Face value 50 and deduction 10 become 5000 and 1000 fen.
    EXPECT_EQ(c.certificate.faceValueFen, 5000);
    EXPECT_EQ(c.certificate.deductionFen, 1000);
}

TEST_F(CardImportCommand, ABadRowStopsTheLoadWithItsLineAndColumn)
{
    QString said;
    // A card already in the store, so that a row repeating it is refused.
    ASSERT_EQ(import("members", "card_no,member_account,password,balance\n6600000009,A9,x,1\n", &said), 0);
    const struct {
        const char* kind;
        QByteArray csv;
        const char* reason;
    } cases[] = {
        {"members", "card_no,member_account,password,balance\n6600000001,A1,x,1\n6600000002,A2,x,abc\n",
         "line 3, column balance"},
        {"members", "card_no,member_account,password,balance\n6600000001,A1,x,1\n\n6600000001,A1,y,2\n",
         "line 4, column card_no"},
        {"members", "card_no,member_account,password,balance\n6600000001,A1,x,1\n6600000009,A9,x,1\n",
         "line 3: 6600000009 is already"},
        {"members", "card_no,member_account,password\n6600000001,A1,x\n", "no column balance"},
        {"members", "card_no,member_account,password,balance\n66000000\n01,A1,x,1\n", "line 2: 1 fields"},
        {"certificates", "certificate_no,face_value\n7800000001,0\n", "line 2, column face_value"},
        {"certificates", "certificate_no,face_value,state\n7800000001,5,new\n", "line 2, column state"},
        {"certificates", "certificate_no,face_value\n78000 00001,5\n", "line 2, column certificate_no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(import(c.kind, c.csv, &said), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.reason))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("nothing loaded"))) << said.toStdString();
    }
    // Only the card loaded first remains, and no certificate from any failed import was kept.
    EXPECT_EQ(count("member_card"), 1);
    EXPECT_EQ(count("welfare_certificate"), 0);
}

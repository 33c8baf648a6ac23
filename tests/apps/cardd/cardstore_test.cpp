#include "cardclock.h"
#include "cardstore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace qiantai::cardd;
using qiantai::Result;

namespace {

const QString Till = QStringLiteral("till-01");

class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        location_.database = dir_.filePath(QStringLiteral("cards.sqlite"));
        store_ = std::make_unique<CardStore>(location_);
        const Result<> ready = store_->initialise();
        ASSERT_TRUE(ready) << ready.error().toStdString();
        const Result<> demo = store_->putDemoData(HashCost::Minimum);
        ASSERT_TRUE(demo) << demo.error().toStdString();
        store_->setPasswordCost(HashCost::Minimum);
    }

    // Each charge has a payment id of its own unless one is given.
    static Charge Member(const QString& document, qint64 fen, const QString& paymentId = QString())
    {
        static std::atomic<int> next{0};
        Charge c;
        c.documentNo = document;
        c.unitCode = QStringLiteral("0101");
        c.cardNo = QStringLiteral("8800000001");
        c.memberAccount = QStringLiteral("M00000001");
        c.amountFen = fen;
        c.cashierCode = QStringLiteral("0012");
        c.cashierName = QStringLiteral("cashier");
        c.paymentId = paymentId.isEmpty() ? QStringLiteral("auto-%1").arg(++next) : paymentId;
        c.till = Till;
        return c;
    }
    static Charge MemberOf(const QString& cardNo, const QString& account, qint64 fen)
    {
        Charge c = Member(QStringLiteral("D1"), fen);
        c.cardNo = cardNo;
        c.memberAccount = account;
        return c;
    }
    static Charge Certificate(const QString& document, const QString& number,
                              const QString& paymentId = QString())
    {
        Charge c = Member(document, 0, paymentId);
        c.cardNo = number;
        c.memberAccount.clear();
        return c;
    }
    qint64 balance()
    {
        const Result<MemberCard> card = store_->readMember(QStringLiteral("8800000001"));
        EXPECT_TRUE(card) << card.error().toStdString();
        return card ? card.value().balanceFen : -1;
    }
    qint64 journal(const QString& cardNo)
    {
        const Result<qint64> count = store_->journalCount(cardNo);
        EXPECT_TRUE(count) << count.error().toStdString();
        return count ? count.value() : -1;
    }

    QTemporaryDir dir_;
    StoreLocation location_;
    std::unique_ptr<CardStore> store_;
};

} // namespace

TEST_F(Store, DemoCardsAndPasswordsAreHashed)
{
    MemberAnswer a = store_->queryMember(QStringLiteral("8800000001"), "123456");
    ASSERT_EQ(a.outcome, Outcome::Done) << a.message.toStdString();
    EXPECT_EQ(a.card.balanceFen, 50000);
    EXPECT_EQ(a.card.points, 1200);
    EXPECT_EQ(store_->queryMember(QStringLiteral("8800000001"), "123456 ").outcome, Outcome::Refused);
    EXPECT_EQ(store_->queryMember(QStringLiteral("8800000009"), "123456").outcome, Outcome::Refused);
    a = store_->queryMember(QStringLiteral("8800000003"), "111111");
    EXPECT_EQ(a.outcome, Outcome::Refused);
    EXPECT_EQ(a.message, QString::fromUtf8("会员卡已冻结"));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(location_.database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT password_hash FROM member_card")));
        int rows = 0;
        while (q.next()) {
            ++rows;
            EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("$argon2id$")));
            EXPECT_FALSE(q.value(0).toString().contains(QStringLiteral("123456")));
        }
        EXPECT_GT(rows, 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
}

TEST_F(Store, MemberChargeRefusalsChangeNothing)
{
    const struct {
        const char* name;
        Charge charge;
        QString refusal;
    } cases[] = {
        {"over the balance", Member(QStringLiteral("D1"), 50001),
         QString::fromUtf8("会员卡余额不足,余额500.00元")},
        {"zero", Member(QStringLiteral("D1"), 0), QString::fromUtf8("支付金额无效")},
        {"wrong account", MemberOf(QStringLiteral("8800000001"), QStringLiteral("M2"), 100),
         QString::fromUtf8("会员帐号与卡号不符")},
        {"unknown card", MemberOf(QStringLiteral("8800000099"), QStringLiteral("M1"), 100),
         QString::fromUtf8("会员卡不存在")},
        {"frozen card", MemberOf(QStringLiteral("8800000003"), QStringLiteral("M00000003"), 100),
         QString::fromUtf8("会员卡已冻结")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChargeAnswer a = store_->chargeMember(c.charge);
        EXPECT_EQ(a.outcome, Outcome::Refused);
        EXPECT_EQ(a.message, c.refusal);
    }
    EXPECT_EQ(balance(), 50000);
    EXPECT_EQ(journal(QStringLiteral("8800000001")), 0);
}

TEST_F(Store, APaymentIdIsChargedOnceAndEqualPaymentsAreCharges)
{
    const ChargeAnswer first =
        store_->chargeMember(Member(QStringLiteral("D1"), 12000, QStringLiteral("p1")));
    ASSERT_EQ(first.outcome, Outcome::Done) << first.message.toStdString();
    const ChargeAnswer again =
        store_->chargeMember(Member(QStringLiteral("D1"), 12000, QStringLiteral("p1")));
    ASSERT_EQ(again.outcome, Outcome::Done);
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(again.journalId, first.journalId);
    // The same document, card and amount under another id is another payment.
    const ChargeAnswer second =
        store_->chargeMember(Member(QStringLiteral("D1"), 12000, QStringLiteral("p2")));
    EXPECT_EQ(second.outcome, Outcome::Done);
    EXPECT_FALSE(second.replayed);
    // An id names one payment: another amount or document under it is refused.
    EXPECT_EQ(store_->chargeMember(Member(QStringLiteral("D1"), 1000, QStringLiteral("p1"))).outcome,
              Outcome::Refused);
    EXPECT_EQ(store_->chargeMember(Member(QStringLiteral("D2"), 12000, QStringLiteral("p1"))).outcome,
              Outcome::Refused);
    // Ids are compared whole: nothing joined into a key can collide.
    EXPECT_EQ(store_->chargeMember(Member(QStringLiteral("D1|0101"), 100, QStringLiteral("p1|"))).outcome,
              Outcome::Done);
    EXPECT_EQ(store_->chargeMember(Member(QStringLiteral("D1"), 100, QString())).outcome, Outcome::Done);
    Charge without = Member(QStringLiteral("D1"), 100);
    without.paymentId.clear();
    EXPECT_EQ(store_->chargeMember(without).message, QString::fromUtf8("缺少支付编号"));
    EXPECT_EQ(balance(), 50000 - 12000 - 12000 - 100 - 100);
    EXPECT_EQ(journal(QStringLiteral("8800000001")), 4);
}

TEST_F(Store, StatusClosesAnUnknownIdAndReversalGivesBackOnce)
{
    ASSERT_EQ(store_->chargeMember(Member(QStringLiteral("D1"), 5000, QStringLiteral("m1"))).outcome,
              Outcome::Done);
    ASSERT_EQ(store_
                  ->chargeCertificate(
                      Certificate(QStringLiteral("D1"), QStringLiteral("7700000001"), QStringLiteral("c1")))
                  .outcome,
              Outcome::Done);
    StatusAnswer s = store_->paymentStatus(QStringLiteral("m1"), Till);
    EXPECT_EQ(s.state, PaymentState::Done);
    EXPECT_EQ(s.amountFen, 5000);
    // Looking without closing leaves an unknown id open.
    EXPECT_FALSE(store_->paymentStatus(QStringLiteral("late"), Till, false).known);
    s = store_->paymentStatus(QStringLiteral("late"), Till);
    EXPECT_EQ(s.outcome, Outcome::Done);
    EXPECT_EQ(s.state, PaymentState::None);
    EXPECT_EQ(store_->chargeMember(Member(QStringLiteral("D1"), 5000, QStringLiteral("late"))).outcome,
              Outcome::Refused);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(store_->reverseCharge(QStringLiteral("m1"), Till).outcome, Outcome::Done);
        EXPECT_EQ(store_->reverseCharge(QStringLiteral("c1"), Till).outcome, Outcome::Done);
    }
    EXPECT_EQ(balance(), 50000);
    EXPECT_EQ(store_->paymentStatus(QStringLiteral("m1"), Till).state, PaymentState::Reversed);
    EXPECT_EQ(store_->queryCertificate(QStringLiteral("7700000001")).outcome, Outcome::Done);
    // A reversed payment id charges no more.
    EXPECT_EQ(store_->chargeMember(Member(QStringLiteral("D1"), 5000, QStringLiteral("m1"))).outcome,
              Outcome::Refused);
    EXPECT_EQ(store_->reverseCharge(QStringLiteral("late"), QString()).outcome, Outcome::Refused);
    EXPECT_EQ(store_->reverseCharge(QStringLiteral("never"), QString()).outcome, Outcome::Refused);
    EXPECT_EQ(balance(), 50000);
}

TEST_F(Store, RacingChargesCannotOverdraw)
{
    // 500.00 on the card; each round, several threads each try to take 300.00
    // for their own document: exactly one wins.
    for (int round = 0; round < 5; ++round) {
        MemberCard card{QStringLiteral("8800000001"), QStringLiteral("M00000001"), 50000, 0,
                        QStringLiteral("active")};
        const Result<> put = store_->putMemberCard(card, "123456", HashCost::Minimum);
        ASSERT_TRUE(put) << put.error().toStdString();
        std::atomic<int> done{0}, refused{0}, failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                const ChargeAnswer a =
                    store_->chargeMember(Member(QStringLiteral("R%1-%2").arg(round).arg(t), 30000));
                (a.outcome == Outcome::Done ? done : a.outcome == Outcome::Refused ? refused : failed)++;
            });
        }
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(done, 1);
        EXPECT_EQ(refused, 3);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(balance(), 20000);
    }
    EXPECT_EQ(journal(QStringLiteral("8800000001")), 5);
}

TEST_F(Store, ACertificateIsUsedOnce)
{
    CertificateAnswer q = store_->queryCertificate(QStringLiteral("7700000003"));
    ASSERT_EQ(q.outcome, Outcome::Done);
    EXPECT_EQ(q.certificate.faceValueFen, 10000);
    EXPECT_EQ(q.certificate.deductionFen, 2000);

    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            if (store_
                    ->chargeCertificate(
                        Certificate(QStringLiteral("W%1").arg(t), QStringLiteral("7700000003")))
                    .outcome == Outcome::Done)
                ++done;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(journal(QStringLiteral("7700000003")), 1);
    EXPECT_EQ(store_->queryCertificate(QStringLiteral("7700000003")).message,
              QString::fromUtf8("福利证已使用"));

    // A resend of the winning payment is told it is done, without a second
    // row; another payment of the same certificate is refused.
    ASSERT_EQ(store_
                  ->chargeCertificate(
                      Certificate(QStringLiteral("W9"), QStringLiteral("7700000001"), QStringLiteral("w9")))
                  .outcome,
              Outcome::Done);
    const ChargeAnswer again = store_->chargeCertificate(
        Certificate(QStringLiteral("W9"), QStringLiteral("7700000001"), QStringLiteral("w9")));
    EXPECT_EQ(again.outcome, Outcome::Done);
    EXPECT_TRUE(again.replayed);
    EXPECT_EQ(
        store_->chargeCertificate(Certificate(QStringLiteral("W9"), QStringLiteral("7700000001"))).message,
        QString::fromUtf8("福利证已使用"));
    EXPECT_EQ(journal(QStringLiteral("7700000001")), 1);

    EXPECT_EQ(
        store_->chargeCertificate(Certificate(QStringLiteral("W9"), QStringLiteral("7700000004"))).message,
        QString::fromUtf8("福利证已作废"));
    EXPECT_EQ(
        store_->chargeCertificate(Certificate(QStringLiteral("W9"), QStringLiteral("7799999999"))).message,
        QString::fromUtf8("福利证不存在"));
}

TEST(ParseStoreLocation, FileOrPostgresUrl)
{
    const Result<StoreLocation> file = ParseStoreLocation(QStringLiteral("cards.sqlite"));
    ASSERT_TRUE(file) << file.error().toStdString();
    EXPECT_EQ(file.value().driver, QStringLiteral("QSQLITE"));
    EXPECT_EQ(file.value().database, QStringLiteral("cards.sqlite"));
    const Result<StoreLocation> url =
        ParseStoreLocation(QStringLiteral("postgresql://card:secret@db.local:5433/cards"));
    ASSERT_TRUE(url) << url.error().toStdString();
    const StoreLocation& l = url.value();
    EXPECT_EQ(l.driver, QStringLiteral("QPSQL"));
    EXPECT_EQ(l.database, QStringLiteral("cards"));
    EXPECT_EQ(l.host, QStringLiteral("db.local"));
    EXPECT_EQ(l.port, 5433);
    EXPECT_EQ(l.user, QStringLiteral("card"));
    EXPECT_EQ(l.password, QStringLiteral("secret"));
    // The query names what the URL leaves out, as the host reads it.
    const Result<StoreLocation> query =
        ParseStoreLocation(QStringLiteral("postgresql:///cards?host=%2Frun%2Fpg&port=5434&user=till"));
    ASSERT_TRUE(query) << query.error().toStdString();
    EXPECT_EQ(query.value().host, QStringLiteral("/run/pg"));
    EXPECT_EQ(query.value().port, 5434);
    EXPECT_EQ(query.value().user, QStringLiteral("till"));
    EXPECT_EQ(query.value().database, QStringLiteral("cards"));
    const Result<StoreLocation> noDatabase = ParseStoreLocation(QStringLiteral("postgresql://db.local/"));
    ASSERT_FALSE(noDatabase);
    EXPECT_TRUE(noDatabase.error().contains(QStringLiteral("without a database")))
        << noDatabase.error().toStdString();
    const Result<StoreLocation> empty = ParseStoreLocation(QString());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), QStringLiteral("no database given"));
}

// The store's clock, set by the test while it lives.
class SetClock {
public:
    explicit SetClock(const QDateTime& at) : clock_(at) { SetCardClock(&clock_); }
    ~SetClock() { SetCardClock(nullptr); }
    void advance(qint64 seconds) { clock_.set(clock_.now().addSecs(seconds)); }

private:
    qiantai::host::FixedHostClock clock_;
};

TEST_F(Store, ALockedCardUnlocksAfterItsTimeAndClosedIdsGoAfterAnHour)
{
    SetClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    const QString card = QStringLiteral("8800000001");
    const LockPolicy policy{3, 15};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store_->queryMember(card, "wrong", policy).message, CardOrPasswordRefusal());
    const struct {
        qint64 advance; // seconds, before the right password
        Outcome outcome;
    } steps[] = {{0, Outcome::Refused}, {14 * 60, Outcome::Refused}, {61, Outcome::Done}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.advance);
        clock.advance(s.advance);
        EXPECT_EQ(store_->queryMember(card, "123456", policy).outcome, s.outcome);
    }

    ASSERT_EQ(store_->paymentStatus(QStringLiteral("first"), Till).outcome, Outcome::Done);
    clock.advance(3601);
    ASSERT_EQ(store_->paymentStatus(QStringLiteral("second"), Till).outcome, Outcome::Done);
    // The first closed id is gone, the second kept.
    EXPECT_FALSE(store_->paymentStatus(QStringLiteral("first"), Till, false).known);
    EXPECT_TRUE(store_->paymentStatus(QStringLiteral("second"), Till, false).known);
}

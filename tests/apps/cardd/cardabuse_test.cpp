// What a till (or anything that reaches the port) may try against the built
// card server: a flood of status questions, many wrong passwords at once,
// a line break in a document number. And the program's start: key files
// others can read, a port that is taken.
#include "cardprogramkit.h"

#include <QTcpServer>

#include <atomic>
#include <thread>
#include <vector>

using nlohmann::json;
using qiantai::test::TillA;

namespace {

class CardAbuse : public qiantai::test::CardProgramTest {};

const QString LockedText = QString::fromUtf8("会员卡密码错误次数过多,已锁定,请稍后再试");
const QString WrongText = QString::fromUtf8("会员卡号或密码错误");

} // namespace

// Sixty questions of ids the server never saw; each answered one reports state "none", and each
// other one must be a refusal for the count below to hold.
TEST_F(CardAbuse, StatusQuestionsOfUnknownIdsAreRateLimitedAndWriteLittle)
{
    start();
    int answered = 0, refused = 0;
    for (int i = 0; i < 60; ++i) {
        const json r = call(TillA, "PaymentStatus", json::array({"unknown-" + std::to_string(i)}));
        if (r["result"]["ok"] == true && r["result"]["state"] == "none")
            ++answered;
        else if (r["result"]["ok"] == false)
            ++refused;
    }
    EXPECT_EQ(answered, 30); // the till's queries per minute
    EXPECT_EQ(refused, 30);
    // The journal gains one row per answered question and none per refused one, so sixty questions
    // leave thirty rows.
    EXPECT_EQ(cards_.journal(QStringLiteral("COUNT(*)")), (QList<QStringList>{{"30"}}));
}

// Guesses that overlap must not all be checked: the count of checked guesses stays at five or
// fewer even while earlier checks are still running.
TEST_F(CardAbuse, TwentyWrongPasswordsAtOnceCheckAtMostFiveAndTheRightOneAfterIsRefused)
{
    // A card with the cost of real cards' hashes, so that checks overlap.
    ASSERT_TRUE(cards_.store->putMemberCard(
        {QStringLiteral("8800000001"), QStringLiteral("M00000001"), 50000, 0, QStringLiteral("active")},
        "123456", qiantai::cardd::HashCost::Interactive));
    // A per-minute limit of zero here lets all twenty guesses through to the password check, which
    // the total of twenty asserted below requires.
    start({QStringLiteral("--queries-per-minute"), QStringLiteral("0")});
    std::atomic<int> checked{0}, locked{0}, busy{0};
    std::vector<std::thread> guesses;
    for (int i = 0; i < 20; ++i)
        guesses.emplace_back([&, i] {
            // i % 10 yields ten different six-digit passwords, "000000" to "000009", each sent
            // twice and none of them the card's "123456".
            const json r = call(TillA, "QueryCard", MemberQuery("00000" + std::to_string(i % 10)));
            // A guess the server could not take in time (a slow machine:
            // an error answer, or a connection closed while every worker
            // was checking) is not checked, and charges nothing.
            if (!r.contains("result")) {
                ++busy;
                return;
            }
            // A missing "refusal" becomes an empty text, which matches neither refusal and so adds
            // to no counter.
            const QString refusal = QString::fromStdString(r["result"].value("refusal", std::string()));
            if (refusal == WrongText)
                ++checked;
            else if (refusal == LockedText)
                ++locked;
        });
    for (std::thread& t : guesses)
        t.join();
    // Printed so the split shows in the test output even when it passes.
    std::printf("20 wrong passwords at once: %d checked, %d refused as locked, %d not taken in time\n",
                checked.load(), locked.load(), busy.load());
    EXPECT_LE(checked, 5);
    // At least five guesses were either checked or met the lock, so the lock engaged within the
    // twenty.
    EXPECT_GE(checked + locked, 5);
    EXPECT_EQ(checked + locked + busy, 20);
    // The default member query carries the right password, yet it is refused and gets no token
    // because the card is now locked.
    const json right = call(TillA, "QueryCard", MemberQuery());
    ASSERT_TRUE(right.contains("result")) << right.dump();
    EXPECT_EQ(right["result"]["ok"], false) << right.dump();
    EXPECT_FALSE(right["result"].contains("token")) << right.dump();
}

TEST_F(CardAbuse, ADocumentNumberCannotWriteALogLine)
{
    // Set only around start() so the server process inherits info logging and later starts in the
    // same test process do not.
    qputenv("QT_LOGGING_RULES", "qiantai.*.info=true");
    start();
    qunsetenv("QT_LOGGING_RULES");
    // The document number carries a line break followed by text shaped like a log line.
    const std::string forged = "D1\n2026-01-01 00:00:00.000 qiantai.cardd: PayByCard forged";
    const struct {
        std::string document;
        bool ok;
    } cases[] = {
        {forged, false}, {"D1\r", false},           {std::string(21, '1'), false},
        {"D 1", false},  {"202406-00000001", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        // Each payment gets a fresh token and a distinct paymentId, "d1" to "d5", so only the
        // document number differs between cases.
        const std::string t = token(TillA, MemberQuery());
        const json r = call(TillA, "PayByCard", MemberPayment(c.document, 1),
                            {{"paymentId", "d" + std::to_string(++n)}, {"token", t}});
        EXPECT_EQ(r["result"]["ok"], c.ok) << r.dump();
    }
    // Only the accepted document reaches the journal; the four refused ones write nothing.
    EXPECT_EQ(cards_.journal(QStringLiteral("document_no")), (QList<QStringList>{{"202406-00000001"}}));
    const QString log = server_->stop();
    // The forged text appears in the log only with its line break written as the two characters
    // backslash and n, never as a line of its own.
    EXPECT_FALSE(log.contains(QLatin1String("\n2026-01-01"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("D1\\n2026-01-01"))) << log.toStdString();
}

TEST_F(CardAbuse, KeyFilesOthersCanReadAreRefusedWithTheFix)
{
    ASSERT_TRUE(cards_.ok);
    const QString keys = cards_.dir.filePath(QStringLiteral("tills"));
    QFile f(keys);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("till-01 " + TillA + "\n").c_str());
    f.close();
    const QString tlsKey = cards_.dir.filePath(QStringLiteral("server.key"));
    QFile k(tlsKey);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    // Left empty: the server's refusal asserted below names this file's chmod.
    k.close();
    const QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(keys, shared));
    ASSERT_TRUE(QFile::setPermissions(tlsKey, shared));
    const struct {
        QStringList arguments;
        QString file;
    } cases[] = {
        {{QStringLiteral("--till-keys"), keys}, keys},
        {{QStringLiteral("--tls-cert"), tlsKey, QStringLiteral("--tls-key"), tlsKey}, tlsKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        qiantai::test::CardServerProcess server(cards_.location.database, c.arguments);
        // A port of 0 means the server did not come up; its output must tell the owner to run
        // chmod 600 on the file.
        EXPECT_EQ(server.port(), 0);
        EXPECT_TRUE(server.output().contains(QStringLiteral("chmod 600 ") + c.file))
            << server.output().toStdString();
    }
}

TEST(CardServerStart, ATakenPortLeavesTheDatabaseUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTcpServer taken;
    // Listening on an unchosen local port makes that port busy for the server started below.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost));
    const QString db = dir.filePath(QStringLiteral("cards.sqlite"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qiantai::test::CardServerProgram(),
            {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
             QString::number(taken.serverPort()), QStringLiteral("--db"), db});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAll()).contains(QLatin1String("cannot bind")));
    // The server fails at binding without creating the database file.
    EXPECT_FALSE(QFile::exists(db));
}

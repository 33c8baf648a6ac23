/*
 * Runs the simulator card-terminal library end to end through LibraryCardTerminal: a request is
 * built from a swipe, passed to transact, and the raw answer is parsed back. The fixture writes a
 * JSON configuration (amount limit, declined cards, log file) into a temporary directory and
 * points QIANTAI_CARDTERM_CONFIG at it, so each test sees its own rules. TearDown clears the
 * variable again. The last test checks load failures with a missing path and with a library that
 * lacks CardTrans.
 */
#include "devices/cardrequest.h"
#include "devices/cardterminal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qiantai;

namespace {

// The simulator library with a configuration of its own for each test.
class SimulatorTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        logPath_ = dir_.filePath(QStringLiteral("cardterm.log"));
        configure(QStringLiteral(
                      R"({"amountLimit": 1000.00, "declinedCards": ["6222020000000005"], "logFile": "%1"})")
                      .arg(logPath_));
    }
    // Unsetting the variable keeps a path into the removed temporary directory from reaching later
    // tests in the same process.
    void TearDown() override { qunsetenv("QIANTAI_CARDTERM_CONFIG"); }

    void configure(const QString& json)
    {
        const QString path = dir_.filePath(QStringLiteral("cardterm.json"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json.toUtf8());
        f.close();
        // The variable is set last, so it only ever points at a fully written file.
        qputenv("QIANTAI_CARDTERM_CONFIG", path.toLocal8Bit());
    }

    CardResponse pay(const QString& swipe, double amount, QString* error = nullptr)
    {
        const SwipePieces pieces = SplitSwipe(swipe);
        const CardTerminalResult r = terminal_.transact(
            BuildCardRequest(pieces.first, pieces.second, AmountToFen(amount), QStringLiteral("0012")));
        // A failed call is recorded, yet parsing still goes ahead on its empty response.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (error != nullptr)
            *error = r.error;
        return ParseCardResponse(r.response);
    }

    QByteArray log() const
    {
        QFile f(logPath_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString logPath_;
    LibraryCardTerminal terminal_{CardTerminalSettings{QStringLiteral(QIANTAI_SLDLL_PATH)}};
};

} // namespace

TEST_F(SimulatorTerminal, ApprovesAndAnswersInTheLayoutTheModuleReads)
{
    const CardResponse r = pay(QStringLiteral(";6222021234567890=49121010000?"), 123.45);
    EXPECT_TRUE(r.approved()) << r.code.toStdString();
    EXPECT_EQ(r.transactionCode(), QStringLiteral("PCA"));
    EXPECT_EQ(r.khxx, QStringLiteral("************7890"));
    // gxx3 and gxx2 come back as 6 and 12 characters, the widths of their answer fields.
    EXPECT_EQ(r.gxx3.size(), 6);
    EXPECT_EQ(r.gxx2.size(), 12);
}

// A till that loads the library anew for each return or sale must still get
// a reference of its own for each transaction: a refund names its sale by it.
TEST_F(SimulatorTerminal, ReferencesStayDistinctWhenTheLibraryIsLoadedAgain)
{
    QStringList references;
    // Each pass constructs a fresh LibraryCardTerminal. A reference that restarted with each load
    // would repeat across passes and fail the contains check.
    for (int i = 0; i < 4; ++i) {
        LibraryCardTerminal terminal{CardTerminalSettings{QStringLiteral(QIANTAI_SLDLL_PATH)}};
        const SwipePieces pieces = SplitSwipe(QStringLiteral(";6222021234567890=49121010000?"));
        const CardTerminalResult r =
            terminal.transact(BuildCardRequest(pieces.first, pieces.second, 100, QStringLiteral("0012")));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const CardResponse response = ParseCardResponse(r.response);
        ASSERT_TRUE(response.approved()) << response.code.toStdString();
        EXPECT_FALSE(references.contains(response.gxx2)) << response.gxx2.toStdString();
        references.append(response.gxx2);
    }
}

TEST_F(SimulatorTerminal, DeclinesByItsRules)
{
    const struct {
        const char* name;
        QString swipe;
        double amount;
        QString code, transactionCode;
    } cases[] = {
        {"declined card", QStringLiteral(";6222020000000005=4912?"), 10, QStringLiteral("D00005"),
         QStringLiteral("D05")},
        {"over the limit", QStringLiteral(";6222021234567890=4912?"), 1000.01, QStringLiteral("D00061"),
         QStringLiteral("D61")},
        {"no card number", QStringLiteral("garbage"), 10, QStringLiteral("D00014"), QStringLiteral("D14")},
        {"zero amount", QStringLiteral(";6222021234567890=4912?"), 0, QStringLiteral("E00013"),
         QStringLiteral("E13")},
    };
    // The 1000.00 limit from SetUp is inclusive: 1000.01 is declined with D00061, while 1000.00 is
    // approved after the loop. The transaction code joins byte 1 with bytes 5-6, so D00005 reads
    // D05. "garbage" has no separator, so no card number reaches the terminal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CardResponse r = pay(c.swipe, c.amount);
        EXPECT_FALSE(r.approved());
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.transactionCode(), c.transactionCode);
        EXPECT_TRUE(r.gxx2.isEmpty());
    }
    EXPECT_TRUE(pay(QStringLiteral(";6222021234567890=4912?"), 1000.00).approved());
}

TEST_F(SimulatorTerminal, ItsLogShowsNoMoreThanTheLastFourDigits)
{
    pay(QStringLiteral(";6222021234567890=49121010000?"), 50);
    pay(QStringLiteral(";6222020000000005=49121010000?"), 50);
    const QByteArray text = log();
    // The log must hold the last four digits of each card, but neither its leading digits nor the
    // swipe's second piece.
    EXPECT_TRUE(text.contains("7890"));
    EXPECT_TRUE(text.contains("0005"));
    EXPECT_FALSE(text.contains("622202"));
    EXPECT_FALSE(text.contains("49121010000"));
}

TEST_F(SimulatorTerminal, ABrokenRequestIsAFormatError)
{
    // ok only reports that the library answered; the format error arrives inside the response as
    // code E00030.
    const CardTerminalResult r = terminal_.transact("00 too short");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ParseCardResponse(r.response).code, QStringLiteral("E00030"));
}

TEST(CardTerminal, MissingLibraryOrSymbolIsAFailureWithItsReason)
{
    LibraryCardTerminal missing(CardTerminalSettings{QStringLiteral("/nonexistent/libsldll.so")});
    CardTerminalResult r = missing.transact(BuildCardRequest({}, {}, 100, {}));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.response.isEmpty());
    EXPECT_TRUE(r.error.contains(QStringLiteral("/nonexistent/libsldll.so"))) << r.error.toStdString();

    // A real library that has no CardTrans.
    LibraryCardTerminal noSymbol(CardTerminalSettings{QStringLiteral("libm.so.6")});
    QString error;
    // load can be called on its own to get the reason, and transact afterwards still fails with a
    // reason of its own.
    EXPECT_FALSE(noSymbol.load(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("CardTrans"))) << error.toStdString();
    r = noSymbol.transact(BuildCardRequest({}, {}, 100, {}));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

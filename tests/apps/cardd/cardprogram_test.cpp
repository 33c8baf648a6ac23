// qiantai-cardd's command line: what it does not take is refused with the
// usage and status 2 before anything is opened.
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Program()
{
    return qEnvironmentVariable("QIANTAI_BUILD_DIR") + QStringLiteral("/bin/qiantai-cardd");
}

} // namespace

// Each case runs as its own process, with --db pointing into a fresh temporary directory, and only
// a fragment of the output is checked. The --bogus case is matched by the name of another option,
// which shows that the whole usage is printed rather than just an error line.
TEST(CardServerProgram, WhatItDoesNotTakeIsRefusedWithTheUsage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("cards.sqlite"));
    // Each case gives the arguments added after --db, the exit status expected, and a piece of
    // text the merged output must contain.
    const struct {
        QStringList args;
        int status;
        const char* said;
    } cases[] = {
        {{QStringLiteral("--bogus")}, 2, "--max-body-bytes"},
        {{QStringLiteral("extra")}, 2, "unexpected argument extra"},
        {{QStringLiteral("--max-connections"), QStringLiteral("0")}, 2, "--max-connections wants"},
        {{QStringLiteral("--till-keys"), QStringLiteral("k"), QStringLiteral("--tls-client-ca"),
          QStringLiteral("c")},
         2,
         "not both"},
        {{QStringLiteral("--help")}, 0, "Default: 65536"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failure inside the loop with the arguments of the case that
        // failed.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        // Merging the channels captures the usage whether the program prints it to standard output
        // or to standard error.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Program(), QStringList{QStringLiteral("--db"), db} + c.args);
        // An ASSERT here ends the whole test if any process runs past 30 seconds, because later
        // checks would read a process that has not finished.
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), c.status) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.said))) << output.toStdString();
    }
    // Nothing was created on the way.
    EXPECT_FALSE(QFile::exists(db));
}

// The store's commands name themselves in their usage, so that what it shows
// can be typed as it is.
TEST(CardServerProgram, CommandsShowTheirOwnUsage)
{
    // No --db is passed: the subcommands must answer --help and bad arguments with their own usage
    // without being given a database.
    const struct {
        QStringList args;
        int status;
        const char* said;
    } cases[] = {
        {{QStringLiteral("reverse"), QStringLiteral("--help")}, 0, "qiantai-cardd reverse [options]\n"},
        {{QStringLiteral("reverse"), QStringLiteral("--bogus")}, 2, "qiantai-cardd reverse [options]\n"},
        {{QStringLiteral("import"), QStringLiteral("--help")},
         0,
         "qiantai-cardd import [options] kind file\n"},
        {{QStringLiteral("import"), QStringLiteral("members")},
         2,
         "qiantai-cardd import [options] kind file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Program(), c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), c.status) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.said))) << output.toStdString();
    }
}

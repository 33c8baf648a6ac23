// qiantai-host's command line as a store's IT person meets it: on a machine
// without a display, and with a database path typed wrong.
#include "e2estore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qiantai::test;

namespace {

// qiantai-host ARGS with no display and no Qt platform chosen.
HostRun Headless(const QStringList& args)
{
    // Starts from this test process's own environment and drops only the variables that would give
    // Qt a display or a fixed platform plugin, so anything that needs a window has nothing to
    // connect to.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // A run that times out or crashes keeps the status HostRun starts with, so the status checks
    // below fail instead of hanging.
    return RunBuiltProgram(QStringLiteral("qiantai-host"), args, env, 60000);
}

// Each case gives arguments, the exit status expected and text the merged output must contain; 0
// is success and 2 a usage mistake.
TEST(CommandLine, HelpVersionAndWrongWordsNeedNoDisplay)
{
    const struct {
        QStringList args;
        int status;
        const char* says;
    } cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage:"},
        {{QStringLiteral("-h")}, 0, "qiantai-host migrate --db"},
        {{QStringLiteral("--version")}, 0, "qiantai-host "},
        {{}, 2, "no store database"},
        {{QStringLiteral("chek")}, 2, "unknown command chek"},
        {{QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
    };
    for (const auto& c : cases) {
        const HostRun run = Headless(c.args);
        const std::string args = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.status, c.status) << args << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.says))) << args << "\n"
                                                                    << run.output.toStdString();
        // Every usage mistake must also print the usage text, so running with no arguments must
        // both say there is no store database and show Usage:.
        if (c.status == 2) {
            EXPECT_TRUE(run.output.contains(QLatin1String("Usage:"))) << args;
        }
    }
}

TEST(CommandLine, CommandsOnAMistypedStoreCreateNothing)
{
    // The store path names a file that is not in this fresh temporary directory, as a mistyped
    // path would.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("stroe.db"));
    const QStringList db{QStringLiteral("--db"), store};
    const QList<QStringList> commands = {
        QStringList{QStringLiteral("report"), QStringLiteral("--day"), QStringLiteral("20240615")} + db,
        QStringList{QStringLiteral("query")} + db + QStringList{QStringLiteral("SELECT 1")},
        QStringList{QStringLiteral("check")} + db,
        QStringList{QStringLiteral("reservations")} + db,
        QStringList{QStringLiteral("export")} + db + QStringList{QStringLiteral("tbSpda")},
        QStringList{QStringLiteral("param")} + db,
        QStringList{QStringLiteral("serial"), QStringLiteral("SN-1")} + db,
    };
    for (const QStringList& args : commands) {
        const HostRun run = Headless(args);
        const std::string line = args.join(QLatin1Char(' ')).toStdString();
        // Each command must exit with status 1 and name the path it could not use, not the usage
        // status 2.
        EXPECT_EQ(run.status, 1) << line << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(store)) << line << "\n" << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("当日没有销售单据"))) << line;
        // Opening a missing SQLite file can create it, so the directory must still hold no files
        // after every command.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << line;
    }
}

TEST(CommandLine, ParametersAndTablesFromTheCommandLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("store.db"));
    const QStringList db{QStringLiteral("--db"), store};
    // A fresh demo store is needed before any parameter can be read or set; nothing below means
    // anything if this fails.
    ASSERT_EQ(
        Headless(QStringList{QStringLiteral("init-demo"), QStringLiteral("--products"), QStringLiteral("0")} +
                 db)
            .status,
        0);
    // A key alone reads it, a key and value set it, and no words list every parameter.
    const auto param = [&](const QStringList& words) {
        return Headless(QStringList{QStringLiteral("param")} + db + words);
    };
    // Cases run in order and build on each other: yckqzj set to port 9000 is what Yckqzj then
    // reads back, so keys match in any case, and xlblfz set to 15 is what the full listing must
    // show.
    const struct {
        QStringList words;
        int status;
        const char* says;
    } cases[] = {
        {{QStringLiteral("YCKQZJ"), QStringLiteral("cards.example:99999")}, 1, "无效的卡前置机地址"},
        {{QStringLiteral("xsfkz"), QStringLiteral("abc")}, 1, "“abc”不是有效的整数"},
        {{QStringLiteral("xlblfz"), QStringLiteral("0")}, 1, "xlblfz"},
        {{QStringLiteral("thqxts"), QStringLiteral("七")}, 1, "不是有效的整数"},
        {{QStringLiteral("thqldx"), QStringLiteral("2")}, 1, "只能是0或1"},
        {{QStringLiteral("thqxts"), QStringLiteral("30")}, 0, "thqxts\t30"},
        {{QStringLiteral("yckqzj"), QStringLiteral("cards.example:9000")}, 0, "yckqzj\tcards.example:9000"},
        {{QStringLiteral("Yckqzj")}, 0, "cards.example:9000"},
        {{QStringLiteral("xlblfz"), QStringLiteral("15")}, 0, "xlblfz\t15"},
        {{}, 0, "xlblfz\t15"},
        {{QStringLiteral("nosuchkey")}, 1, "nosuchkey"},
    };
    for (const auto& c : cases) {
        const HostRun run = param(c.words);
        const std::string line = c.words.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.status, c.status) << line << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.says))) << line << "\n"
                                                                    << run.output.toStdString();
    }
    // A refused set leaves the value alone: after abc is rejected, reading xsfkz prints exactly
    // the key, a tab and 0.
    EXPECT_EQ(param({QStringLiteral("xsfkz")}).output.trimmed(), QStringLiteral("xsfkz\t0"));

    const QString file = dir.filePath(QStringLiteral("products.csv"));
    ASSERT_EQ(
        Headless(QStringList{QStringLiteral("export")} + db + QStringList{QStringLiteral("tbSpda"), file})
            .status,
        0);
    const HostRun loaded =
        Headless(QStringList{QStringLiteral("import")} + db + QStringList{QStringLiteral("tbSpda"), file});
    EXPECT_EQ(loaded.status, 0) << loaded.output.toStdString();
    // Importing the file just exported must load back the row count shown.
    EXPECT_TRUE(loaded.output.contains(QStringLiteral("9 rows loaded into tbSpda")))
        << loaded.output.toStdString();

    // The serial flag goes out and comes back in with the products.
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Lines split on LF or CRLF, whichever the export wrote; the first line holds the column
    // names.
    QStringList rows = QString::fromUtf8(exported.readAll())
                           .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    exported.close();
    // Cells are split on bare commas, so this relies on no exported cell containing a comma.
    const int flag = rows.value(0).split(QLatin1Char(',')).indexOf(QStringLiteral("f_Xlhgl"));
    ASSERT_GE(flag, 0) << rows.value(0).toStdString();
    for (QString& row : rows) {
        QStringList cells = row.split(QLatin1Char(','));
        // Product 100009 must already export with the flag set; 100001 must export without it and
        // is then switched on in the file, so only the import can set it.
        if (cells.value(0) == QLatin1String("100009")) {
            EXPECT_EQ(cells.value(flag), QStringLiteral("1")) << row.toStdString();
        }
        if (cells.value(0) == QLatin1String("100001")) {
            EXPECT_EQ(cells.value(flag), QStringLiteral("0")) << row.toStdString();
            cells[flag] = QStringLiteral("1");
            row = cells.join(QLatin1Char(','));
        }
    }
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is written back with LF endings and a final newline.
    exported.write(rows.join(QLatin1Char('\n')).toUtf8() + "\n");
    exported.close();
    ASSERT_EQ(
        Headless(QStringList{QStringLiteral("import")} + db + QStringList{QStringLiteral("tbSpda"), file})
            .status,
        0);
    const HostRun tracked = Headless(QStringList{QStringLiteral("query")} + db +
                                     QStringList{QStringLiteral("SELECT f_Spbm FROM tbSpda WHERE f_Xlhgl = 1 "
                                                                "ORDER BY f_Spbm")});
    // After dropping the first output line, the query must list exactly 100001 and 100009, the one
    // set through the file plus the one already set.
    EXPECT_EQ(tracked.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1),
              (QStringList{QStringLiteral("100001"), QStringLiteral("100009")}))
        << tracked.output.toStdString();
    const HostRun missing =
        Headless(QStringList{QStringLiteral("import")} + db +
                 QStringList{QStringLiteral("tbSpda"), dir.filePath(QStringLiteral("none.csv"))});
    // Importing a file that does not exist fails with status 1 and names that file.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.output.contains(dir.filePath(QStringLiteral("none.csv"))))
        << missing.output.toStdString();
}

} // namespace

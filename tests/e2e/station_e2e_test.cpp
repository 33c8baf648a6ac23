// qiantai-host's command line and its station check, run as a till's IT
// person runs them, against the demo store.
#include "e2estore.h"
#include "loopbackreceiver.h"
#include "pgproxy.h"
#include "pgserver.h"
#include "salekeys.h"
#include "statusprinter.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <functional>

using namespace qiantai::test;

namespace {

// Each test gets its own demo store with its card server running and OmronPrinter pointed at
// printer_. printer_ is built before SetUp runs, so its port is ready there.
class StationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.Ok()) << store_.Error().toStdString();
        ASSERT_TRUE(store_.StartCardServer()) << store_.Error().toStdString();
        store_.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                      QStringLiteral("tcp://127.0.0.1:%1").arg(printer_.port()));
    }

    // qiantai-host ARGS with the station INI of `store`.
    static HostRun Host(E2EStore& store, const QStringList& args, const QMap<QString, QString>& extra = {})
    {
        // The extra variables go in first, so the three fixed ones below override any extra of the
        // same name.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            env.insert(it.key(), it.value());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Path(QString()) is the store's own folder, where the station INI lives.
        env.insert(QStringLiteral("QIANTAI_INI_DIR"), store.Path(QString()));
        env.insert(QStringLiteral("QIANTAI_PASSWORD"), QStringLiteral("0001"));
        // As under su, cron or a service: Qt falls back to a folder of its own.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        // Waits up to 60 s for the program to end.
        return RunBuiltProgram(QStringLiteral("qiantai-host"), args, env, 60000);
    }

    // Starts qiantai-host ARGS as Host() does, without waiting.
    static void Start(QProcess& p, E2EStore& store, const QStringList& args)
    {
        // Unlike Host(), it takes no extra variables and keeps XDG_RUNTIME_DIR. The caller owns
        // the process and must kill it and wait for it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QIANTAI_INI_DIR"), store.Path(QString()));
        env.insert(QStringLiteral("QIANTAI_PASSWORD"), QStringLiteral("0001"));
        p.setProcessEnvironment(env);
        // Merged channels let one readAll() see standard output and standard error in the order
        // written.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(E2EStore::Program(QStringLiteral("qiantai-host")), args);
    }

    static HostRun Check(E2EStore& store)
    {
        // The check is always given both the store file and the centre file.
        return Host(store, {QStringLiteral("check"), QStringLiteral("--db"), store.StoreFile(),
                            QStringLiteral("--centre"), store.CentreFile()});
    }

    // The check's lines that begin with `level`.
    static QStringList Lines(const HostRun& run, const QString& level)
    {
        // A prefix match on each output line. Check lines start "ok    ", "warn  " or "FAIL  ", so
        // "FAIL" picks only failures and "ok " only passes.
        QStringList found;
        for (const QString& line : run.output.split(QLatin1Char('\n')))
            if (line.startsWith(level))
                found.append(line);
        return found;
    }

    E2EStore store_;
    // Per the drawer test, an answer of 0x12 to DLE EOT 1 has bit 2 low, so by default the drawer
    // reads as closed.
    StatusPrinter printer_{{{1, 0x12}, {4, 0x12}}};
};

} // namespace

// The unchanged demo station must pass: exit 0, no FAIL line, and each named part in some "ok "
// line. Warn lines are allowed.
TEST_F(StationEndToEnd, TheDemoTillCanSell)
{
    const HostRun run = Check(store_);
    EXPECT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(Lines(run, QStringLiteral("FAIL")).isEmpty()) << run.output.toStdString();
    for (const char* part : {"station INI", "sales module", "receipt printer OmronPrinter",
                             "template receipts", "store database", "store parameters", "card front-end",
                             "card terminal library", "fonts", "clock"}) {
        bool seen = false;
        // seen stays true once any "ok " line names the part.
        for (const QString& line : Lines(run, QStringLiteral("ok ")))
            seen = seen || line.contains(QLatin1String(part));
        EXPECT_TRUE(seen) << part << "\n" << run.output.toStdString();
    }
    EXPECT_TRUE(run.output.trimmed().endsWith(QLatin1String("the till can sell")))
        << run.output.toStdString();
}

TEST_F(StationEndToEnd, EachBrokenPartIsOneFailureWithItsFix)
{
    // The working printer address, kept so the "no printer" case can put it back.
    const QString printer = QStringLiteral("tcp://127.0.0.1:%1").arg(printer_.port());
    // The demo's card front-end address, read once so each yckqzj case can restore it.
    // value(0).value(0) gives an empty string if the row is missing.
    const QString frontEnd =
        store_.Query(QStringLiteral("SELECT f_Csz FROM tbSysmsg WHERE lower(f_Csmc) = 'yckqzj'"))
            .value(0)
            .value(0);
    const QString setFrontEnd =
        QStringLiteral("UPDATE tbSysmsg SET f_Csz = '%1' WHERE lower(f_Csmc) = 'yckqzj'");
    // The hyklwms row is saved with its stored name and value so it can be inserted again after it
    // is deleted.
    const QList<QStringList> hyklwms =
        store_.Query(QStringLiteral("SELECT f_Csmc, f_Csz FROM tbSysmsg WHERE lower(f_Csmc) = 'hyklwms'"));
    ASSERT_EQ(hyklwms.size(), 1);
    // Each case breaks one part of the demo station and mends it again; the
    // INI key comes last as the INI cannot lose a key.
    const struct {
        const char* name;
        std::function<void()> breakIt, mend;
        const char* failure; // part of the one FAIL line
        const char* fix;     // part of its fix
    } cases[] = {
        {"no printer",
         [&] {
             // The printer address is moved to the port ClosedLoopbackPort() returns, so the check
             // cannot reach it.
             store_.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                           QStringLiteral("tcp://127.0.0.1:%1").arg(ClosedLoopbackPort()));
         },
         [&] { store_.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"), printer); },
         "receipt printer OmronPrinter", "switch the printer on"},
        {"an unreachable card server",
         [&] { store_.Exec(setFrontEnd.arg(QStringLiteral("127.0.0.1:%1").arg(ClosedLoopbackPort()))); },
         [&] { store_.Exec(setFrontEnd.arg(frontEnd)); }, "card front-end yckqzj", "start the card server"},
        {"a missing till certificate",
         [&] {
             store_.SetIni(QStringLiteral("CardFrontEnd"), QStringLiteral("CertFile"),
                           store_.Path(QStringLiteral("no-such-till.pem")));
             // KeyFile points at the existing store file, so only the missing certificate is
             // reported, keeping the case to one FAIL line.
             store_.SetIni(QStringLiteral("CardFrontEnd"), QStringLiteral("KeyFile"), store_.StoreFile());
         },
         [&] {
             // Both keys are set back to empty, as the demo station has them.
             store_.SetIni(QStringLiteral("CardFrontEnd"), QStringLiteral("CertFile"), QString());
             store_.SetIni(QStringLiteral("CardFrontEnd"), QStringLiteral("KeyFile"), QString());
         },
         "no-such-till.pem is missing", "[CardFrontEnd] CaFile, CertFile and KeyFile"},
        {"a missing terminal library",
         [&] {
             store_.SetIni(QStringLiteral("CardTerminal"), QStringLiteral("Library"),
                           store_.Path(QStringLiteral("no-such-libsldll.so")));
         },
         [&] {
             store_.SetIni(QStringLiteral("CardTerminal"), QStringLiteral("Library"),
                           E2EStore::Library(QStringLiteral("libsldll.so")));
         },
         "card terminal library", "[CardTerminal] Library"},
        {"a missing store parameter",
         [&] { store_.Exec(QStringLiteral("DELETE FROM tbSysmsg WHERE lower(f_Csmc) = 'hyklwms'")); },
         [&] {
             // The saved f_Csmc is used as stored, so the restored row matches the original
             // exactly.
             store_.Exec(QStringLiteral("INSERT INTO tbSysmsg (f_Csmc, f_Csz) VALUES ('%1', '%2')")
                             .arg(hyklwms[0][0], hyklwms[0][1]));
         },
         "store parameters: 1 missing or wrong: hyklwms (", "qiantai-host param --db"},
        {"a card server address that is none",
         [&] { store_.Exec(setFrontEnd.arg(QStringLiteral("cards:x"))); },
         [&] { store_.Exec(setFrontEnd.arg(frontEnd)); }, "card front-end yckqzj = cards:x",
         "qiantai-host param --db"},
        {"no card server address", [&] { store_.Exec(setFrontEnd.arg(QString())); },
         [&] { store_.Exec(setFrontEnd.arg(frontEnd)); },
         "card front-end yckqzj (not set): ", "qiantai-host param --db"},
        {"a wrong INI key",
         [&] { store_.SetIni(QStringLiteral("Clock"), QStringLiteral("Synch"), QStringLiteral("0")); }, [] {},
         "unknown key Synch in [Clock]", "the keys of [Clock] are Sync"},
    };
    // Mending right after the check, before any assertion, leaves the station whole for the next
    // case even when an EXPECT fails.
    for (const auto& c : cases) {
        c.breakIt();
        const HostRun run = Check(store_);
        c.mend();
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output.toStdString();
        const QStringList failures = Lines(run, QStringLiteral("FAIL"));
        ASSERT_EQ(failures.size(), 1) << c.name << "\n" << run.output.toStdString();
        EXPECT_TRUE(failures.first().contains(QLatin1String(c.failure))) << c.name << "\n"
                                                                         << run.output.toStdString();
        // The advice follows its FAIL line. For "FAIL  x\n      fix: y\n...", mid(at) starts at
        // the FAIL line and section 1 is the next line.
        const int at = int(run.output.indexOf(failures.first()));
        EXPECT_TRUE(run.output.mid(at).section(QLatin1Char('\n'), 1, 1).contains(QLatin1String(c.fix)))
            << c.name << "\n"
            << run.output.toStdString();
        // The summary counts failures, and each case breaks exactly one part.
        EXPECT_TRUE(run.output.contains(QLatin1String("the till cannot sell: 1 failure"))) << c.name;
    }
}

// The cases delete rows and do not restore them, so each case builds its own E2EStore. An empty
// failure means the check must pass.
TEST_F(StationEndToEnd, TheParametersAreThoseTheSalesScreenAsksFor)
{
    const QString remove = QStringLiteral("DELETE FROM tbSysmsg WHERE lower(f_Csmc) = '%1'");
    const QString unitType = QStringLiteral("UPDATE tbSysmsg SET f_Csz = '%1' WHERE lower(f_Csmc) = 'dwlx'");
    const struct {
        const char* name;
        QStringList breakIt;
        const char* failure; // empty: the till can sell
    } cases[] = {
        {"no pick list line count, which only the pick list reads",
         {remove.arg(QStringLiteral("jhddyhs"))},
         ""},
        {"no unit type", {remove.arg(QStringLiteral("dwlx"))}, "dwlx (没有可利用的单位类型！)"},
        {"a store unit without its counter group",
         {remove.arg(QStringLiteral("dybm"))},
         "dybm (没有可利用的连锁编码及前台销售柜组编码！)"},
        {"a unit type that needs no counter group",
         {remove.arg(QStringLiteral("dybm")), unitType.arg(QStringLiteral("03"))},
         ""},
    };
    for (const auto& c : cases) {
        E2EStore store;
        ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
        ASSERT_TRUE(store.StartCardServer()) << store.Error().toStdString();
        store.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                     QStringLiteral("tcp://127.0.0.1:%1").arg(printer_.port()));
        for (const QString& sql : c.breakIt)
            store.Exec(sql);
        const HostRun run = Check(store);
        const QStringList failures = Lines(run, QStringLiteral("FAIL"));
        // An empty failure text selects the passing branch.
        if (*c.failure == 0) {
            EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output.toStdString();
            EXPECT_TRUE(failures.isEmpty()) << c.name << "\n" << run.output.toStdString();
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output.toStdString();
        ASSERT_EQ(failures.size(), 1) << c.name << "\n" << run.output.toStdString();
        EXPECT_TRUE(failures.first().contains(QString::fromUtf8(c.failure))) << c.name << "\n"
                                                                             << run.output.toStdString();
    }
}

// Whether this process (and so the check it starts) may set the clock.
bool MaySetClock()
{
    // On Linux, CapEff in /proc/self/status is a hex mask of effective capabilities, and bit 25 is
    // CAP_SYS_TIME. For example "CapEff:\t000001ffffffffff" has bit 25 set and gives true, while
    // all zeros gives false. An unreadable file or a missing line also gives false.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << 25)) != 0;
    return false;
}

// Each case breaks one thing on a fresh store and expects exactly one line at its level. The next
// line must carry the advice, and every output line must be one of the check's own.
TEST_F(StationEndToEnd, EachFindingHasItsOwnFix)
{
    const struct {
        const char* name;
        std::function<void(E2EStore&)> breakIt;
        QMap<QString, QString> env;
        const char* level;     // "FAIL" or "warn"
        const char* what;      // part of that line
        const char* fix;       // part of its fix
        bool tillKeys = false; // the card server knows its tills by key
    } cases[] = {
        {"a misspelt printer key",
         [](E2EStore& s) {
             // The correct OmronPrinter key is set by the loop as well, so only the misspelt key
             // is at fault.
             s.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrnter"),
                      QStringLiteral("tcp://10.0.0.7"));
         },
         {},
         "FAIL",
         "unknown key OmronPrnter in [Printer]",
         "the keys of [Printer] are OmronPrinter"},
        {"a roll that does not exist",
         [](E2EStore& s) {
             // A width of 70 only warns; the advice names the two widths 80 and 58.
             s.SetIni(QStringLiteral("Report"), QStringLiteral("PaperWidth"), QStringLiteral("70"));
         },
         {},
         "warn",
         "PaperWidth = 70",
         "set [Report] PaperWidth to 80 or 58"},
        {"a damaged store file",
         [](E2EStore& s) {
             // The SQLite -wal and -shm files are removed first so no log can restore the pages.
             // Then 8192 bytes of 'x' replace the whole file.
             for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
                 QFile::remove(s.StoreFile() + suffix);
             QFile f(s.StoreFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(8192, 'x'));
         },
         {},
         "FAIL",
         "store database",
         "restore the store from its last backup"},
        {"a schema behind the program's",
         [](E2EStore& s) {
             // Removing the newest applied migration makes the schema look one step behind the
             // program.
             s.Exec(QStringLiteral(
                 "DELETE FROM tbHostMigration WHERE f_Name = (SELECT max(f_Name) FROM tbHostMigration)"));
         },
         {},
         "FAIL",
         "qiantai-host migrate --db",
         "the database's owner run the qiantai-host migrate"},
        {"no receipt templates",
         [](E2EStore& s) { s.Exec(QStringLiteral("DELETE FROM tbReport")); },
         {},
         "FAIL",
         "receipt templates: 销货单报表模板不存在！",
         "xsxpdyfs 1"},
        {"a till key the card server does not know",
         [](E2EStore& s) {
             // tillKeys makes the loop start the card server with a keys file naming only till01,
             // so this key is unknown to it.
             s.SetIni(QStringLiteral("CardFrontEnd"), QStringLiteral("TillKey"),
                      QStringLiteral("not-the-key-of-this-till"));
         },
         {},
         "FAIL",
         "TillKey",
         "set [CardFrontEnd] TillKey",
         true},
        {"a module that is not there",
         [](E2EStore&) {},
         {{QStringLiteral("QIANTAI_MODULE"), QStringLiteral("/nonexistent/libqiantai.so")}},
         "FAIL",
         "/nonexistent/libqiantai.so",
         "correct QIANTAI_MODULE"},
    };
    for (const auto& c : cases) {
        E2EStore store;
        ASSERT_TRUE(store.Ok()) << store.Error().toStdString();
        QStringList cardArgs;
        if (c.tillKeys) {
            QFile keys(store.Path(QStringLiteral("tills.txt")));
            ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
            // One line holding a till name and its key. The file is set to owner read and write
            // before the card server reads it.
            keys.write("till01 0123456789abcdef0123456789abcdef\n");
            keys.close();
            keys.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            cardArgs = QStringList{QStringLiteral("--till-keys"), keys.fileName()};
        }
        ASSERT_TRUE(store.StartCardServer(cardArgs)) << store.Error().toStdString();
        store.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                     QStringLiteral("tcp://127.0.0.1:%1").arg(printer_.port()));
        // The break comes after the card server and printer are set up, so it is the only
        // difference from a passing station.
        c.breakIt(store);
        const HostRun run = Host(store,
                                 {QStringLiteral("check"), QStringLiteral("--db"), store.StoreFile(),
                                  QStringLiteral("--centre"), store.CentreFile()},
                                 c.env);
        const QStringList found = Lines(run, QString::fromLatin1(c.level));
        ASSERT_EQ(found.size(), 1) << c.name << "\n" << run.output.toStdString();
        EXPECT_TRUE(found.first().contains(QString::fromUtf8(c.what))) << c.name << "\n"
                                                                       << run.output.toStdString();
        // The same next-line lookup as in the failures test finds the advice under the reported
        // line.
        const int at = int(run.output.indexOf(found.first()));
        EXPECT_TRUE(run.output.mid(at).section(QLatin1Char('\n'), 1, 1).contains(QString::fromUtf8(c.fix)))
            << c.name << "\n"
            << run.output.toStdString();
        // Nothing but the check's own lines.
        for (const QString& line : run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Static, so it is compiled once for all cases and lines. Any other output, such as a
            // Qt platform warning, fails the case.
            static const QRegularExpression own(
                QStringLiteral("^(ok    |warn  |FAIL  |      fix: |the till )"));
            EXPECT_TRUE(own.match(line).hasMatch()) << c.name << ": " << line.toStdString();
        }
    }
}

TEST_F(StationEndToEnd, TheClockLineSaysWhetherThisUserMaySetTheClock)
{
    // Sync = 1 asks the check about setting the clock, so the expected line depends on this
    // process's own capability.
    store_.SetIni(QStringLiteral("Clock"), QStringLiteral("Sync"), QStringLiteral("1"));
    const HostRun run = Check(store_);
    // The check runs as a child of this process with the same capabilities, so MaySetClock()
    // predicts its answer.
    const QString expected = MaySetClock()
                                 ? QStringLiteral("ok    clock: [Clock] Sync = 1, set from the database")
                                 : QStringLiteral("warn  clock: [Clock] Sync = 1, but this user may not");
    EXPECT_TRUE(run.output.contains(expected)) << run.output.toStdString();
}

TEST_F(StationEndToEnd, TheDayReportPrintsInGbkOnTheReceiptPrinterAndAsPdf)
{
    // A receiver of its own takes the report's bytes in place of the fixture's status printer.
    LoopbackReceiver paper(LoopbackReceiver::Status{});
    store_.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                  QStringLiteral("tcp://127.0.0.1:%1").arg(paper.port()));
    // Today's report at a 32-column width. The fresh store has no sales today, so the text is the
    // empty day.
    const QStringList report = {QStringLiteral("report"),
                                QStringLiteral("--day"),
                                QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                QStringLiteral("--db"),
                                store_.StoreFile(),
                                QStringLiteral("--width"),
                                QStringLiteral("32")};
    const HostRun shown = Host(store_, report);
    ASSERT_EQ(shown.status, 0) << shown.output.toStdString();
    EXPECT_TRUE(shown.output.contains(QStringLiteral("当日没有销售单据"))) << shown.output.toStdString();
    const HostRun printed = Host(store_, report + QStringList{QStringLiteral("--print")});
    ASSERT_EQ(printed.status, 0) << printed.output.toStdString();

    // ESC @, FS &, the text in GBK with four feeds, GS V 0.
    const QByteArray bytes = paper.bytes();
    // ESC @ and FS & open the job in 4 bytes, and GS V 0 cuts in 3. The text is what lies between:
    // for 100 bytes, mid(4, 93).
    ASSERT_TRUE(bytes.startsWith(QByteArray("\x1b\x40\x1c\x26", 4))) << bytes.toHex().toStdString();
    ASSERT_TRUE(bytes.endsWith(QByteArray("\x1d\x56\x00", 3))) << bytes.toHex().toStdString();
    const QByteArray text = bytes.mid(4, bytes.size() - 7);
    // The width is checked in bytes, so a Chinese character counts two in GBK.
    for (const QByteArray& line : text.split('\n'))
        EXPECT_LE(line.size(), 32) << line.toStdString();
    QStringDecoder gbk("GBK");
    // The printed text, decoded from GBK, is the shown report plus the four feeds.
    EXPECT_EQ(QString(gbk(text)), shown.output + QStringLiteral("\n\n\n\n"));

    const QString pdf = store_.Path(QStringLiteral("day.pdf"));
    const HostRun written =
        Host(store_, report + QStringList{QStringLiteral("--format"), QStringLiteral("pdf"),
                                          QStringLiteral("--out"), pdf});
    ASSERT_EQ(written.status, 0) << written.output.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF-".
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

// All cases share store_ and nothing is mended, so breaks add up. After "no printer" the printer
// stays unreachable, and the last two cases pass --cards without --print. Every case must still
// show the empty day.
TEST_F(StationEndToEnd, TheDayReportSaysWhatIsBrokenAndStillShowsTheDay)
{
    const QStringList report = {QStringLiteral("report"), QStringLiteral("--day"),
                                QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                                QStringLiteral("--db"), store_.StoreFile()};
    // One port string, reused for the printer and the card server address.
    const QString closed = QString::number(ClosedLoopbackPort());
    const struct {
        const char* name;
        std::function<void()> breakIt;
        QStringList args;
        int status;
        const char* says;
    } cases[] = {
        {"the demo station", [] {}, {QStringLiteral("--print")}, 0, "收银员日报"},
        // Parts the report does not use.
        {"a wrong INI key",
         [&] { store_.SetIni(QStringLiteral("Clock"), QStringLiteral("Synch"), QStringLiteral("0")); },
         {QStringLiteral("--print")},
         0,
         "收银员日报"},
        {"a missing terminal library",
         [&] {
             store_.SetIni(QStringLiteral("CardTerminal"), QStringLiteral("Library"),
                           store_.Path(QStringLiteral("no-such-libsldll.so")));
         },
         {QStringLiteral("--print")},
         0,
         "收银员日报"},
        {"no printer",
         [&] {
             store_.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                           QStringLiteral("tcp://127.0.0.1:") + closed);
         },
         {QStringLiteral("--print")},
         1,
         "小票打印机OmronPrinter(tcp://127.0.0.1:"},
        {"an unreachable card server",
         [] {},
         {QStringLiteral("--cards"), QStringLiteral("http://127.0.0.1:") + closed},
         1,
         "的流水取不到"},
        {"a card server address that is none",
         [] {},
         {QStringLiteral("--cards"), QStringLiteral("127.0.0.1")},
         1,
         "not an http:// or https:// address"},
    };
    for (const auto& c : cases) {
        c.breakIt();
        const HostRun run = Host(store_, report + c.args);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.says))) << c.name << "\n"
                                                                    << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("当日没有销售单据"))) << c.name << "\n"
                                                                             << run.output.toStdString();
    }
}

// A database server that accepts the connection and never answers: the
// check, the report and the start-up give up at the connect time-out and
// say why, instead of waiting for ever.
TEST_F(StationEndToEnd, ASilentDatabaseServerIsGivenUpWithItsReason)
{
    // SilentListener accepts connections but never answers.
    qiantai::test::SilentListener silent;
    ASSERT_TRUE(silent.valid());
    const QString url = QStringLiteral("postgresql://postgres@127.0.0.1:%1/store").arg(silent.port());
    const HostRun check = Host(store_, {QStringLiteral("check"), QStringLiteral("--db"), url});
    EXPECT_EQ(check.status, 1) << check.output.toStdString();
    bool failed = false;
    // The FAIL line must name the store database and a time-out in the same line, in any letter
    // case.
    for (const QString& line : Lines(check, QStringLiteral("FAIL")))
        failed = failed || (line.contains(QLatin1String("store database")) &&
                            line.contains(QLatin1String("timeout"), Qt::CaseInsensitive));
    EXPECT_TRUE(failed) << check.output.toStdString();
    const HostRun report = Host(store_, {QStringLiteral("report"), QStringLiteral("--db"), url,
                                         QStringLiteral("--day"), QStringLiteral("20240615")});
    EXPECT_EQ(report.status, 1) << report.output.toStdString();
    EXPECT_TRUE(report.output.contains(QLatin1String("timeout"), Qt::CaseInsensitive))
        << report.output.toStdString();

    // The till's start-up gives up each attempt and waits to try again.
    QProcess till;
    // The till is started without waiting. Output is read until "trying again" appears or 20 s
    // pass with nothing new.
    Start(till, store_, {QStringLiteral("--db"), url});
    QString said;
    while (!said.contains(QLatin1String("trying again")) && till.waitForReadyRead(20000))
        said += QString::fromUtf8(till.readAll());
    EXPECT_TRUE(said.contains(QLatin1String("cannot be reached, trying again")) &&
                said.contains(QLatin1String("timeout"), Qt::CaseInsensitive))
        << said.toStdString();
    // Still running means the till keeps retrying rather than exiting. It is then killed and
    // reaped so no process outlives the test.
    EXPECT_EQ(till.state(), QProcess::Running);
    till.kill();
    till.waitForFinished();
}

// A till started while its database server is down waits, says why, and
// opens the sales screen as soon as the server answers.
TEST_F(StationEndToEnd, AStartWhileTheDatabaseIsDownOpensWhenItAnswers)
{
    // startPrivate() returns null when no PostgreSQL server binaries are found, and the test is
    // skipped.
    const std::unique_ptr<qiantai::host::test::PgServer> server =
        qiantai::host::test::PgServer::startPrivate();
    if (!server)
        GTEST_SKIP() << "no PostgreSQL server binaries";
    // The database is created and the server stopped, so the till's first connect fails.
    const QString url = server->createDatabase();
    ASSERT_TRUE(server->stop());
    QFile keys(store_.Path(QStringLiteral("open-and-leave.txt")));
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    // The key script opens a sale, deletes everything and leaves, so the till exits by itself once
    // the sales screen has opened.
    keys.write((BeginSale() + DeleteAllAndLeave()).toUtf8());
    keys.close();
    QProcess till;
    Start(till, store_,
          {QStringLiteral("--db"), url, QStringLiteral("--init-demo"), QStringLiteral("--operator"),
           QStringLiteral("0001"), QStringLiteral("--keys"), keys.fileName()});
    QString said;
    while (!said.contains(QLatin1String("trying again")) && till.waitForReadyRead(20000))
        said += QString::fromUtf8(till.readAll());
    EXPECT_TRUE(said.contains(QLatin1String("cannot be reached, trying again"))) << said.toStdString();
    ASSERT_EQ(till.state(), QProcess::Running);
    ASSERT_TRUE(server->startAgain());
    // After the restart, the till has up to 120 s to connect, run the keys and exit 0.
    ASSERT_TRUE(till.waitForFinished(120000));
    said += QString::fromUtf8(till.readAll());
    EXPECT_EQ(till.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(till.exitCode(), 0) << said.toStdString();
}

// Usage errors exit 2 and also print "Usage:". A well-formed request that cannot be met exits 1,
// as for an unknown cashier. --help and --version exit 0.
TEST_F(StationEndToEnd, TheCommandLineRefusesWhatItDoesNotKnow)
{
    const QString db = store_.StoreFile();
    const struct {
        QStringList args;
        int status;
        const char* says;
    } cases[] = {
        {{QStringLiteral("chek"), QStringLiteral("--db"), db}, 2, "unknown command chek"},
        {{QStringLiteral("check"), QStringLiteral("--db"), db, QStringLiteral("--bogus")},
         2,
         "Unknown option 'bogus'"},
        {{QStringLiteral("check"), QStringLiteral("--db"), db, QStringLiteral("extra")},
         2,
         "unexpected argument extra"},
        {{QStringLiteral("query"), QStringLiteral("--db"), db}, 2, "query: no SQL statement"},
        {{QStringLiteral("check")}, 2, "no store database"},
        {{QStringLiteral("report"), QStringLiteral("--db"), db}, 2, "report: no --day YYYYMMDD"},
        {{QStringLiteral("report"), QStringLiteral("--db"), db, QStringLiteral("--day"),
          QStringLiteral("20240631")},
         2,
         "report: --day 20240631 is not a date YYYYMMDD"},
        {{QStringLiteral("report"), QStringLiteral("--db"), db, QStringLiteral("--day"),
          QStringLiteral("20240615"), QStringLiteral("--format"), QStringLiteral("xml")},
         2,
         "report: --format xml: text, csv or pdf"},
        {{QStringLiteral("report"), QStringLiteral("--db"), db, QStringLiteral("--day"),
          QStringLiteral("20240615"), QStringLiteral("--width"), QStringLiteral("40")},
         2,
         "report: --width must be 32, 42 or 48"},
        {{QStringLiteral("report"), QStringLiteral("--db"), db, QStringLiteral("--day"),
          QStringLiteral("20240615"), QStringLiteral("--cashier"), QStringLiteral("9999")},
         1,
         "收银员9999不存在"},
        {{QStringLiteral("--help")}, 0, "init-demo | query SQL | check | report"},
        {{QStringLiteral("--version")}, 0, "qiantai-host "},
    };
    for (const auto& c : cases) {
        const HostRun run = Host(store_, c.args);
        const std::string args = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.status, c.status) << args << "\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.says))) << args << "\n"
                                                                    << run.output.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(run.output.contains(QLatin1String("Usage:"))) << args;
        }
    }
}

// The keyed till run and a plain query must both stay free of Qt's runtime-folder and offscreen
// plugin messages. Host() removes XDG_RUNTIME_DIR to provoke them.
TEST_F(StationEndToEnd, ScriptedAndOffscreenRunsPrintNoQtPlatformNoise)
{
    QFile keys(store_.Path(QStringLiteral("open-and-leave.txt")));
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    keys.write((BeginSale() + DeleteAllAndLeave()).toUtf8());
    keys.close();
    // Both runs happen here, in the array's initialiser, before any check.
    const HostRun runs[] = {
        Host(store_, {QStringLiteral("--db"), store_.StoreFile(), QStringLiteral("--centre"),
                      store_.CentreFile(), QStringLiteral("--operator"), QStringLiteral("0001"),
                      QStringLiteral("--keys"), keys.fileName()}),
        Host(store_, {QStringLiteral("query"), QStringLiteral("--db"), store_.StoreFile(),
                      QStringLiteral("Select 1")}),
    };
    for (const HostRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QLatin1String("XDG_RUNTIME_DIR"))) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QLatin1String("This plugin does not support")))
            << run.output.toStdString();
    }
}

// The cash drawer's line: its settings, and its state where the printer
// answers DLE EOT 1 (bit 2 high: open).
TEST_F(StationEndToEnd, TheDrawerLineSaysWhatThePrinterReports)
{
    // The status byte the printer gives for DLE EOT 1, plus the [Drawer] Kick and Pin values.
    // Empty values leave the keys blank, which the "closed" case shows reads as pin 2.
    const struct {
        const char* name;
        char printerStatus;
        QString kick, pin;
        const char* level;
        const char* line;
    } cases[] = {
        {"closed", 0x12, {}, {}, "ok ", "cash drawer on pin 2 of the receipt printer: closed"},
        {"open", 0x16, {}, QStringLiteral("5"), "warn", "cash drawer on pin 5 of the receipt printer: open"},
        {"off", 0x16, QStringLiteral("0"), {}, "ok ", "cash drawer: off ([Drawer] Kick=0)"},
        {"a pin without a connector", 0x12, {}, QStringLiteral("3"), "FAIL", "[Drawer] Pin must be 2 or 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new printer per case with that case's status. Its port replaces the fixture printer's
        // in the INI.
        StatusPrinter printer{{{1, c.printerStatus}, {4, 0x12}}};
        store_.SetIni(QStringLiteral("Printer"), QStringLiteral("OmronPrinter"),
                      QStringLiteral("tcp://127.0.0.1:%1").arg(printer.port()));
        store_.SetIni(QStringLiteral("Drawer"), QStringLiteral("Kick"), c.kick);
        store_.SetIni(QStringLiteral("Drawer"), QStringLiteral("Pin"), c.pin);
        const HostRun run = Check(store_);
        bool seen = false;
        for (const QString& line : Lines(run, QString::fromLatin1(c.level)))
            seen = seen || line.contains(QLatin1String(c.line));
        EXPECT_TRUE(seen) << run.output.toStdString();
    }
}

// The customer display's line: none, reachable, or not reachable with its fix.
TEST_F(StationEndToEnd, TheDisplayLineSaysWhetherItCanBeReached)
{
    LoopbackReceiver display;
    const struct {
        const char* name;
        QString port;
        const char* level;
        const char* line;
    } cases[] = {
        {"none", {}, "ok ", "customer display: none"},
        {"reachable", QStringLiteral("tcp://127.0.0.1:%1").arg(display.port()), "ok ", ": reachable"},
        {"switched off", QStringLiteral("tcp://127.0.0.1:%1").arg(ClosedLoopbackPort()), "FAIL",
         ": cannot be reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_.SetIni(QStringLiteral("Display"), QStringLiteral("Port"), c.port);
        const HostRun run = Check(store_);
        bool seen = false;
        // The line must name the customer display and hold the case's text, since ": reachable"
        // alone could match another part.
        for (const QString& line : Lines(run, QString::fromLatin1(c.level)))
            seen = seen ||
                   (line.contains(QLatin1String("customer display")) && line.contains(QLatin1String(c.line)));
        EXPECT_TRUE(seen) << run.output.toStdString();
    }
    // The Port key is cleared after the last case, which set it to an unreachable address.
    store_.SetIni(QStringLiteral("Display"), QStringLiteral("Port"), QString());
}

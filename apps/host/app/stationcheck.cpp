/*
 * Runs the till's station check: a Checker tries the station INI, the sales module, the receipt
 * printer with its cash drawer and customer display, template output, the store database and what
 * needs it, the card terminal, fonts, the clock and the standby store, in that fixed order. Each
 * step turns what it finds into an ok, warning or failure line with advice. Lines are collected
 * and, when a callback is given, handed over one by one as they are made. The verdict counts only
 * failures: one or more gives status 1.
 */
#include "stationcheck.h"

#include "commandline.h"
#include "moduleloader.h"

#include "store/outbox.h"
#include "store/storehost.h"
#include "store/storerecords.h"

#include "base/inifile.h"
#include "base/stationkeys.h"
#include "devices/cardfrontend.h"
#include "devices/cardfrontendstation.h"
#include "devices/cardterminal.h"
#include "devices/cashdrawer.h"
#include "devices/customerdisplay.h"
#include "devices/printerstatus.h"
#include "hostcalls/sysparamrules.h"
#include "hostcalls/vornaclass.h"
#include "report/rollpaper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace qiantai::host {

namespace {

using Level = CheckLine::Level;

// The TLS files of [CardFrontEnd] that are named but cannot be read, and a
// certificate without its key (or the other way round); empty: none.
QString UnusableTlsFiles(const CardFrontEndSettings& settings)
{
    // Each named path is tried with exists() and then open(); empty paths are skipped. With CaFile
    // missing and CertFile set but KeyFile empty, two problems come back joined by "; ".
    QStringList problems;
    const struct {
        const char* key;
        QString path;
    } files[] = {{"CaFile", settings.caFile}, {"CertFile", settings.certFile}, {"KeyFile", settings.keyFile}};
    for (const auto& f : files) {
        if (f.path.isEmpty())
            continue;
        QFile file(f.path);
        if (!file.exists())
            problems << QStringLiteral("%1 %2 is missing").arg(QLatin1String(f.key), f.path);
        else if (!file.open(QIODevice::ReadOnly))
            problems << QStringLiteral("%1 %2 cannot be read").arg(QLatin1String(f.key), f.path);
    }
    // True when exactly one of the pair is set.
    if (settings.certFile.isEmpty() != settings.keyFile.isEmpty())
        problems << QStringLiteral("CertFile and KeyFile are given together or not at all");
    return problems.join(QStringLiteral("; "));
}

// The steps share iniPath_, set first and named in later advice, and yckqzj_, read by parameters()
// and used by frontEnd(). Each run() appends to lines_, which nothing clears.
class Checker {
public:
    using Seen = std::function<void(const CheckLine&)>;
    Checker(StationCheckOptions options, Seen seen) : options_(std::move(options)), seen_(std::move(seen)) {}

    QList<CheckLine> run()
    {
        // What the parts log while they are tried is said by the check's own
        // lines.
        QLoggingCategory::setFilterRules(QStringLiteral("qiantai.*=false"));
        // This must come first: it sets iniPath_, which the advice of later steps names.
        stationIni();
        module();
        printer();
        templateOutput();
        // The three store checks run only when the store opens; parameters() must precede
        // frontEnd() because it fills yckqzj_.
        StoreHost* host = store();
        if (host) {
            parameters(*host);
            receiptTemplates(*host);
            frontEnd();
            // The host from store() is given back once the checks that need it are done; the later
            // steps do not use it.
            host->release();
        }
        terminal();
        fonts();
        clock();
        standbyStore();
        return lines_;
    }

private:
    // Handing each line over at once lets a printing callback show progress while later probes
    // still wait on their timeouts.
    void add(const CheckLine& line)
    {
        lines_.append(line);
        if (seen_)
            seen_(line);
    }
    void ok(const QString& what) { add({Level::Ok, what, {}}); }
    void warn(const QString& what, const QString& fix) { add({Level::Warning, what, fix}); }
    void fail(const QString& what, const QString& fix) { add({Level::Failure, what, fix}); }

    // A missing INI is only a warning, since defaults apply. Each problem found is a failure
    // carrying its own line number, and the ok line appears only when there are none.
    void stationIni()
    {
        iniPath_ = StationIni::path();
        bool found = false;
        const QString text = IniFile::readText(iniPath_, &found);
        if (!found) {
            warn(QStringLiteral("station INI: no %1 in %2 or %3; every setting has its default")
                     .arg(QLatin1String(StationIni::FileName),
                          QDir::toNativeSeparators(StationIni::directory()),
                          QLatin1String(StationIni::SystemDirectory)),
                 QStringLiteral("write the station's settings to %1%2")
                     .arg(QLatin1String(StationIni::SystemDirectory), QLatin1String(StationIni::FileName)));
            return;
        }
        const QList<IniProblem> problems = CheckStationIniText(text);
        for (const IniProblem& p : problems)
            fail(QStringLiteral("station INI %1 line %2: %3").arg(iniPath_).arg(p.line).arg(p.what), p.fix);
        if (problems.isEmpty())
            ok(QStringLiteral("station INI %1").arg(iniPath_));
    }

    // When the module environment variable is set, the advice names that variable and its value;
    // otherwise it points at installing the package.
    void module()
    {
        ModuleLoader loader;
        const Result<> loaded = loader.load();
        if (loaded)
            ok(QStringLiteral("sales module %1: loaded, GetFormOne found").arg(loader.fileName()));
        else
            fail(QStringLiteral("sales module: ") + loaded.error(),
                 qEnvironmentVariableIsSet("QIANTAI_MODULE")
                     ? QStringLiteral("correct QIANTAI_MODULE (%1) or unset it to use the installed module")
                           .arg(qEnvironmentVariable("QIANTAI_MODULE"))
                     : QStringLiteral(
                           "install the package qiantai-module, or name the file with QIANTAI_MODULE"));
    }

    // An unset [Printer] key falls back to a local TCP address. The status answer decides among
    // ok, warning and two kinds of failure, and is then reused for the drawer.
    void printer()
    {
        const QString device = QStringLiteral("OmronPrinter");
        const QString uri =
            StationIni::value(QStringLiteral("Printer"), device, QStringLiteral("tcp://127.0.0.1:9100"))
                .trimmed();
        const QString what = QStringLiteral("receipt printer %1 = %2").arg(device, uri);
        const PrinterTarget target = ParsePrinterTarget(uri);
        if (target.kind == PrinterTarget::Kind::Invalid) {
            fail(what + QStringLiteral(": not a printer address"),
                 QStringLiteral("set [Printer] %1 to tcp://HOST:PORT or file:PATH in %2")
                     .arg(device, iniPath_));
            return;
        }
        const PrinterStatus s = AskPrinterStatus(target, options_.timeoutMs);
        // Ready counts as ok only if the printer answered a status query, or the target is a file,
        // which cannot answer.
        if (s.ready && (s.answered || target.kind == PrinterTarget::Kind::File)) {
            ok(what + QStringLiteral(": ") + s.text);
        } else if (s.reachable && !s.answered && target.kind == PrinterTarget::Kind::Tcp) {
            warn(what + QStringLiteral(": ") + s.text,
                 QStringLiteral(
                     "receipts may still print; turn on the printer's real-time status (DLE EOT) or "
                     "check that the address is the printer's"));
        } else if (s.reachable) {
            fail(what + QStringLiteral(": ") + s.text,
                 QStringLiteral("put paper in, close the cover and press the printer's online button"));
        } else {
            fail(what + QStringLiteral(": ") + s.text,
                 target.kind == PrinterTarget::Kind::Tcp
                     ? QStringLiteral("switch the printer on, check its network cable and address, or set "
                                      "[Printer] %1 in %2")
                           .arg(device, iniPath_)
                     : QStringLiteral("connect the printer, give this user write access (group lp), or set "
                                      "[Printer] %1 in %2")
                           .arg(device, iniPath_));
        }
        // The drawer is judged from the same status, so the printer is not queried twice.
        drawer(s);
        display();
    }

    // The customer display: none, or whether its address answers.
    void display()
    {
        // An empty Port means the station has no display, which is reported as ok and not probed.
        const DisplaySettings settings = StationDisplaySettings();
        if (settings.port.isEmpty()) {
            ok(QStringLiteral("customer display: none ([Display] Port not set)"));
            return;
        }
        const QString what =
            QStringLiteral("customer display %1 (%2)")
                .arg(settings.port, settings.chinese ? QStringLiteral("GBK") : QStringLiteral("ASCII"));
        const PrinterTarget target = DisplayTarget(settings.port);
        if (target.kind == PrinterTarget::Kind::Invalid) {
            fail(
                what + QStringLiteral(": not a display address"),
                QStringLiteral("set [Display] Port to tcp://HOST:PORT or a device path in %1").arg(iniPath_));
            return;
        }
        long code = 0;
        // Only the connect timeout is taken from the options; the other timeouts keep their
        // defaults.
        PrinterLinkTimeouts timeouts;
        timeouts.connectMs = options_.timeoutMs;
        // Opening the link is the whole test: nothing is sent to the display.
        if (OpenPrinterLink(target, timeouts, &code))
            ok(what + QStringLiteral(": reachable"));
        else
            fail(what + QStringLiteral(": cannot be reached"),
                 QStringLiteral("switch the display on and check its cable, or correct [Display] Port in %1")
                     .arg(iniPath_));
    }

    // The cash drawer on the receipt printer: its settings and, where the
    // printer reports it, whether it is open.
    void drawer(const PrinterStatus& printer)
    {
        // A settings problem is reported before Kick is read, so bad [Drawer] values fail even
        // when the drawer is off.
        QString problem;
        const DrawerSettings settings = StationDrawerSettings(&problem);
        if (!problem.isEmpty()) {
            fail(
                QStringLiteral("cash drawer: ") + problem,
                QStringLiteral("correct [Drawer] in %1 (Pin 2 or 5, OnMs and OffMs 2 to 510)").arg(iniPath_));
            return;
        }
        if (!settings.kick) {
            ok(QStringLiteral("cash drawer: off ([Drawer] Kick=0)"));
            return;
        }
        const QString what = QStringLiteral("cash drawer on pin %1 of the receipt printer").arg(settings.pin);
        // Without a status answer the drawer's state is unknown, and that is still an ok line;
        // only a reported open drawer gives a warning.
        if (!printer.answered)
            ok(what + QStringLiteral(": the printer does not report the drawer"));
        else if (DrawerOpenInStatus(printer.printerByte))
            warn(what + QStringLiteral(": open"), QStringLiteral("close the cash drawer"));
        else
            ok(what + QStringLiteral(": closed"));
    }

    // The paper width is parsed only for its warning, and the width itself is discarded. An empty
    // or "printer" Output, in any case, needs a system default printer; anything else is a PDF
    // path that must be writable.
    void templateOutput()
    {
        const QString paper = StationIni::value(QStringLiteral("Report"), QStringLiteral("PaperWidth"));
        QString paperWarning;
        RollPaperFromIni(paper, &paperWarning);
        if (!paperWarning.isEmpty())
            warn(QStringLiteral("template receipts [Report] PaperWidth = %1: ").arg(paper) + paperWarning,
                 QStringLiteral(
                     "set [Report] PaperWidth to 80 or 58, the width of the receipt roll in mm, in %1")
                     .arg(iniPath_));
        const QString output =
            StationIni::value(QStringLiteral("Report"), QStringLiteral("Output"), QStringLiteral("printer"))
                .trimmed();
        const QString what = QStringLiteral("template receipts [Report] Output = %1").arg(output);
        if (output.isEmpty() || output.compare(QLatin1String("printer"), Qt::CaseInsensitive) == 0) {
            const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
            if (printer.isNull())
                fail(what + QStringLiteral(": there is no default printer"),
                     QStringLiteral("make the receipt printer the system's default printer (CUPS: lpoptions "
                                    "-d NAME), or set [Report] Output to a PDF file path in %1")
                         .arg(iniPath_));
            else
                ok(what + QStringLiteral(": default printer %1").arg(printer.printerName()));
            return;
        }
        // A path passes if it exists and is writable, or does not exist yet and its folder is a
        // writable directory: a missing out.pdf in a writable folder is ok.
        const QFileInfo file(output);
        const QFileInfo dir(file.absolutePath());
        if ((file.exists() && file.isWritable()) || (!file.exists() && dir.isDir() && dir.isWritable()))
            ok(what + QStringLiteral(": writable"));
        else
            fail(what + QStringLiteral(": cannot be written"),
                 QStringLiteral("create the folder %1 and give this user write access, or set [Report] "
                                "Output in %2")
                     .arg(dir.absoluteFilePath(), iniPath_));
    }

    StoreHost* store()
    {
        // A location starting with "postgres" is a server URL and gets no file check; a file path
        // must exist. The password is masked in the line.
        const QString what = QStringLiteral("store database %1").arg(HidePassword(options_.store));
        const bool postgres = options_.store.startsWith(QLatin1String("postgres"));
        if (!postgres && !QFileInfo::exists(options_.store)) {
            fail(what + QStringLiteral(": no such file"),
                 QStringLiteral("give the store's database with --db, or create a demo store with "
                                "qiantai-host init-demo --db %1")
                     .arg(options_.store));
            return nullptr;
        }
        // The centre is optional and follows the same rule: an empty value skips the check.
        if (!options_.centre.isEmpty() && !options_.centre.startsWith(QLatin1String("postgres")) &&
            !QFileInfo::exists(options_.centre)) {
            fail(QStringLiteral("centre database %1: no such file").arg(options_.centre),
                 QStringLiteral("give the distribution centre's database with --centre"));
            return nullptr;
        }
        QString error;
        StoreHost* host = StoreHost::create(options_.store, options_.centre, nullptr, &error);
        if (!host) {
            // On failure StoreFix picks the advice from the error text.
            fail(what + QStringLiteral(": ") + error, StoreFix(error, postgres));
            return nullptr;
        }
        ok(what + QStringLiteral(": open, schema up to date"));
        return host;
    }

    // The parameters the sales screen asks for, read by the module's own
    // loader one at a time, so that every one it would refuse is named.
    void parameters(StoreHost& host)
    {
        // The value is kept for frontEnd(); its absence is left for StationFrontEndSettings to
        // judge.
        Stored(host, QStringLiteral("yckqzj"), &yckqzj_);
        QString unitType;
        const bool hasUnitType = Stored(host, QStringLiteral("dwlx"), &unitType);
        TVornaClass loader(&host);
        const TSysParamSet wanted = SalesScreenParams();
        QStringList missing;
        // Each wanted parameter is loaded on its own, so one refusal cannot hide the others.
        for (int i = 0; i < SysParamCount; ++i) {
            if (!wanted.contains(SysParam(i)))
                continue;
            TSysParamSet one;
            one.insert(SysParam(i));
            TSysParamRecord record;
            QString message;
            if (loader.LoadParameters(record, one, message))
                continue;
            // Without dwlx every refusal is reported under dwlx. The duplicates removed afterwards
            // collapse only entries whose messages are identical.
            const QString key = hasUnitType ? RuleKey(SysParam(i)) : QStringLiteral("dwlx");
            missing.append(QStringLiteral("%1 (%2)").arg(key, message));
        }
        missing.removeDuplicates();
        if (missing.isEmpty())
            ok(QStringLiteral("store parameters: every parameter the sales screen needs is set"));
        else
            fail(QStringLiteral("store parameters: %1 missing or wrong: %2")
                     .arg(missing.size())
                     .arg(missing.join(QStringLiteral(", "))),
                 QStringLiteral("set each with %1 KEY VALUE; the sales screen does not open without them")
                     .arg(ParamCommand()));
    }

    // Template receipts (xsxpdyfs not "1") need the store's templates of
    // both categories; the sales screen does not open without them.
    void receiptTemplates(StoreHost& host)
    {
        QString mode;
        Stored(host, QStringLiteral("xsxpdyfs"), &mode);
        // Mode "1" prints receipts as text, which needs no templates.
        if (mode == QLatin1String("1"))
            return;
        for (const char* category : {"销货单", "销货退单"}) {
            const QString name = QString::fromUtf8(category);
            DataPacket rows;
            QString error;
            // A failed lookup and an empty result are both a failure. The first missing category
            // ends the step, so at most one failure line appears.
            if (ReportTemplates(host.store(), name, &rows, &error) && rows.rowCount() > 0)
                continue;
            fail(QStringLiteral("receipt templates: %1报表模板不存在！%2").arg(name, error),
                 QStringLiteral("store the %1 template in tbReport (f_Category, f_Reportname, f_Reportinfo), "
                                "or print receipts on the text printer: %2 xsxpdyfs 1")
                     .arg(name, ParamCommand()));
            return;
        }
        ok(QStringLiteral("receipt templates: 销货单 and 销货退单 are stored"));
    }

    // The command that sets a store parameter of this store.
    QString ParamCommand() const
    {
        // The password is masked and the location quoted for the shell. --centre is added only
        // when the centre differs from the store's default one, so the usual command stays short.
        QString command =
            QStringLiteral("qiantai-host param --db ") + ShellWord(HidePassword(options_.store));
        if (!options_.centre.isEmpty() && options_.centre != DefaultCentre(options_.store))
            command += QStringLiteral(" --centre ") + ShellWord(HidePassword(options_.centre));
        return command;
    }

    // `word` as the shell reads it back (a URL's ? and & quoted).
    static QString ShellWord(const QString& word)
    {
        // Words made only of these characters stay bare; anything else is single-quoted, with each
        // inner quote written as '\''. So a?b becomes 'a?b', and it's becomes 'it'\''s'.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
        if (plain.match(word).hasMatch())
            return word;
        return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
               QLatin1Char('\'');
    }

    static QString RuleKey(SysParam member)
    {
        // The first rule for the member gives its key, and "?" comes back when no rule names it.
        for (const SysParamRule& rule : SysParamRules())
            if (rule.member == member)
                return QString::fromLatin1(rule.key);
        return QStringLiteral("?");
    }

    // Whether tbSysmsg has `key` (without regard to case), and its value.
    static bool Stored(StoreHost& host, const QString& key, QString* value)
    {
        QVariant v;
        bool found = false;
        QString error;
        // Only the column is lowered, so `key` must already be lowercase to match. `value` is set
        // even when nothing is found, and is then empty.
        host.store().scalar(QStringLiteral("SELECT f_Csz FROM tbSysmsg WHERE lower(f_Csmc) = ?"), {key}, &v,
                            &found, &error);
        *value = v.toString().trimmed();
        return found;
    }

    void frontEnd()
    {
        // The settings come from yckqzj_ and the INI. A bad TLS file ends the step only when Tls
        // is on; otherwise the probe still runs after the failure line.
        const QString what = yckqzj_.isEmpty() ? QStringLiteral("card front-end yckqzj (not set)")
                                               : QStringLiteral("card front-end yckqzj = %1").arg(yckqzj_);
        CardFrontEndSettings settings;
        QString error;
        if (!StationFrontEndSettings(yckqzj_, settings, error)) {
            fail(what + QStringLiteral(": ") + error,
                 QStringLiteral("name the card server with %1 yckqzj HOST[:PORT]").arg(ParamCommand()));
            return;
        }
        const QString files = UnusableTlsFiles(settings);
        if (!files.isEmpty()) {
            fail(what + QStringLiteral(": ") + files,
                 QStringLiteral("put the store's PEM files there, readable by the till's user, or correct "
                                "[CardFrontEnd] CaFile, CertFile and KeyFile in %1")
                     .arg(iniPath_));
            if (settings.tls)
                return;
        }
        // Milliseconds become whole seconds with a floor of one: 2500 ms gives 2 s and 500 ms
        // gives 1 s.
        settings.connectTimeoutSeconds = std::max(1, options_.timeoutMs / 1000);
        settings.readTimeoutSeconds = settings.connectTimeoutSeconds;
        // An empty request is refused by the server without looking at any
        // card: any answer shows the server is there.
        CardFrontEndClient client(settings);
        const CardFrontEndResult r = client.queryCard({});
        const QString where = QStringLiteral("%1://%2:%3")
                                  .arg(settings.tls ? QStringLiteral("https") : QStringLiteral("http"))
                                  .arg(settings.host)
                                  .arg(settings.port);
        // Connection failures are sorted by the text of their error: a till-key problem, a TLS
        // certificate problem, or no answer at all. Every other status, refusals included, proves
        // the server answers.
        if (r.status == CardFrontEndStatus::ConnectionFailed && r.error.contains(QLatin1String("TillKey")))
            fail(what + QStringLiteral(": ") + r.error,
                 QStringLiteral("set [CardFrontEnd] TillKey in %1 to this till's key in the card server's "
                                "--till-keys file")
                     .arg(iniPath_));
        else if (r.status == CardFrontEndStatus::ConnectionFailed &&
                 r.error.contains(QLatin1String("TLS 证书")))
            fail(what + QStringLiteral(": ") + r.error,
                 QStringLiteral("give this till a certificate signed by the authority of the card server's "
                                "--tls-client-ca ([CardFrontEnd] CertFile and KeyFile in %1)")
                     .arg(iniPath_));
        else if (r.status == CardFrontEndStatus::ConnectionFailed)
            fail(what + QStringLiteral(": %1 does not answer: %2").arg(where, r.error),
                 QStringLiteral(
                     "start the card server (systemctl start qiantai-cardd on its machine), let the "
                     "tills reach its port, and check [CardFrontEnd] Port and Tls in %1")
                     .arg(iniPath_));
        else
            ok(what + QStringLiteral(": %1 answers").arg(where));
    }

    void terminal()
    {
        CardTerminalSettings settings;
        // The library path defaults to the one CardTerminalSettings starts with; loading it is the
        // whole test.
        settings.library =
            StationIni::value(QStringLiteral("CardTerminal"), QStringLiteral("Library"), settings.library);
        const QString what = QStringLiteral("card terminal library %1").arg(settings.library);
        LibraryCardTerminal library(settings);
        QString error;
        if (library.load(&error))
            ok(what + QStringLiteral(": loaded, CardTrans found"));
        else
            fail(what + QStringLiteral(": ") + error,
                 QStringLiteral(
                     "install the terminal vendor's library (or the package qiantai-sldll-simulator "
                     "for tests), or set [CardTerminal] Library to its path in %1")
                     .arg(iniPath_));
    }

    void fonts()
    {
        // Only the first family found is named.
        const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (families.isEmpty())
            fail(QStringLiteral("fonts: no font for Simplified Chinese"),
                 QStringLiteral("apt-get install fonts-wqy-microhei (or fonts-noto-cjk)"));
        else
            ok(QStringLiteral("fonts: %1 for Simplified Chinese").arg(families.first()));
    }

    void clock()
    {
        // Sync defaults to on. Lacking the right to set the clock is only a warning, since the
        // clock then stays as it is.
        const bool sync = StationIni::boolValue(QStringLiteral("Clock"), QStringLiteral("Sync"), true);
        if (!sync) {
            ok(QStringLiteral("clock: [Clock] Sync = 0, the system keeps the time (NTP)"));
            return;
        }
        if (MaySetClock())
            ok(QStringLiteral("clock: [Clock] Sync = 1, set from the database server at start-up"));
        else
            warn(
                QStringLiteral("clock: [Clock] Sync = 1, but this user may not set the clock; it stays as it "
                               "is"),
                QStringLiteral("set [Clock] Sync=0 in %1 and keep the time with NTP (systemd-timesyncd), or "
                               "give qiantai-host the capability CAP_SYS_TIME")
                    .arg(iniPath_));
    }

    // With [Offline] Enabled: the age of the standby's copy, the sales
    // recorded offline that wait for the store and the conflicts kept.
    void standbyStore()
    {
        const OfflineSettings offline = ReadOfflineSettings();
        // When the standby is disabled the step adds no line at all.
        if (!offline.enabled)
            return;
        const QString what = QStringLiteral("standby store ") + offline.store;
        if (!QFileInfo::exists(offline.store)) {
            warn(what + QStringLiteral(": no copy of the store yet, the till cannot sell through an outage"),
                 QStringLiteral("start the till while the store database can be reached: it copies the store "
                                "at once"));
            return;
        }
        const SystemHostClock clock;
        QString error, copied;
        OutboxReport report;
        const std::unique_ptr<Database> standby = OpenStandby(offline.store, &clock, &error);
        // The three steps stop at the first that fails, and the warning carries that step's error.
        if (!standby || !StandbyCopyTime(*standby, &copied, &error) ||
            !ReadOutboxReport(*standby, &report, &error)) {
            warn(what + QStringLiteral(": ") + error,
                 QStringLiteral("the file must be readable and writable by the till's user alone"));
            return;
        }
        // An empty or malformed copy time gives an invalid date, read as no complete copy. Minutes
        // are whole: 5399 s ago shows 89.
        const QDateTime at = QDateTime::fromString(copied, QStringLiteral("yyyyMMddHHmmss"));
        if (!at.isValid())
            warn(what + QStringLiteral(": no complete copy of the store yet"),
                 QStringLiteral("start the till while the store database can be reached"));
        else
            ok(what + QStringLiteral(": copied %1 (%2 minutes ago)")
                          .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                          .arg(at.secsTo(clock.now()) / 60));
        if (report.waiting > 0)
            warn(what + QStringLiteral(": %1 sales recorded offline wait to be sent to the store")
                            .arg(report.waiting),
                 QStringLiteral(
                     "start the till while the store database can be reached: it sends them by itself, "
                     "oldest first"));
        // Each kept conflict gets its own warning line.
        for (const OutboxReport::Conflict& c : report.conflicts)
            warn(what + QStringLiteral(
                            ": sale %1 of cashier %2 recorded offline at %3 is kept as a conflict: %4")
                            .arg(c.number, c.cashier, c.recorded, c.reason),
                 QStringLiteral("the store holds other content under this number: compare the two and settle "
                                "it by hand; the sale stays in the standby's outbox"));
        // The summary ok appears only when the copy is complete and nothing waits or conflicts.
        if (at.isValid() && report.waiting == 0 && report.conflicts.isEmpty())
            ok(what + QStringLiteral(": no sales waiting, no conflicts"));
    }

    // Whether the process holds CAP_SYS_TIME (bit 25 of CapEff). Files of
    // /proc have no size: they are read to their end, never asked atEnd().
    static bool MaySetClock()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        // The mask follows the seven characters of "CapEff:" and is read as hex:
        // "CapEff:\t0000000002000000" has bit 25 set and gives true. A missing or unparsable line
        // gives false.
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("CapEff:")) {
                bool parsed = false;
                const qulonglong caps = line.mid(7).trimmed().toULongLong(&parsed, 16);
                return parsed && (caps & (1ULL << 25)) != 0;
            }
        }
        return false;
    }

    // The fix for a store that does not open, by what went wrong.
    static QString StoreFix(const QString& error, bool postgres)
    {
        // The checks go from the most specific text to the least, and the fallback is chosen by
        // database kind.
        if (error.contains(QLatin1String("qiantai-host migrate")))
            return QStringLiteral("let the database's owner run the qiantai-host migrate named above "
                                  "(docs/deployment.md)");
        if (error.contains(QLatin1String("not a database")) || error.contains(QLatin1String("malformed")))
            return QStringLiteral("the file is damaged or is not a store database: restore the store from "
                                  "its last backup");
        if (postgres)
            return QStringLiteral(
                "check the server and the URL, the till's password in ~/.pgpass (or "
                "PGPASSFILE) and that the till's role has the grants of docs/deployment.md");
        return QStringLiteral("check the file and its folder are readable and writable by this user");
    }

    // A postgresql:// URL without its password.
    static QString HidePassword(const QString& location)
    {
        QString shown = location;
        shown.replace(QRegularExpression(QStringLiteral("(://[^:/@]*:)[^@]*@")), QStringLiteral("\\1***@"));
        return shown;
    }

    StationCheckOptions options_;
    Seen seen_;
    // Empty until stationIni() runs, and yckqzj_ stays empty unless the store opened.
    QString iniPath_;
    QString yckqzj_;
    QList<CheckLine> lines_;
};

} // namespace

// Without a callback the lines are only returned; printing is left to PrintStationCheck.
QList<CheckLine> CheckStation(const StationCheckOptions& options)
{
    return Checker(options, {}).run();
}

namespace {

// The level is padded to six columns, and the advice, when present, is indented beneath its line.
void PrintLine(const CheckLine& line, QTextStream& out)
{
    switch (line.level) {
    case Level::Ok:
        out << "ok    ";
        break;
    case Level::Warning:
        out << "warn  ";
        break;
    case Level::Failure:
        out << "FAIL  ";
        break;
    }
    out << line.what << '\n';
    if (!line.fix.isEmpty())
        out << "      fix: " << line.fix << '\n';
}

// Warnings never change the result: any failure gives status 1, and none gives 0.
int PrintVerdict(const QList<CheckLine>& lines, QTextStream& out)
{
    int failures = 0;
    for (const CheckLine& line : lines)
        failures += line.level == Level::Failure ? 1 : 0;
    if (failures == 0)
        out << "the till can sell" << Qt::endl;
    else
        out << "the till cannot sell: " << failures << (failures == 1 ? " failure" : " failures") << Qt::endl;
    return failures == 0 ? 0 : 1;
}

} // namespace

// Prints lines collected earlier in the same format that RunStationCheck prints live.
int PrintStationCheck(const QList<CheckLine>& lines, QTextStream& out)
{
    for (const CheckLine& line : lines)
        PrintLine(line, out);
    return PrintVerdict(lines, out);
}

int RunStationCheck(const StationCheckOptions& options, QTextStream& out)
{
    // Each line is printed and flushed as it is made, so the operator sees progress during slow
    // probes; the verdict follows once all steps are done.
    const QList<CheckLine> lines = Checker(options, [&out](const CheckLine& line) {
                                       PrintLine(line, out);
                                       out.flush();
                                   }).run();
    return PrintVerdict(lines, out);
}

} // namespace qiantai::host

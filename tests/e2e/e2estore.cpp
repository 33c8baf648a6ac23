/*
 * Gives the end-to-end tests a throwaway store. E2EStore makes a temporary directory, writes the
 * ini file the programs read from there, and has the built qiantai-host run init-demo on the store
 * and centre files. Programs come from the bin directory under QIANTAI_BUILD_DIR and run with
 * stdout and stderr merged. Tests can then run the host against that store, read or change the
 * SQLite files directly, and start qiantai-cardd, whose port is written into the store so later
 * host runs reach it.
 */
#include "e2estore.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUuid>

#include <gtest/gtest.h>

namespace qiantai::test {

namespace {

QString BuildDir()
{
    return qEnvironmentVariable("QIANTAI_BUILD_DIR");
}

// Runs a program to its end; false with the output in `error`.
bool RunToEnd(const QString& program, const QStringList& args, QString& error, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Success means a normal exit with code 0 within the timeout; otherwise the process is killed
    // and waited for before its output is read, so error holds the command line and what it
    // printed.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

// The programs log everything, and each test program keeps what they wrote
// in the file named by QIANTAI_E2E_LOG (emptied when the program starts),
// for the test that reads the logs for card data and passwords.
const QString LogRules = QStringLiteral("qiantai.*=true");

void KeepLog(const QString& text)
{
    // The first write in a test process truncates the log and later writes append; with
    // QIANTAI_E2E_LOG unset nothing is written and the flag stays false.
    static bool started = false;
    const QString path = qEnvironmentVariable("QIANTAI_E2E_LOG");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | (started ? QIODevice::Append : QIODevice::Truncate)))
        f.write(text.toUtf8());
    started = true;
}

} // namespace

ScreenDump ScreenDump::Read(const QString& path)
{
    ScreenDump d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    // Lines are kind, name, then a value whose own tabs are kept by joining the rest back; a
    // missing file gives an empty dump, and short lines or unknown kinds are skipped.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 3)
            continue;
        const QString kind = fields.takeFirst();
        const QString name = fields.takeFirst();
        if (kind == QLatin1String("label")) {
            // labels_ keeps a label's last text, allLabels_ every text it had in file order.
            d.labels_[name] = fields.join(QLatin1Char('\t'));
            d.allLabels_[name].append(d.labels_[name]);
        } else if (kind == QLatin1String("edit"))
            d.edits_[name] = fields.join(QLatin1Char('\t'));
        else if (kind == QLatin1String("row") && !fields.isEmpty()) {
            // The third field is the row index and the rest its cells, so row, cart, 0, A, B makes
            // cart's rows [[A,B]].
            const int row = fields.takeFirst().toInt();
            QList<QStringList>& rows = d.rows_[name];
            if (row == 0)
                rows.clear(); // a later view of the same name replaces it
            rows.append(fields);
        }
    }
    return d;
}

QString E2EStore::Program(const QString& name)
{
    return BuildDir() + QStringLiteral("/bin/") + name;
}

QString E2EStore::Library(const QString& name)
{
    return BuildDir() + QStringLiteral("/lib/") + name;
}

E2EStore::E2EStore()
{
    // Without a directory nothing is written and init-demo never runs.
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary directory");
        return;
    }
    ini_[QStringLiteral("Printer")][QStringLiteral("OmronPrinter")] =
        QStringLiteral("file:") + Path(QStringLiteral("receipt.prn"));
    ini_[QStringLiteral("Report")][QStringLiteral("Output")] = Path(QStringLiteral("receipt.pdf"));
    ini_[QStringLiteral("CardTerminal")][QStringLiteral("Library")] = Library(QStringLiteral("libsldll.so"));
    ini_[QStringLiteral("Clock")][QStringLiteral("Sync")] = QStringLiteral("0");
    writeIni();
    // ok_ records whether init-demo exited cleanly; error_ holds its output otherwise.
    ok_ = RunToEnd(Program(QStringLiteral("qiantai-host")),
                   {QStringLiteral("init-demo"), QStringLiteral("--db"), StoreFile(),
                    QStringLiteral("--centre"), CentreFile(), QStringLiteral("-platform"),
                    QStringLiteral("offscreen")},
                   error_);
}

E2EStore::~E2EStore()
{
    // The terminal variable is cleared only if this store set it; the card server gets five
    // seconds after terminate before it is killed, and its remaining output goes to the log.
    if (terminalConfigured_)
        qunsetenv("QIANTAI_CARDTERM_CONFIG");
    if (cardd_) {
        cardd_->terminate();
        if (!cardd_->waitForFinished(5000)) {
            cardd_->kill();
            cardd_->waitForFinished();
        }
        KeepLog(QString::fromUtf8(cardd_->readAll()));
    }
}

QString E2EStore::Path(const QString& name) const
{
    return dir_.filePath(name);
}

void E2EStore::SetIni(const QString& section, const QString& key, const QString& value)
{
    ini_[section][key] = value;
    writeIni();
}

void E2EStore::writeIni()
{
    QFile f(Path(QStringLiteral("Quelmarpos.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&f);
    for (auto s = ini_.cbegin(); s != ini_.cend(); ++s) {
        out << '[' << s.key() << "]\n";
        for (auto k = s->cbegin(); k != s->cend(); ++k)
            out << k.key() << '=' << k.value() << '\n';
    }
}

HostRun E2EStore::RunHost(const QString& operatorCode, const QString& password, const QString& keys,
                          int timeoutMs)
{
    HostRun result;
    const QString script =
        Path(QStringLiteral("keys-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(keys.toUtf8()) < 0) {
        result.output = QStringLiteral("cannot write ") + script;
        return result;
    }
    f.close();
    // The password travels in the environment set by RunCommand, not on the command line.
    return RunCommand({QStringLiteral("--db"), StoreFile(), QStringLiteral("--centre"), CentreFile(),
                       QStringLiteral("--operator"), operatorCode, QStringLiteral("--keys"), script},
                      password, timeoutMs);
}

HostRun RunBuiltProgram(const QString& name, const QStringList& args, const QProcessEnvironment& env,
                        int timeoutMs)
{
    HostRun result;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(E2EStore::Program(name), args);
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    result.output = QString::fromUtf8(p.readAll());
    // The status is set only when the program ended on its own within the timeout; output read
    // after a kill is still returned.
    if (finished && p.exitStatus() == QProcess::NormalExit)
        result.status = p.exitCode();
    return result;
}

HostRun E2EStore::RunCommand(const QStringList& args, const QString& password, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The ini directory is passed with a trailing slash.
    env.insert(QStringLiteral("QIANTAI_INI_DIR"), dir_.path() + QLatin1Char('/'));
    env.insert(QStringLiteral("QIANTAI_PASSWORD"), password);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), LogRules);
    const HostRun result = RunBuiltProgram(QStringLiteral("qiantai-host"), args, env, timeoutMs);
    KeepLog(result.output);
    return result;
}

QList<QStringList> E2EStore::run(const QString& file, const QString& sql, bool rows)
{
    QList<QStringList> result;
    const QString name = QStringLiteral("e2e-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Lets the query wait up to five seconds while a program still holds the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            // Errors are recorded as test failures without stopping the test, and the result is
            // then empty.
            ADD_FAILURE() << "cannot open " << file.toStdString() << ": "
                          << db.lastError().text().toStdString();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            } else if (rows) {
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i).toString();
                    result << row;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QList<QStringList> E2EStore::Query(const QString& sql)
{
    return run(StoreFile(), sql, true);
}

void E2EStore::Exec(const QString& sql)
{
    run(StoreFile(), sql, false);
}

QList<QStringList> E2EStore::QueryCards(const QString& sql)
{
    return run(CardsFile(), sql, true);
}

bool E2EStore::ConfigureTerminal(const QString& json)
{
    QFile config(Path(QStringLiteral("cardterm.json")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(json.toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write ") + config.fileName();
        return false;
    }
    config.close();
    // Set in this test process, so every program started afterwards inherits it until the
    // destructor clears it.
    qputenv("QIANTAI_CARDTERM_CONFIG", config.fileName().toUtf8());
    terminalConfigured_ = true;
    return true;
}

bool E2EStore::StartCardServer(const QStringList& extra)
{
    const QString cardd = Program(QStringLiteral("qiantai-cardd"));
    // The card database is filled with demo data by a separate run that must exit cleanly before
    // the server starts.
    if (!RunToEnd(cardd, {QStringLiteral("--db"), CardsFile(), QStringLiteral("--init-demo")}, error_))
        return false;
    cardd_ = std::make_unique<QProcess>();
    cardd_->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), LogRules);
    cardd_->setProcessEnvironment(env);
    // The tills and the day report all call from 127.0.0.1; the report
    // reads the whole store's journal.
    cardd_->start(cardd,
                  QStringList{QStringLiteral("--db"), CardsFile(), QStringLiteral("--listen"),
                              QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--report-tills"), QStringLiteral("127.0.0.1")} +
                      extra);
    // It names its port once it listens (log lines may come before).
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)\n"));
    QString banner;
    QRegularExpressionMatch m;
    // Port 0 leaves the port to the system, so it is read back from the output; output is
    // accumulated and matched as a whole because the line may arrive in pieces, and the wait stops
    // after ten seconds with no new output.
    while (!(m = listening.match(banner)).hasMatch() && cardd_->waitForReadyRead(10000))
        banner += QString::fromUtf8(cardd_->readAll());
    KeepLog(banner);
    if (!m.hasMatch()) {
        error_ = QStringLiteral("qiantai-cardd did not start: ") + banner;
        return false;
    }
    // The store's yckqzj parameter, matched in any case, gets the real port, so later host runs
    // reach this server.
    Exec(QStringLiteral("UPDATE tbSysmsg SET f_Csz = '127.0.0.1:%1' WHERE lower(f_Csmc) = 'yckqzj'")
             .arg(m.captured(1)));
    return true;
}

} // namespace qiantai::test

#include "windowcommand.h"

#include "commands.h"
#include "databasewait.h"
#include "hostwindow.h"

#include "store/demodata.h"
#include "store/limitedoffers.h"
#include "store/standbystore.h"

#include "base/inifile.h"
#include "base/logcategories.h"
#include "keyscript/keyrobot.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace qiantai::host {
namespace {

bool StoreIsEmpty(StoreHost& host)
{
    QVariant v;
    bool found = false;
    QString error;
    return host.store().scalar(QStringLiteral("SELECT 1 FROM tbSysmsg"), {}, &v, &found, &error) && !found;
}

// The store to show: with --init-demo created (and filled when empty).
StoreHostHandle OpenWindowStore(const HostCommandLine& line, QTextStream& err)
{
    QString error;
    StoreHostHandle host(OpenStoreHostWaiting(
        line.store, line.centre, line.initDemo ? OpenMode::Migrate : OpenMode::Existing, &error));
    if (!host) {
        err << error << Qt::endl;
        return host;
    }
    if (line.initDemo && StoreIsEmpty(*host)) {
        DemoOptions options;
        options.generatedProducts = line.products;
        if (!CreateDemoStore(host->context(), options, &error)) {
            err << error << Qt::endl;
            return nullptr;
        }
    }
    if (!AdvanceAccountingMonth(host->context(), &error)) {
        err << error << Qt::endl;
        // Tills have no right to create tables; the owner makes each month's.
        if (host->store().backend() == SqlBackend::Postgres)
            err << QStringLiteral("新月份的表由数据库的所有者运行 qiantai-host migrate --db ") << line.store
                << QStringLiteral(" 建立") << Qt::endl;
        return nullptr;
    }
    host->startStandby(ReadOfflineSettings());
    // What this till reserved before it stopped belongs to no open document.
    int released = 0;
    if (!ReleaseTillReservations(host->context(), &released, &error))
        qCWarning(lcStartup).noquote()
            << "limited-offer reservations of" << host->context().till << "not released:" << error;
    else if (released > 0)
        qCInfo(lcStartup).noquote() << released << "limited-offer reservations of" << host->context().till
                                    << "released";
    return host;
}

// The operator's password from QIANTAI_PASSWORD or a prompt.
Result<> Login(StoreHost& host, const QString& operatorCode)
{
    QString password = qEnvironmentVariable("QIANTAI_PASSWORD");
    if (!qEnvironmentVariableIsSet("QIANTAI_PASSWORD")) {
        bool ok = false;
        password = QInputDialog::getText(nullptr, QStringLiteral("登录"),
                                         QStringLiteral("操作员") + operatorCode + QStringLiteral("的密码:"),
                                         QLineEdit::Password, QString(), &ok);
        if (!ok)
            return Failure{QString()};
    }
    return CheckLogin(host, operatorCode, password);
}

// Ends the process at once: the module may be inside its own modal
// dialogs, whose flows would start new ones as each event loop is left.
// Nothing is being written then; the store's own writes are committed
// transactions.
[[noreturn]] void EndNow(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

// The script starts before the module opens: opening already shows the
// sales method picker modally. The program ends with status 0 when the
// module closes, 1 when the script fails or the module closes before it is
// typed whole, 3 when the script has ended and the module is still open ten
// seconds later.
Result<> StartKeyScript(const QString& path, keyscript::KeyRobot& robot, QTimer& stillOpen)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Failure{QStringLiteral("cannot read key script ") + path};
    stillOpen.setSingleShot(true);
    stillOpen.setInterval(10000);
    QObject::connect(&stillOpen, &QTimer::timeout, qApp, [] {
        std::fprintf(stderr, "key script ended and the sales module is still open\n");
        EndNow(3);
    });
    QObject::connect(&robot, &keyscript::KeyRobot::finished, qApp, [&robot, &stillOpen](bool ok) {
        if (ok) {
            stillOpen.start();
            return;
        }
        std::fprintf(stderr, "key script: %s\n", robot.error().toLocal8Bit().constData());
        EndNow(1);
    });
    if (!robot.start(QString::fromUtf8(file.readAll())))
        return Failure{QStringLiteral("key script: ") + robot.error()};
    return {};
}

// False (and said) when the module closed before the key script had typed
// all of its steps: what the script was to do was not done.
bool ScriptTypedWhole(const keyscript::KeyRobot& robot, const HostCommandLine& line)
{
    if (line.keys.isEmpty() || !robot.isRunning() || robot.stepsDone() >= robot.stepCount())
        return true;
    std::fprintf(stderr,
                 "key script: the sales module closed before the script ended (%d of %d steps done)\n",
                 robot.stepsDone(), robot.stepCount());
    return false;
}

} // namespace

int RunHostWindow(const HostCommandLine& line)
{
    QTextStream err(stderr);
    qCInfo(lcStartup).noquote() << "qiantai-host" << QCoreApplication::applicationVersion() << "station INI"
                                << StationIni::path();
    StoreHostHandle host = OpenWindowStore(line, err);
    if (!host)
        return 1;
    HostWindow window(host.get());
    if (!line.operatorCode.isEmpty())
        if (const Result<> login = Login(*host, line.operatorCode); !login) {
            if (!login.error().isEmpty())
                err << login.error() << Qt::endl;
            return 1;
        }
    if (line.fullScreen) {
        window.showFullScreen();
    } else {
        window.resize(1024, 768);
        window.show();
    }
    keyscript::KeyRobot robot;
    QTimer stillOpen;
    if (!line.keys.isEmpty())
        if (const Result<> started = StartKeyScript(line.keys, robot, stillOpen); !started) {
            err << started.error() << Qt::endl;
            return 2;
        }
    if (!line.operatorCode.isEmpty()) {
        if (const Result<> opened = window.openDirectly(line.operatorCode); !opened) {
            err << opened.error() << Qt::endl;
            return 1;
        }
        // Opening runs the first dialogs itself: the module may have closed.
        if (!window.moduleOpen())
            return ScriptTypedWhole(robot, line) ? 0 : 1;
    }
    const int status = QApplication::exec();
    return status == 0 && !ScriptTypedWhole(robot, line) ? 1 : status;
}

} // namespace qiantai::host

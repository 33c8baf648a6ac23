/*
 * Lets a benchmark drive the sales module's main screen. Open writes a temporary ini, installs a
 * clock that refuses to be set and switches the store to text receipts. It then opens the module
 * through a TimedHost while a key robot types BeginStorePickup, and keeps the visible TFrmMain.
 * TimedHost records when each host call starts and ends, so time spent inside the host can be
 * summed up to a given point. The destructor undoes the process-wide state Open set.
 */
#include "salesscreen.h"

#include "keyscript/keyrobot.h"

#include "devices/systemclock.h"
#include "entry/getformone.h"
#include "sale/salesession.h"
#include "screens/sales/frmmain.h"
#include "screens/sales/salegrid.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <cstdio>

namespace qiantai::bench {

// Typed by the robot while the module opens; Open fails if the robot does not finish.
const char* const BeginStorePickup = "<Enter><wait 20>0101<Enter><Enter>1001<Enter><Enter><wait 20>";

namespace {

// The machine's time; setting the clock is always refused.
class ReadOnlyClock : public SystemClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    bool Set(const QDateTime&) override { return false; }
};

} // namespace

QVariant TimedHost::invoke(int dispId, QVariantList& args)
{
    // Taken before the inner call, so the recorded span covers the whole call.
    const Clock::time_point start = Clock::now();
    QVariant answer = inner_->invoke(dispId, args);
    calls_.push_back({start, Clock::now()});
    // QIANTAI_BENCH_SLOW_MS: calls slower than that are named on stderr.
    static const int slowMs = qEnvironmentVariableIntValue("QIANTAI_BENCH_SLOW_MS");
    const double ms = std::chrono::duration<double, std::milli>(calls_.back().end - start).count();
    if (slowMs > 0 && ms > slowMs)
        std::fprintf(stderr, "host call %d took %.1f ms: %s\n", dispId, ms,
                     qPrintable(args.value(0).toString().simplified().left(200)));
    return answer;
}

// Only calls that ended by `until` count: with a 2 ms call ending before it and a 3 ms call ending
// after, the sum is 2.
double TimedHost::msInsideUntil(Clock::time_point until) const
{
    double ms = 0;
    for (const Call& c : calls_)
        if (c.end <= until)
            ms += std::chrono::duration<double, std::milli>(c.end - c.start).count();
    return ms;
}

SalesScreen::~SalesScreen()
{
    // screen_ stays null when Open failed before finding the screen.
    if (screen_ && !screen_->Closed())
        screen_->close();
    // Runs pending events and deferred deletions now, while the module clock and the ini variable
    // are still set.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Override cursors stack, so each one is restored until none is left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    SetModuleClock(nullptr);
    qunsetenv("QIANTAI_INI_DIR");
    // host_ is null when Open returned before creating it.
    if (host_)
        host_->release();
}

std::unique_ptr<SalesScreen> SalesScreen::Open(BenchStore& store, int printerPort, QString* error)
{
    // `error` is written on every failure path, so it must not be null.
    std::unique_ptr<SalesScreen> s(new SalesScreen);
    if (!s->iniDir_.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return nullptr;
    }
    QFile ini(s->iniDir_.filePath(QStringLiteral("Quelmarpos.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + ini.fileName();
        return nullptr;
    }
    ini.write(
        QStringLiteral("[Clock]\nSync=0\n[Printer]\nOmronPrinter=tcp://127.0.0.1:%1\n[Report]\nOutput=%2\n"
                       "[Checkout]\nRecordPause=0\n")
            .arg(printerPort)
            .arg(s->iniDir_.filePath(QStringLiteral("receipt.pdf")))
            .toUtf8());
    ini.close();
    qputenv("QIANTAI_INI_DIR", s->iniDir_.path().toUtf8());
    // Static, so it outlives every SalesScreen; the destructor sets the module clock back to null.
    static ReadOnlyClock clock;
    SetModuleClock(&clock);

    // Text receipts on the station printer.
    if (!store.host().store().exec(
            QStringLiteral("UPDATE tbSysmsg SET f_Csz = '1' WHERE f_Csmc = 'xsxpdyfs'"), {}, error))
        return nullptr;

    // The host's own window is on screen, as in a real host.
    s->hostWindow_.resize(1024, 768);
    s->hostWindow_.show();
    s->host_ = new TimedHost(&store.host());
    // Builds a length-prefixed string, the count byte first: "0001" becomes {4, '0', '0', '0',
    // '1'}.
    const QByteArray op("0001");
    std::vector<unsigned char> shortString(1 + op.size());
    shortString[0] = static_cast<unsigned char>(op.size());
    std::copy(op.begin(), op.end(), shortString.begin() + 1);
    // The robot is started before OpenSalesModule so that it types into the dialogs the opening
    // shows; waitDone is checked only after the module returns.
    keyscript::KeyRobot robot;
    robot.start(QString::fromLatin1(BeginStorePickup));
    OpenSalesModule(&s->hostWindow_, &s->hostControl_, shortString.data(), 0, s->host_);
    const bool typed = robot.waitDone();
    // If several visible TFrmMain windows exist, the last one found is kept.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TFrmMain*>(w); m && m->isVisible())
            s->screen_ = m;
    if (!s->screen_ || !s->screen_->StartupOk() || !typed) {
        *error = QStringLiteral("the sales screen did not open: ") + robot.error();
        return nullptr;
    }
    QApplication::processEvents();
    return s;
}

TSaleGrid& SalesScreen::grid() const
{
    return *screen_->Grid();
}

void SalesScreen::key(int key) const
{
    QWidget* target = keyscript::KeyTarget();
    // Keys go to the key script's current target, or to the screen when no window is active.
    QTest::keyClick(target ? target : screen_, Qt::Key(key));
}

void SalesScreen::type(const QString& text) const
{
    // The target is looked up again for each character, because one key may open or close a
    // dialog.
    for (QChar c : text) {
        QWidget* target = keyscript::KeyTarget();
        QTest::keyClick(target ? target : screen_, c.toLatin1());
    }
}

void SalesScreen::repaintGrid() const
{
    grid().viewport()->repaint();
}

bool SalesScreen::script(const QString& keys, QString* error) const
{
    keyscript::KeyRobot robot;
    // A failed start and an unfinished script both return false; an empty robot error gets its own
    // text.
    if (!robot.start(keys) || !robot.waitDone()) {
        *error = robot.error().isEmpty() ? QStringLiteral("key script did not end") : robot.error();
        return false;
    }
    // After the last dialog closed no window may be active: the screen is
    // activated, as a window manager would, and takes the keyboard back.
    if (!keyscript::KeyTarget()) {
        screen_->activateWindow();
        QApplication::processEvents();
    }
    return true;
}

bool SalesScreen::clearLines(QString* error) const
{
    // An empty sale needs no F5 and its question.
    if (screen_->session().SaleLines().IsEmpty())
        return true;
    // The question takes the focus, which ends an open cell editor while
    // F5 is still being delivered to it: F5 goes to the grid itself.
    grid().CancelEditor();
    if (!script(QStringLiteral("<F5><wait 20><Enter><wait 20>"), error))
        return false;
    // The script can end without the lines being removed, so the count is checked again.
    if (!screen_->session().SaleLines().IsEmpty()) {
        *error = QStringLiteral("F5 left lines");
        return false;
    }
    return true;
}

int SalesScreen::lineCount() const
{
    return screen_->session().SaleLines().Count();
}

} // namespace qiantai::bench

/*
 * Drives the sales module's entry point, OpenSalesModule, against a StoreFixture host and checks
 * the single screen it opens. The checks cover the session fields taken from the call, the host
 * object's reference count, the blank override cursor and the close notification that reaches the
 * host control. Each test answers the begin-sale dialogs with a ModalScript set up before the
 * call, then finds the screen among the visible top-level TFrmMain widgets. The fixture installs a
 * test clock in its constructor and restores the previous one in its destructor. TearDown closes
 * any screen left open, flushes deferred deletes and pops every override cursor, so each test
 * starts clean. A last test loads the built shared library and checks which symbols it exports.
 */
#include "devices/systemclock.h"
#include "entry/getformone.h"
#include "qiantai/dispids.h"
#include "qiantai/entry.h"
#include "sale/salesession.h"
#include "screens/lookups/frminfo.h"
#include "screens/sales/frmmain.h"

#include "modalscript.h"
#include "storefixture.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLibrary>

#include <gtest/gtest.h>

#include <vector>

using namespace qiantai;
using qiantai::test::FakeHost;
using qiantai::test::ModalScript;
using qiantai::test::StoreFixture;

// Store pickup, salesperson 2001: the begin-sale dialogs answered.
const QString BeginSale = QStringLiteral("<Enter>2001<Enter><Enter>");

namespace {

// The host's container window: counts close notifications.
class HostControl : public QWidget {
public:
    // Incremented once per ScreenClosedEventType event; the tests expect 1 after the first close
    // and 2 after a second screen closes on the same control.
    int closed = 0;
    bool event(QEvent* e) override
    {
        // Counting does not consume the event: every event, the close notification included, still
        // reaches QWidget::event.
        if (e->type() == ScreenClosedEventType)
            ++closed;
        return QWidget::event(e);
    }
};

// Builds a length-prefixed byte string with no terminator: the first byte holds the length and the
// bytes follow. For "1001" the result is five bytes, 4 and then the four digits. The length must
// fit in that single byte.
std::vector<unsigned char> ShortString(const QByteArray& bytes)
{
    std::vector<unsigned char> s(1 + bytes.size());
    s[0] = static_cast<unsigned char>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), s.begin() + 1);
    return s;
}

// Collects each visible top-level TFrmMain. A screen that close() has hidden but that is still
// waiting for deferred deletion is not counted, so tests can check for emptiness right after
// closing.
QList<TFrmMain*> OpenScreens()
{
    QList<TFrmMain*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TFrmMain*>(w); m && m->isVisible())
            out.append(m);
    return out;
}

// The sale context of the one open screen.
SaleSession& OpenSession()
{
    // value(0) gives null when no screen is open, so callers first make sure one is, as the tests
    // do by asserting the count.
    return OpenScreens().value(0)->session();
}

// The store fixture's server time: the start-up finds no clock to set.
class FixtureTimeClock : public SystemClock {
public:
    // Each call builds a temporary StoreFixture only to read its serverTime, so the module's clock
    // agrees with the time the host fixture reports.
    QDateTime Now() const override { return StoreFixture().serverTime; }
    bool Set(const QDateTime&) override { return false; }
};

class GetFormOneTest : public ::testing::Test {
protected:
    // The current module clock is saved before the fixture clock replaces it, and the destructor
    // puts it back. The destructor body runs before the members are destroyed, so clock is still
    // alive while the swap is undone.
    GetFormOneTest() : previousClock(&ModuleClock()) { SetModuleClock(&clock); }
    ~GetFormOneTest() override { SetModuleClock(previousClock); }

    // Closes the screens a test left open, then runs pending events and deferred deletes so those
    // screens and their sessions are gone before the next test. It pops override cursors until
    // none remains, because an open screen sets one.
    void TearDown() override
    {
        for (TFrmMain* m : OpenScreens())
            m->close();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // Opens the module and types `keys` into the dialogs it shows.
    void Open(FakeHost* host, const QByteArray& op = "1001", int32_t ignored = 0,
              const QString& keys = BeginSale)
    {
        // s has to live through the call, because the module reads the length-prefixed code
        // through the raw pointer.
        auto s = ShortString(op);
        // The script exists before the call, so its keys answer the modal dialogs shown while the
        // call runs; the test then expects done().
        ModalScript script(keys);
        OpenSalesModule(&app, &control, s.data(), ignored, host);
        EXPECT_TRUE(script.done());
    }
    // Calls the entry point without a ModalScript, for the case where a screen is already open and
    // no dialog should appear.
    void OpenAgain(FakeHost* host)
    {
        auto s = ShortString("1001");
        OpenSalesModule(&app, &control, s.data(), 0, host);
    }

    FixtureTimeClock clock;
    SystemClock* previousClock;
    // app and control are passed as the host application handle and container; the session must
    // keep these same addresses.
    QWidget app;
    HostControl control;
};

} // namespace

TEST_F(GetFormOneTest, OpensOneScreenAndStoresTheHostBoundary)
{
    auto* host = new StoreFixture;
    // 12345 goes in the argument named ignored; no outcome checked below depends on it.
    Open(host, "1001", 12345);
    ASSERT_EQ(OpenScreens().size(), 1);
    EXPECT_TRUE(OpenScreens().first()->StartupOk());
    // Djh must equal the number the fixture hands out, which shows that start-up took a document
    // number from the host.
    EXPECT_EQ(OpenSession().Djh, host->nextDocumentNumber);
    EXPECT_EQ(OpenSession().Syybm, QStringLiteral("1001"));
    EXPECT_EQ(OpenSession().HostAppHandle, &app);
    EXPECT_EQ(OpenSession().HostControl, &control);
    EXPECT_EQ(OpenSession().HostObject.get(), host);
    EXPECT_EQ(host->refCount(), 2); // ours and the session's
    EXPECT_EQ(OpenSession().OwnerWindow, nullptr);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // While the screen is open, the pointer is hidden by a blank override cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

    // A second call while the screen is open builds no second screen.
    auto* other = new StoreFixture;
    OpenAgain(other);
    EXPECT_EQ(OpenScreens().size(), 1);
    EXPECT_EQ(OpenSession().HostObject.get(), host);
    // The test created both hosts and releases the references it holds on them.
    other->release();
    host->release();
}

TEST_F(GetFormOneTest, ClosingNotifiesTheHostOnceAndShowsThePointer)
{
    auto* host = new StoreFixture;
    Open(host);
    ASSERT_EQ(OpenScreens().size(), 1);
    // Closing must notify control exactly once, remove the override cursor and leave no visible
    // screen.
    OpenScreens().first()->close();
    EXPECT_EQ(control.closed, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(OpenScreens().isEmpty());

    // Opening again builds a fresh screen on the newly passed host object
    // and releases the earlier one.
    auto* second = new StoreFixture;
    Open(second);
    EXPECT_EQ(OpenScreens().size(), 1);
    EXPECT_EQ(OpenSession().HostObject.get(), second);
    // The first screen's sale context went with the screen.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the deferred delete has run, only the test's own reference to the first host remains.
    EXPECT_EQ(host->refCount(), 1);
    OpenScreens().first()->close();
    // Both screens report to the same control, so the count now reaches 2.
    EXPECT_EQ(control.closed, 2);
    host->release();
    second->release();
}

TEST_F(GetFormOneTest, FailedStartupClosesAtOnceAndBeginsNoDocument)
{
    auto* host = new StoreFixture;
    host->currentYearMonth = QStringLiteral("200405"); // the month is not closed yet
    QString told;
    auto s = ShortString("1001");
    // The callback looks at each modal widget the script meets and records the message of the
    // TfrmInfo box; the single <Enter> dismisses that box.
    ModalScript script(QStringLiteral("<Enter>"), [&](QWidget* w) {
        if (auto* box = qobject_cast<TfrmInfo*>(w))
            told = box->message();
    });
    OpenSalesModule(&app, &control, s.data(), 0, host);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(told, QStringLiteral("系统尚未结转不能销售")); // the stop, not the sales method picker
    // Pending events run first, so any close that the failed start-up queued has taken effect
    // before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(OpenScreens().isEmpty());
    EXPECT_EQ(control.closed, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // No document number of either kind was requested, so the failure stops start-up before a
    // document begins.
    EXPECT_EQ(host->count(dispid::AllocateDocumentNumber), 0);
    EXPECT_EQ(host->count(dispid::AllocateDeliveryDocumentNumber), 0);
    // The screen went with its sale context, which held the host object.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host->refCount(), 1);
    host->release();
}

TEST_F(GetFormOneTest, ResizeEventSizesPanelMain)
{
    auto* host = new StoreFixture;
    Open(host);
    TFrmMain* screen = OpenScreens().value(0);
    ASSERT_NE(screen, nullptr);
    // PanelResizeEvent takes the height first and then the width: 600 becomes PanelMain's height
    // and 800 its width.
    PanelResizeEvent resize(600, 800);
    QApplication::sendEvent(screen, &resize);
    EXPECT_EQ(screen->PanelMain()->height(), 600);
    EXPECT_EQ(screen->PanelMain()->width(), 800);
    host->release();
}

TEST(Library, ExportsGetFormOne)
{
    // The library path comes from QIANTAI_BUILD_DIR; the test fails outright when the variable is
    // unset.
    const QString dir = qEnvironmentVariable("QIANTAI_BUILD_DIR");
    ASSERT_FALSE(dir.isEmpty());
    QLibrary lib(dir + QStringLiteral("/lib/libqiantai.so"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    // The library must export the plain name GetFormOne, and the mangled C++ name of the entry
    // point checked next must not resolve.
    EXPECT_NE(lib.resolve("GetFormOne"), nullptr);
    EXPECT_EQ(lib.resolve("_ZN7qiantai15OpenSalesModuleEP7QWidgetS1_PKhiPNS_9ICoorDispE"), nullptr);
}

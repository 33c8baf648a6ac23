/*
 * Drives the sales screen TFrmMain through real Qt key events against a StoreFixture host, with a
 * FixedClock installed as the module clock so the times on screen are the same on every run.
 * RecordingMain overrides the screen's checkout, discount, system-tools and message hooks: it
 * counts the calls, records the texts and answers questions from a queue. FrmMainTest installs the
 * clock and the host in its constructor. Its destructor restores the clock and flushes deferred
 * deletes, so each screen a test closes is destroyed before the next test. ModalScript types keys
 * into the modal dialogs a call opens, and LookAtBox reads what an error box said.
 */
#include "modalscript.h"
#include "storefixture.h"

#include "devices/systemclock.h"
#include "qiantai/dispids.h"
#include "sale/salesession.h"
#include "screens/lookups/frminfo.h"
#include "screens/sales/frmmain.h"
#include "screens/sales/saleslayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

using namespace qiantai;
using qiantai::test::ModalScript;
using qiantai::test::StoreFixture;

namespace {

// Reports one fixed moment and refuses to be set, so the clock label and anything the screen
// derives from the time come out the same on every run.
class FixedClock : public SystemClock {
public:
    QDateTime Now() const override { return QDateTime(QDate(2004, 6, 15), QTime(10, 20, 30)); }
    bool Set(const QDateTime&) override { return false; }
};

// The module's clock (the fixture's), no report engine and no printer.
StartupServices ClockOnly()
{
    StartupServices services;
    // ModuleClock() is read at call time, so this is whichever clock SetModuleClock installed
    // last: the FixedClock once the fixture's constructor has run.
    services.clock = &ModuleClock();
    return services;
}

// Records the screen's messages and answers them from a list (1 = Yes).
class RecordingMain : public TFrmMain {
public:
    // A screen on `session`, its host boundary set as GetFormOne sets it.
    explicit RecordingMain(std::unique_ptr<SaleSession> session)
        : TFrmMain(nullptr, nullptr, std::move(session), ClockOnly())
    {
    }
    // Every text passed to ShowMessage, in the order shown.
    QStringList messages;
    // Answers to questions, taken from the front; when the queue is empty, or the message kind
    // does not accept Esc, ShowMessage returns 1 instead.
    QList<int> answers;
    // Counts of the overridden hooks, so a test can check that a key reached its action without
    // running the real dialog.
    int checkouts = 0, discounts = 0, tools = 0;
    void Checkout() override { ++checkouts; }
    void Discount() override { ++discounts; }
    void SystemTools() override { ++tools; }
    int ShowMessage(const QString& text, InfoKind kind) override
    {
        messages.append(text);
        return InfoAcceptsEsc(kind) && !answers.isEmpty() ? answers.takeFirst() : 1;
    }
};

class FrmMainTest : public ::testing::Test {
protected:
    // host is created here and handed to hostObject; the release after reset leaves hostObject as
    // what keeps it, the same pattern ItemEntryTest uses with its session.
    FrmMainTest() : host(new StoreFixture), previousClock(&ModuleClock())
    {
        // Installed before any screen is built, so start-up already reads the FixedClock.
        SetModuleClock(&clock);
        hostObject.reset(host);
        host->release();
    }
    ~FrmMainTest() override
    {
        SetModuleClock(previousClock);
        // Screens closed during a test are queued for deferred deletion; delivering those events
        // here destroys them while the clock and host they use still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A fresh sale context with the host boundary GetFormOne sets.
    std::unique_ptr<SaleSession> Boundary() const
    {
        // Each screen gets its own session; only the host reference and Syybm are set here.
        auto s = std::make_unique<SaleSession>();
        s->HostObject = hostObject;
        s->Syybm = QStringLiteral("1001");
        return s;
    }

    // A screen whose start-up has run, shown and laid out.
    RecordingMain* Open()
    {
        // The constructor runs start-up; show then triggers the first-display layout that
        // FirstDisplayLaysTheScreenOut checks.
        auto* m = new RecordingMain(Boundary());
        m->show();
        return m;
    }

    // A key as the keyboard delivers it: to the screen's focused control.
    static void Key(QWidget* w, Qt::Key key)
    {
        // Sending the key to the focused widget gives it the same route as typing; when nothing
        // has focus, the screen itself receives it.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key);
    }

    FixedClock clock;
    StoreFixture* host;
    SystemClock* previousClock;
    CoorDispRef hostObject; // the host a new screen is given
};

// What the first modal dialog showed; shown stays false when the dialog was neither box type.
struct Seen {
    bool shown = false;
    QString heading;
    QString message;
};

Seen LookAtBox(QWidget* modal)
{
    Seen s;
    // The application's information box and Qt's QMessageBox expose their texts differently, so
    // both are read; the missing-template case expects the QMessageBox path.
    if (auto* box = qobject_cast<TfrmInfo*>(modal)) {
        s.shown = true;
        s.heading = box->heading();
        s.message = box->message();
    } else if (auto* mb = qobject_cast<QMessageBox*>(modal)) {
        s.shown = true;
        s.heading = mb->windowTitle();
        s.message = mb->text();
    }
    return s;
}

} // namespace

TEST_F(FrmMainTest, StartupStopIsShownAndTheScreenClosesWhenShown)
{
    // Each case arranges one condition that stops start-up, together with the heading and message
    // the error box must show.
    const struct {
        std::function<void(StoreFixture&)> arrange;
        const char* heading;
        const char* message;
    } cases[] = {
        {[](StoreFixture& h) { h.currentYearMonth = QStringLiteral("200405"); }, "错误提示",
         "系统尚未结转不能销售"},
        {[](StoreFixture& h) { h.setParameter(QStringLiteral("dwlx"), QStringLiteral("01")); }, "错误提示",
         "所连接数据库不是门店类型，不允许销售！"},
        // A missing template goes to the system's box, not the information box.
        {[](StoreFixture& h) {
             h.on(dispid::GetReportTemplates, [](QVariantList& a) {
                 a[1] = packetToVariant(DataPacket());
                 return QVariant(true);
             });
         },
         "错误", "销货单报表模板不存在！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh host per case keeps one arrangement from leaking into the next, and hostObject
        // is swapped before Boundary copies it.
        auto* fresh = new StoreFixture;
        hostObject.reset(fresh);
        fresh->release();
        c.arrange(*fresh);
        Seen seen;
        // The error box is modal and opens inside the constructor, so the script must be in place
        // before the screen is built; Enter dismisses it.
        ModalScript script(QStringLiteral("<Enter>"), [&](QWidget* w) { seen = LookAtBox(w); });
        QPointer<RecordingMain> m = new RecordingMain(Boundary());
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.heading, QString::fromUtf8(c.heading));
        EXPECT_EQ(seen.message, QString::fromUtf8(c.message));
        // A stop only marks the screen: closing waits for show, and the deferred delete after that
        // leaves the QPointer null.
        EXPECT_FALSE(m->StartupOk());
        m->show();
        QApplication::processEvents();
        EXPECT_TRUE(m->Closed());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m.isNull());
    }
}

TEST_F(FrmMainTest, FirstDisplayLaysTheScreenOut)
{
    RecordingMain* m = Open();
    ASSERT_TRUE(m->StartupOk());
    EXPECT_FALSE(m->FirstShow());
    // Before any explicit ApplyLayout, the shown screen covers its whole screen's geometry from
    // the origin.
    const QSize screen = m->screen()->geometry().size();
    EXPECT_EQ(m->geometry(), QRect(QPoint(0, 0), screen));
    // Laying out at a fixed size makes the expected rectangles independent of the test machine's
    // screen.
    m->ApplyLayout(QSize(1024, 768));
    const SalesLayoutGeometry g = ComputeSalesLayout(QSize(1024, 768));
    EXPECT_EQ(m->findChild<QWidget*>(QStringLiteral("PanTitle1"))->geometry(), g.title);
    EXPECT_EQ(m->findChild<QWidget*>(QStringLiteral("PanTitle2"))->geometry(), g.titleShadow);
    EXPECT_EQ(m->findChild<QWidget*>(QStringLiteral("PanNr2"))->geometry(), g.numberShadow);
    EXPECT_EQ(m->findChild<QWidget*>(QStringLiteral("panBody1"))->geometry(), g.body);
    EXPECT_EQ(m->findChild<QWidget*>(QStringLiteral("panFooter"))->geometry(), g.footer);
    EXPECT_EQ(m->gridPanel()->geometry(), g.gridPanel);
    EXPECT_FALSE(m->findChild<QWidget*>(QStringLiteral("panFooter"))->isEnabled());

    QLabel* time = m->label("lblTime");
    EXPECT_EQ(time->text(), QStringLiteral("2004年06月15日 10:20:30"));
    // QRect::right() is width - 1, so width - 11 leaves exactly a 10-pixel margin.
    EXPECT_EQ(time->geometry().right(), g.title.width() - 11); // 10 from the right edge
    // The totals follow their captions.
    EXPECT_EQ(m->label("lbljs1")->x(), m->label("lblNr")->geometry().right() + 1 + 20);
    // The offsets alternate, 20 pixels then 10; right() + 1 is the first pixel past a label, so
    // lbljs begins 10 pixels after lbljs1 ends.
    EXPECT_EQ(m->label("lbljs")->x(), m->label("lbljs1")->geometry().right() + 1 + 10);
    EXPECT_EQ(m->label("lblje1")->x(), m->label("lbljs")->geometry().right() + 1 + 20);
    EXPECT_EQ(m->label("lblje")->x(), m->label("lblje1")->geometry().right() + 1 + 10);
    m->close();
}

TEST_F(FrmMainTest, BeginSaleRunsThePickerAndTheSalesInformation)
{
    RecordingMain* m = Open();
    // Store delivery, then F1 back to the picker, which opens on the
    // previous choice; Enter takes it again.
    ModalScript script(QStringLiteral("<Down><Enter><F1><Enter>2001<Enter><Enter>"));
    // Down and Enter pick the entry below the first, stored as Xsfs 1. The picker runs a second
    // time after F1, yet the host's call log shows the delivery number is allocated only once.
    m->BeginSaleDocument();
    EXPECT_TRUE(script.done());
    const SaleSession& s = m->session();
    EXPECT_EQ(s.Xsfs, 1);
    EXPECT_EQ(s.Yyymc, QStringLiteral("李四"));
    EXPECT_EQ(s.Djh, QStringLiteral("0101200406150001"));
    EXPECT_EQ(m->label("lblDjh")->text(), QStringLiteral("单据号:0101200406150001"));
    EXPECT_EQ(m->label("lblTitle1")->text(), QStringLiteral("收银员：张三          营业员：李四"));
    EXPECT_TRUE(m->label("lblTitle2")->text().endsWith(QStringLiteral("销售方式：门店送货")));
    EXPECT_EQ(m->label("lblBmbm")->text(), QStringLiteral("电器一店"));
    EXPECT_EQ(host->callsTo(dispid::AllocateDeliveryDocumentNumber).size(), 1);
    m->close();
}

TEST_F(FrmMainTest, CancelledPickerAsksAndLeavesTheModule)
{
    RecordingMain* m = Open();
    // 1 answers Yes to the question that Esc on the picker raises.
    m->answers = {1};
    // Closed() is read before deferred deletion, so the QPointer confirms the screen is still
    // there to ask about its session.
    QPointer<RecordingMain> alive(m);
    ModalScript script(QStringLiteral("<Esc>"));
    m->BeginSaleDocument();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(m->messages, QStringList{QStringLiteral("确定要退出本模块吗？")});
    EXPECT_TRUE(m->Closed());
    ASSERT_TRUE(alive);
    // Leaving from the picker allocates no document number.
    EXPECT_TRUE(alive->session().Djh.isEmpty());
}

TEST_F(FrmMainTest, FunctionKeysWithoutAndWithLines)
{
    RecordingMain* m = Open();
    // References, so each later check reads the current count.
    const int& checkouts = m->checkouts;
    const int& discounts = m->discounts;
    const int& tools = m->tools;

    // No lines: F1 does nothing, Esc asks (No keeps the screen open).
    m->answers = {2};
    Key(m, Qt::Key_F1);
    Key(m, Qt::Key_F3);
    Key(m, Qt::Key_Escape);
    EXPECT_EQ(checkouts, 0);
    EXPECT_EQ(discounts, 1);
    EXPECT_EQ(m->messages, QStringList{QStringLiteral("确定要退出本模块吗？")});
    EXPECT_FALSE(m->Closed());

    // With a line: F1 goes to checkout, F6 and Esc are refused, F5 asks and
    // on Yes empties the document.
    m->messages.clear();
    // Adds a line straight to the session, bypassing item entry, so the keys below see a document
    // with data.
    SaleDocument::LineEdit(m->session()).Lines().Add().Quantity = 2;
    Key(m, Qt::Key_F1);
    Key(m, Qt::Key_F6);
    Key(m, Qt::Key_Escape);
    // Set after the refusals; the first F5 gets No and leaves the line, the second gets Yes and
    // clears it.
    m->answers = {2, 1};
    Key(m, Qt::Key_F5);
    EXPECT_EQ(m->session().SaleLines().Count(), 1);
    Key(m, Qt::Key_F5);
    EXPECT_EQ(checkouts, 1);
    EXPECT_EQ(m->messages, (QStringList{QStringLiteral("已经有销售数据不能修改销售参数！"),
                                        QStringLiteral("已经有销售数据不能退出！"),
                                        QStringLiteral("真的要删除全部记录吗？"),
                                        QStringLiteral("真的要删除全部记录吗？")}));
    EXPECT_TRUE(m->session().SaleLines().IsEmpty());
    // The count label pads its number to four characters.
    EXPECT_EQ(m->label("lbljs")->text(), QStringLiteral("   0"));
    // F10 only with system tools.
    ASSERT_FALSE(m->session().SystemTools.IsEmpty());
    Key(m, Qt::Key_F10);
    EXPECT_EQ(tools, 1);
    // With the list emptied, F10 is ignored, so the count stays at 1.
    m->session().SystemTools.Clear();
    Key(m, Qt::Key_F10);
    EXPECT_EQ(tools, 1);

    // No line again: Esc and Yes closes the screen.
    m->answers = {1};
    Key(m, Qt::Key_Escape);
    EXPECT_TRUE(m->Closed());
}

TEST_F(FrmMainTest, MemberLineShowsTheIdentifiedCard)
{
    RecordingMain* m = Open();
    QLineEdit* hy = m->footerField("edtHy");
    hy->setText(QStringLiteral("earlier"));
    m->RefreshMemberLine();
    EXPECT_EQ(hy->text(), QStringLiteral("earlier")); // no card: unchanged
    // 1200.9 points show as 1200: the fraction is dropped, not rounded.
    m->session().CurrentMemberCard.CardNo = QStringLiteral("8800000001");
    m->session().CurrentMemberCard.Points = 1200.9;
    m->RefreshMemberLine();
    EXPECT_EQ(hy->text(), QStringLiteral("卡号:8800000001 积分:1200"));

    // The next customer starts without that card, and without its line.
    ModalScript script(QStringLiteral("<Enter>2001<Enter><Enter>"));
    m->BeginSaleDocument();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(m->session().CurrentMemberCard.CardNo.isEmpty());
    EXPECT_EQ(hy->text(), QString());
    m->close();
}

TEST_F(FrmMainTest, ScreenPaintsItsPanelsInTheirColours)
{
    RecordingMain* m = Open();
    ModalScript script(QStringLiteral("<Enter>2001<Enter><Enter>"));
    m->BeginSaleDocument();
    EXPECT_TRUE(script.done());
    const QSize size(1024, 768);
    // A fixed size, so the grab is exactly 1024 by 768 and the sampled points fall at known places
    // in ComputeSalesLayout's rectangles.
    m->ApplyLayout(size);
    const QImage shot = m->grab().toImage();
    ASSERT_EQ(shot.size(), size);
    const SalesLayoutGeometry g = ComputeSalesLayout(size);
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(214, 223, 247));                              // PanelMain
    // Three pixels in and 50 down from the title's corner lands inside the panel, while the corner
    // pixel itself is on the border.
    EXPECT_EQ(shot.pixelColor(g.title.topLeft() + QPoint(3, 50)), QColor(198, 223, 247)); // title panel
    EXPECT_EQ(shot.pixelColor(g.title.topLeft()), QColor(0, 66, 0));                      // its border
    EXPECT_EQ(shot.pixelColor(g.titleShadow.bottomRight()), QColor(19, 91, 125));         // shadow
    // QIANTAI_SCREENSHOT names a file to keep the picture in.
    if (const QString file = qEnvironmentVariable("QIANTAI_SCREENSHOT"); !file.isEmpty()) {
        EXPECT_TRUE(shot.save(file));
    }
    m->close();
}

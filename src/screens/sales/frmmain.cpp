/*
 * Builds and runs the cashier's full-screen sales window over a SaleSession that it owns. The
 * constructor runs the start-up steps, registers the tools and opens the shift. Only when all of
 * these succeed does startupOk_ let the first show lay the widgets out for the screen and start
 * the one-second clock; otherwise the window closes itself from the event loop. An
 * application-wide event filter sends function keys to FormKeyDown, which asks DecideSalesKey for
 * an action and opens the matching dialog, and it gives the grid the focus back when the host
 * window becomes active again. The session's change listener keeps the number labels and the
 * customer display in step with the document, and the grid's CurrentLineShown signal fills the
 * read-only footer fields.
 */
#include "screens/sales/frmmain.h"

#include "controls/cjkfont.h"
#include "devices/posprinter.h"
#include "devices/systemclock.h"
#include "sale/poledisplay.h"
#include "sale/salesession.h"
#include "screens/cards/frmusehyk.h"
#include "screens/cards/stationcardservices.h"
#include "screens/cards/systools.h"
#include "screens/checkout/entercheckout.h"
#include "screens/checkout/receiptreprint.h"
#include "screens/discount/discountentrypoint.h"
#include "screens/lookups/frminputxsxx.h"
#include "screens/lookups/frmselect.h"
#include "screens/lookups/showhostmessage.h"
#include "screens/returns/returntool.h"
#include "screens/sales/limitedoffer.h"
#include "screens/sales/offlinelabel.h"
#include "screens/sales/salegrid.h"
#include "screens/sales/salegridrules.h"
#include "screens/sales/saleskeys.h"
#include "screens/sales/saleslabels.h"
#include "screens/sales/saleslayout.h"
#include "screens/sales/salespanel.h"
#include "screens/shift/drawertool.h"
#include "screens/shift/shifttools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace qiantai {

namespace {

// MainBack fills the main panel, PanelBack and PanelBorder are the face and edge of each panel,
// and ShadowBack paints the shadow panels that sit behind the title and number panels.
const QColor MainBack(214, 223, 247);
const QColor PanelBack(198, 223, 247);
const QColor PanelBorder(0, 66, 0);
const QColor ShadowBack(19, 91, 125);
const QColor GridFrameGreen(0, 128, 0);
const QColor ClockBlue(0, 0, 192);
const QColor NrRed(225, 0, 0);
const QColor TotalsOlive(128, 128, 0);

// ShowMessage answers are compared with this value; only an answer equal to it carries out the
// deletion or the exit that was asked about.
constexpr int Yes = 1;

// ApplyLayout centres this text under the row of footer fields.
const char* const KeyHint = "Esc 退出 F1结算 F3折扣 F4删除单行 F5删除全部  F6修改销售参数  F10系统功能";

// The totals are drawn in Arial; Liberation Sans has its metrics.
QFont ArialPixelFont(int pixels)
{
    // The size is set in pixels rather than points, so a 64 px total fits the 68 px high labels
    // that flowNumberPanel gives it on any screen.
    QFont f;
    f.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

// The colour is set for the Disabled group as well, so labels inside the disabled footer panel
// keep it; adjustSize fits the label to its text at once.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  const QColor& colour = Qt::black)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    l->setPalette(pal);
    l->adjustSize();
    return l;
}

// Width of `label`'s text in its font.
int textWidth(const QLabel* label)
{
    // The advance of the whole string is used, so labels sized from it are exactly as wide as
    // their text.
    return QFontMetrics(label->font()).horizontalAdvance(label->text());
}

// ApplyLayout divides the field row among these entries by weight: each field gets share divided
// by the sum of all shares (70) of the row; for example, the member field with 18 gets 18/70 of
// it.
struct FooterField {
    const char* name;
    const char* caption;
    int share; // of the footer's width, in eighths of the field row
};

// The order matters: ApplyLayout matches each entry by index with the caption labels that
// buildWidgets creates in this same order.
const FooterField FooterFields[] = {
    {"edtBm", "编码", 10},   {"edtHh", "货号", 9}, {"edtTm", "条码", 12}, {"edtJldw", "计量单位", 7},
    {"edtBzl", "包装率", 7}, {"edtZk", "折扣", 7}, {"edtHy", "会员", 18},
};

} // namespace

// buildWidgets runs before the change listener is set, so RefreshLabels always finds its labels;
// FormCreate comes last and may leave startupOk_ false.
TFrmMain::TFrmMain(QWidget* owner, QWidget* hostControl, std::unique_ptr<SaleSession> session,
                   const StartupServices& services)
    : TFrmBase(owner, hostControl), session_(std::move(session))
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("电器前台销售系统"));
    buildWidgets();
    // The labels and the customer display repaint from every change of the
    // document's lines and totals.
    session_->SetChangeListener([this] {
        RefreshLabels();
        ShowLastLineOnPole(*session_);
    });
    FormCreate(services);
}

// The grid works on the session: it goes before the session does.
TFrmMain::~TFrmMain()
{
    // Clearing the listener first keeps any later change of the session from calling RefreshLabels
    // or ShowLastLineOnPole through a screen that is being torn down.
    session_->SetChangeListener(nullptr);
    delete grid_;
}

// Each failing step returns early and leaves startupOk_ false, which showEvent turns into closing
// the window; only a start-up stop is shown from here, through showStop.
void TFrmMain::FormCreate(const StartupServices& services)
{
    firstShow_ = true;
    startupOk_ = false;
    SaleSession& s = *session_;
    s.OwnerWindow = s.HostAppHandle;
    SalesStartup startup(s, services);
    if (!startup.Run()) {
        showStop(startup.Stop());
        return;
    }
    // The parameters are kept only after a successful start-up run, for Params().
    params_ = startup.Params();
    RegisterReceiptReprintTool();
    RegisterReturnTool();
    RegisterDrawerTool();
    RegisterShiftTools();
    if (!StartShift(s, dialogOwner()))
        return;
    // The greeting is in Chinese only when a display exists and reports Chinese; ShowOnPole is
    // given the display pointer even when it is null.
    ShowOnPole(s.Display.get(), GreetingScreen(s.Display && s.Display->Chinese()));
    startupOk_ = true;
}

// A System stop uses a standard critical message box; every other stop goes through the host
// message dialog as a statement.
void TFrmMain::showStop(const StartupStop& stop)
{
    if (stop.box == StopBox::System) {
        QMessageBox::critical(dialogOwner(), stop.caption, stop.message.toString());
        return;
    }
    ShowHostMessage(stop.message, stop.caption, QString(), InfoKind::Statement, dialogOwner());
}

// Dialogs belong to the host window whenever one is set, which is why eventFilter watches that
// window becoming active again.
QWidget* TFrmMain::dialogOwner()
{
    QWidget* host = session_->HostAppHandle;
    return host ? host : this;
}

// Creates every widget without geometry; ApplyLayout places them on the first show. The clock
// timer is created here but is started only then.
void TFrmMain::buildWidgets()
{
    QFrame* main = PanelMain();
    QPalette pal = main->palette();
    pal.setColor(QPalette::Window, MainBack);
    main->setPalette(pal);

    // Shadows first so that their panels are drawn over them.
    panTitle2_ = new TSalesPanel(main, ShadowBack);
    panTitle1_ = new TSalesPanel(main, PanelBack, PanelBorder);
    panNr2_ = new TSalesPanel(main, ShadowBack);
    panNr1_ = new TSalesPanel(main, PanelBack, PanelBorder);
    panBody1_ = new TSalesPanel(main, PanelBack);
    // sapGrid_ sits inside panBody1_, panGrid_ sits inside sapGrid_, and the grid sits inside
    // panGrid_, so the rectangles that ApplyLayout gives them are relative to these parents.
    sapGrid_ = new TSalesPanel(panBody1_, PanelBack, GridFrameGreen);
    panGrid_ = new TSalesPanel(sapGrid_, PanelBack);
    panFooter_ = new TSalesPanel(main, PanelBack, PanelBorder);
    panTitle1_->setObjectName(QStringLiteral("PanTitle1"));
    panTitle2_->setObjectName(QStringLiteral("PanTitle2"));
    panNr1_->setObjectName(QStringLiteral("PanNr1"));
    panNr2_->setObjectName(QStringLiteral("PanNr2"));
    panBody1_->setObjectName(QStringLiteral("panBody1"));
    sapGrid_->setObjectName(QStringLiteral("sapGrid"));
    panGrid_->setObjectName(QStringLiteral("panGrid"));
    // The grid holds the session by reference, which is why the destructor deletes it explicitly.
    grid_ = new TSaleGrid(panGrid_, *session_);
    grid_->setObjectName(QStringLiteral("sgdGrid"));
    // Each time the grid shows a line, its footer fields are refilled.
    connect(grid_, &TSaleGrid::CurrentLineShown, this, &TFrmMain::showLineDetails);
    panFooter_->setObjectName(QStringLiteral("panFooter"));

    lblBmbm_ =
        makeLabel(panTitle1_, "lblBmbm", QStringLiteral("电器前台销售系统"), SongtiPixelFont(20, true));
    lblTitle1_ = makeLabel(panTitle1_, "lblTitle1", QString(), SongtiPixelFont(16));
    lblTitle2_ = makeLabel(panTitle1_, "lblTitle2", QString(), SongtiPixelFont(16));
    // The label holds this text only until UpdateClock runs on the first show.
    lblTime_ = makeLabel(panTitle1_, "lblTime", QStringLiteral("2000年01月02日 12:24:13"),
                         SongtiPixelFont(16), ClockBlue);
    lblOffline_ = MakeOfflineLabel(panTitle1_);

    lblDjh_ = makeLabel(panNr1_, "lblDjh", QStringLiteral("单据号："), SongtiPixelFont(16));
    lblNr_ = makeLabel(panNr1_, "lblNr", QStringLiteral("销售"), SongtiPixelFont(48, true), NrRed);
    lbljs1_ = makeLabel(panNr1_, "lbljs1", QStringLiteral("件"), SongtiPixelFont(24, true));
    lbljs2_ = makeLabel(panNr1_, "lbljs2", QStringLiteral("数"), SongtiPixelFont(24, true));
    // The two totals are sized from their texts in flowNumberPanel, so they are re-flowed after
    // every RefreshLabels.
    lbljs_ = makeLabel(panNr1_, "lbljs", QStringLiteral("   0"), ArialPixelFont(64), TotalsOlive);
    lblje1_ = makeLabel(panNr1_, "lblje1", QStringLiteral("金"), SongtiPixelFont(24, true));
    lblje2_ = makeLabel(panNr1_, "lblje2", QStringLiteral("额"), SongtiPixelFont(24, true));
    lblje_ = makeLabel(panNr1_, "lblje", QStringLiteral("0.00"), ArialPixelFont(64), TotalsOlive);

    // The footer is disabled so that none of its fields takes the focus; its
    // texts keep their colours.
    for (const FooterField& f : FooterFields) {
        // Caption labels get an empty object name, so label() cannot find them; ApplyLayout finds
        // them by position among panFooter_'s children.
        makeLabel(panFooter_, "", QString::fromUtf8(f.caption), SongtiPixelFont(14));
        auto* e = new QLineEdit(panFooter_);
        e->setObjectName(QLatin1String(f.name));
        e->setFont(SongtiPixelFont(14));
        // The fields are read-only, and the footer panel is also disabled, so the Disabled palette
        // is set to black on white to keep their text readable.
        e->setReadOnly(true);
        QPalette ep = e->palette();
        ep.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        ep.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
        e->setPalette(ep);
    }
    // The member field is kept in a member variable because RefreshMemberLine and ClearMemberLine
    // write it directly.
    edtHy_ = footerField("edtHy");
    // Created after the seven caption labels, this is the last direct QLabel child of panFooter_,
    // so ApplyLayout's captions list indices 0 to 6 hold only the captions.
    lblTsxx_ = makeLabel(panFooter_, "lblTsxx", QString::fromUtf8(KeyHint), SongtiPixelFont(16), ClockBlue);
    panFooter_->setEnabled(false);

    timer1_ = new QTimer(this);
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &TFrmMain::UpdateClock);
    // Installed on the whole application, so keys sent to the grid's editors and activation of the
    // host window also pass through eventFilter.
    qApp->installEventFilter(this);
}

QLabel* TFrmMain::label(const char* name) const
{
    return findChild<QLabel*>(QLatin1String(name));
}

QLineEdit* TFrmMain::footerField(const char* name) const
{
    return findChild<QLineEdit*>(QLatin1String(name));
}

QWidget* TFrmMain::gridPanel() const
{
    return panGrid_;
}

// The window and the main panel fill the whole screen; ComputeSalesLayout supplies every panel
// rectangle, and the labels are then placed inside the title and footer.
void TFrmMain::ApplyLayout(QSize screen)
{
    setGeometry(QRect(QPoint(0, 0), screen));
    PanelMain()->setGeometry(QRect(QPoint(0, 0), screen));
    const SalesLayoutGeometry g = ComputeSalesLayout(screen);
    panTitle1_->setGeometry(g.title);
    panTitle2_->setGeometry(g.titleShadow);
    panNr1_->setGeometry(g.number);
    panNr2_->setGeometry(g.numberShadow);
    panBody1_->setGeometry(g.body);
    panFooter_->setGeometry(g.footer);
    sapGrid_->setGeometry(g.gridFrame);
    panGrid_->setGeometry(g.gridPanel);
    grid_->setGeometry(g.grid);
    // The column widths follow the grid's width, so they change with the screen size.
    grid_->SetColumnWidthsFor(g.grid.width());

    // Title: name centred, cashier and counter lines at the left, clock at
    // the right.
    const int tw = g.title.width();
    lblBmbm_->adjustSize();
    // Centred horizontally: with a 1024 px title and a label 160 px wide, x is (1024 - 160) / 2 =
    // 432.
    lblBmbm_->move((tw - lblBmbm_->width()) / 2, 6);
    lblTitle1_->setGeometry(10, 8, tw / 2, 22);
    lblTitle2_->setGeometry(10, 36, tw / 2, 22);
    lblTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A 260 px right-aligned box ending 10 px from the right edge: with tw = 1024 it starts at
    // 754.
    lblTime_->setGeometry(tw - 10 - 260, 36, 260, 22);
    PlaceOfflineLabel(lblOffline_, tw);

    // Footer: a row of captioned fields over the centred key hint.
    const int fw = g.footer.width() - 16;
    int shares = 0;
    for (const FooterField& f : FooterFields)
        shares += f.share;
    const QList<QLabel*> captions = panFooter_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    int x = 8;
    int i = 0;
    for (const FooterField& f : FooterFields) {
        // QList::value gives nullptr past the end; the caption checks below then give the field
        // the whole slot.
        QLabel* caption = captions.value(i++);
        // With a 1024 px footer (fw = 1008), the barcode field with share 12 gets 1008 * 12 / 70 =
        // 172 px; integer division can leave a few pixels unused at the right.
        const int slot = fw * f.share / shares;
        const int cw = caption ? textWidth(caption) + 4 : 0;
        if (caption)
            caption->setGeometry(x, 10, cw, 22);
        // The editor takes what the caption leaves of the slot, less a 6 px gap, and is never
        // narrower than 20 px.
        footerField(f.name)->setGeometry(x + cw, 10, std::max(20, slot - cw - 6), 22);
        x += slot;
    }
    lblTsxx_->adjustSize();
    lblTsxx_->move((g.footer.width() - lblTsxx_->width()) / 2, 42);

    flowNumberPanel();
    // Called here so the clock shows the time at once instead of after the first one-second tick.
    UpdateClock();
}

// Chains the labels left to right from their current texts; for example, if lblNr_ is at x 10 with
// width 100, the first caption starts at 130.
void TFrmMain::flowNumberPanel()
{
    // Each label starts after the one before it; the totals are as wide as
    // their texts.
    lblDjh_->setGeometry(15, 4, std::max(200, textWidth(lblDjh_) + 8), 20);
    lblNr_->setGeometry(10, 26, textWidth(lblNr_) + 4, 52);
    auto after = [](const QLabel* l, int gap) { return l->x() + l->width() + gap; };
    // One width, taken from the first caption, serves all four stacked captions, so each pair
    // lines up in a column.
    const int capW = textWidth(lbljs1_) + 2;
    lbljs1_->setGeometry(after(lblNr_, 20), 24, capW, 27);
    lbljs2_->setGeometry(lbljs1_->x(), 51, capW, 27);
    lbljs_->setGeometry(after(lbljs1_, 10), 12, textWidth(lbljs_) + 6, 68);
    lblje1_->setGeometry(after(lbljs_, 20), 24, capW, 27);
    lblje2_->setGeometry(lblje1_->x(), 51, capW, 27);
    lblje_->setGeometry(after(lblje1_, 10), 12, textWidth(lblje_) + 6, 68);
}

// Runs on every timer tick; an exception from the clock is shown to the user instead of leaving
// the slot.
void TFrmMain::UpdateClock()
{
    try {
        lblTime_->setText(ClockText(ModuleClock().Now()));
    } catch (const std::exception& e) {
        ShowHostMessage(QString::fromUtf8(e.what()), StartupErrorCaption(), QString(), InfoKind::Statement,
                        dialogOwner());
    }
}

// Runs on every show, but the layout and the timer start happen only on the first one.
void TFrmMain::showEvent(QShowEvent* e)
{
    TFrmBase::showEvent(e);
    if (!startupOk_) {
        // Closed from the event loop: the window is still being shown here.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (firstShow_) {
        firstShow_ = false;
        // screen() can be null before the window is placed; the primary screen is used then, and
        // if that is also missing, the widget's own size.
        QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
        ApplyLayout(sc ? sc->geometry().size() : size());
        timer1_->start();
    }
}

// The closed_ flag makes a repeated close event skip the cleanup; the printer is closed, released
// and reset so that later code finds no printer on the session.
void TFrmMain::closeEvent(QCloseEvent* e)
{
    TFrmBase::closeEvent(e);
    if (closed_)
        return;
    closed_ = true;
    timer1_->stop();
    SaleSession& s = *session_;
    if (s.PosPrinter) {
        s.PosPrinter->Close();
        s.PosPrinter->Release();
        s.PosPrinter.reset();
    }
    // Balances the pointer hidden when the screen was opened.
    QGuiApplication::restoreOverrideCursor();
}

// Delegates to the free function with this screen as its SaleDocumentScreen, then hands the
// keyboard back to the grid.
void TFrmMain::BeginSaleDocument()
{
    qiantai::BeginSaleDocument(*session_, *this);
    regainFocus();
}

// Nothing is done while a modal dialog is up, since raising and focusing here would pull the
// keyboard away from that dialog.
void TFrmMain::regainFocus()
{
    if (closed_ || !isVisible() || QApplication::activeModalWidget())
        return;
    raise();
    activateWindow();
    grid_->setFocus();
}

void TFrmMain::ResetGrid()
{
    grid_->ResetRows();
    RefreshLabels();
    update();
}

// The title name is re-centred and the number panel re-flowed, because the widths of these labels
// depend on their new texts.
void TFrmMain::RefreshLabels()
{
    const SalesLabelTexts t = RefreshLabelTexts(*session_);
    lblBmbm_->setText(t.bmbm);
    lblTitle1_->setText(t.title1);
    lblTitle2_->setText(t.title2);
    lblNr_->setText(t.nr);
    lblDjh_->setText(t.djh);
    lbljs_->setText(t.js);
    lblje_->setText(t.je);
    ShowOfflineState(lblOffline_, session_->Offline);
    lblBmbm_->adjustSize();
    lblBmbm_->move((panTitle1_->width() - lblBmbm_->width()) / 2, 6);
    flowNumberPanel();
}

// xsfs is both input and output: it preselects the method and is overwritten only on Confirmed, so
// a cancel leaves it unchanged.
bool TFrmMain::ChooseSalesMethod(int& xsfs)
{
    TfrmSelect picker(dialogOwner());
    picker.setSelected(xsfs);
    picker.centreOnScreen();
    if (picker.exec() != TfrmSelect::Confirmed)
        return false;
    xsfs = picker.selected();
    return true;
}

// Any result other than Confirmed or PreviousStep, including a dialog that was simply closed,
// counts as Exit.
SalesInfoOutcome TFrmMain::EnterSalesInformation(bool withWarehouse)
{
    TfrmInputXsxx dialog(dialogOwner(), *session_);
    dialog.setWarehouseEnabled(withWarehouse);
    dialog.centreOnScreen();
    switch (dialog.exec()) {
    case TfrmInputXsxx::Confirmed:
        return SalesInfoOutcome::Confirmed;
    case TfrmInputXsxx::PreviousStep:
        return SalesInfoOutcome::PreviousStep;
    default:
        return SalesInfoOutcome::Exit;
    }
}

// Returns the host dialog's answer; callers compare it with Yes.
int TFrmMain::ShowMessage(const QString& text, InfoKind kind)
{
    return ShowHostMessage(text, QString(), QString(), kind, dialogOwner());
}

void TFrmMain::CloseScreen()
{
    close();
}

// The dialog is centred on the full geometry of the screen; the result is true only when it ends
// with Found.
bool TFrmMain::IdentifyMemberCard()
{
    SaleSession& s = *session_;
    TfrmUseHyk dialog(dialogOwner(), s, StationCardServices(s.Yckqzj, dialogOwner()));
    const QRect avail = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    dialog.move(avail.center() - dialog.rect().center());
    return dialog.exec() == TfrmUseHyk::Found;
}

void TFrmMain::RefreshMemberLine()
{
    edtHy_->setText(MemberLineText(session_->CurrentMemberCard, edtHy_->text()));
}

void TFrmMain::ClearMemberLine()
{
    edtHy_->clear();
}

// Has two jobs: it schedules regainFocus when the host window becomes active again, and it hands
// function keys to FormKeyDown before the focused control sees them.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The dialogs belong to the host's window, which becomes active again
    // when one closes: the screen takes the keyboard back.
    if (event->type() == QEvent::WindowActivate && startupOk_ && !closed_ && watched != this &&
        watched == session_->HostAppHandle)
        QTimer::singleShot(0, this, &TFrmMain::regainFocus);
    // Every key meant for this screen passes here once, before the focused
    // control sees it.
    if (event->type() == QEvent::KeyPress && startupOk_ && !closed_ && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = focusWidget();
        // A key that nobody takes is passed on to parent widgets and crosses this filter again;
        // acting only for the first receiver (the focus widget, or this screen when nothing has
        // focus) keeps one press from acting twice.
        const bool first = focus ? w == focus : w == this;
        // A key the screen acted on ends here: its dialog may have taken the
        // focus from a cell editor, which then goes, and the grid has
        // nothing to do with these keys. Every other key goes on.
        if (first && !QApplication::activeModalWidget() && FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return TFrmBase::eventFilter(watched, event);
}

// Takes a snapshot of the document and cursor state, and DecideSalesKey maps the key and that
// snapshot to an action.
bool TFrmMain::FormKeyDown(int key)
{
    SaleSession& s = *session_;
    SalesKeyState state;
    state.hasLines = !s.SaleLines().IsEmpty();
    state.cursorOnLine = grid_->CurrentRowHasLine();
    state.hasSystemTools = !s.SystemTools.IsEmpty();
    // Keys with no action go back to eventFilter as false and reach the grid untouched.
    const SalesKeyAction action = DecideSalesKey(key, state);
    if (action == SalesKeyAction::None)
        return false;
    // What an open cell editor holds has not been entered: it is dropped
    // rather than taken while the key's dialog takes the focus.
    grid_->CancelEditor();
    switch (action) {
    // This case is never reached, because None has already returned above.
    case SalesKeyAction::None:
        return false;
    case SalesKeyAction::DeleteLine:
        if (ShowMessage(DeleteLineQuestion(), InfoKind::Question) == Yes)
            deleteCurrentLine();
        break;
    case SalesKeyAction::Checkout:
        Checkout();
        break;
    case SalesKeyAction::Discount:
        Discount();
        break;
    case SalesKeyAction::SystemTools:
        SystemTools();
        break;
    case SalesKeyAction::DeleteAll:
        if (ShowMessage(DeleteAllQuestion(), InfoKind::Question) == Yes)
            deleteAllLines();
        break;
    case SalesKeyAction::NewDocument:
        BeginSaleDocument();
        break;
    case SalesKeyAction::RefuseNewDocument:
        ShowMessage(NewDocumentRefusedText(), InfoKind::Statement);
        break;
    case SalesKeyAction::ExitQuestion:
        if (ShowMessage(ExitModuleQuestion(session_->Offline), InfoKind::Question) == Yes)
            close();
        break;
    case SalesKeyAction::RefuseExit:
        ShowMessage(ExitRefusedText(), InfoKind::Statement);
        break;
    }
    // Every action that was handled, even a refusal message, consumes the key.
    return true;
}

// Nothing happens unless the grid's serial numbers are ready; the grid is refreshed through the
// callback during checkout and again afterwards whatever the outcome, and only a recorded sale
// starts the next document.
void TFrmMain::Checkout()
{
    if (!grid_->SerialsReadyForCheckout())
        return;
    const bool recorded = EnterCheckout(*session_, dialogOwner(), [this] { grid_->RefreshLines(); });
    grid_->RefreshLines();
    if (recorded)
        BeginSaleDocument();
}

void TFrmMain::Discount()
{
    // The grid is refreshed only when the discount entry reports a change.
    if (OpenDiscountEntry(*session_, dialogOwner(), grid_->CurrentRow()))
        grid_->RefreshLines();
}

void TFrmMain::SystemTools()
{
    OpenSystemTools(*session_, dialogOwner(), panFooter_);
    // The member line is refreshed after the menu, whatever was chosen in it.
    RefreshMemberLine();
    // The shift was closed: the next cashier opens the screen again.
    if (TakeShiftClosed(*session_))
        close();
}

// Grid rows count from 1 and session lines from 0, so grid row 2 removes line index 1; the cursor
// then goes to column 0 of whichever row is current after the removal.
void TFrmMain::deleteCurrentLine()
{
    SaleSession& s = *session_;
    // The row is read before any removal, so the session line, the grid row and the offer release
    // all use the same number.
    const int row = grid_->CurrentRow();
    grid_->SetBusy(true);
    s.RemoveLine(row - 1);
    grid_->RemoveLineRow(row);
    ReleaseDeletedLineOffer(*session_, row);
    grid_->SetBusy(false);
    grid_->SetCursor(grid_->CurrentRow(), 0);
}

// Lines are cleared and rows reset while the grid is busy; the cursor visits column 3 of row 1
// while busy and ends on column 0 once the grid is no longer busy.
void TFrmMain::deleteAllLines()
{
    grid_->SetBusy(true);
    session_->ClearLines();
    grid_->ResetRows();
    grid_->SetCursor(1, 3);
    grid_->SetBusy(false);
    grid_->SetCursor(1, 0);
    // The offer reservation is released only after the lines and rows are gone, with -1 given in
    // place of a row.
    ReleaseOfferReservation(*session_, -1);
}

// Fills six footer fields from the line at row; the member field is left as it is.
void TFrmMain::showLineDetails(int row)
{
    const LineDetails d = LineDetailsOf(session_->SaleLines(), row);
    footerField("edtBm")->setText(d.code);
    footerField("edtHh")->setText(d.itemNo);
    footerField("edtTm")->setText(d.barCode);
    footerField("edtJldw")->setText(d.unit);
    footerField("edtBzl")->setText(d.packingRate);
    footerField("edtZk")->setText(d.discount);
}

} // namespace qiantai

#include "entry/getformone.h"

#include "entry/operatorcode.h"
#include "entry/stationservices.h"
#include "sale/salesession.h"
#include "screens/sales/frmmain.h"

#include <QGuiApplication>
#include <QPointer>

#include <memory>
#include <utility>

namespace qiantai {

namespace {

QPointer<TFrmMain>& OpenScreen()
{
    static QPointer<TFrmMain> screen;
    return screen;
}

} // namespace

void OpenSalesModule(QWidget* hostApp, QWidget* hostControl, const unsigned char* operatorShortString,
                     int32_t /*ignored*/, ICoorDisp* host)
{
    // A second call while a sales screen is open brings that screen forward.
    if (TFrmMain* open = OpenScreen(); open && !open->Closed()) {
        open->raise();
        open->activateWindow();
        return;
    }

    // The screen's sale context, which the screen owns from here on.
    auto session = std::make_unique<SaleSession>();
    const OperatorCode code(operatorShortString);
    session->Syybm = code.text();
    session->HostAppHandle = hostApp;
    session->OwnerWindow = hostApp;
    session->HostObject.reset(host);
    session->HostControl = hostControl;

    auto* screen = new TFrmMain(hostApp, hostControl, std::move(session), StationStartupServices());
    OpenScreen() = screen;
    // Keyboard only: the pointer stays hidden while the screen is open;
    // the screen shows it again when it closes.
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    screen->show();
    if (!OpenScreen())
        return;
    if (screen->StartupOk())
        screen->BeginSaleDocument();
    if (OpenScreen())
        screen->session().OwnerWindow = nullptr;
}

} // namespace qiantai

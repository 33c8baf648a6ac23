/*
 * Wires the card screens' context to the station's real services. The environment owns the host
 * wrapper, card front-end services and terminal, and fills the context with raw pointers into
 * them. It is valid only while the environment lives. Show and Now fall back when no callback is
 * set.
 */
#include "screens/cards/cardscreencontext.h"

#include "base/inifile.h"
#include "devices/cardterminal.h"
#include "sale/salesession.h"
#include "screens/cards/stationcardservices.h"
#include "screens/lookups/showhostmessage.h"

#include <QPointer>
#include <QWidget>

namespace qiantai {

void CardScreenContext::Show(const QVariant& message, const QString& caption) const
{
    // Without a show callback the statement is dropped silently.
    if (show)
        show(message, caption, InfoKind::Statement);
}

QDateTime CardScreenContext::Now() const
{
    // A null clock means the real system time, so tests can inject a fixed time.
    return now ? now() : QDateTime::currentDateTime();
}

CardScreenEnvironment::CardScreenEnvironment(SaleSession& s, QWidget* owner)
{
    // QPointer turns into null if the owner is destroyed, so a late message gets no dangling
    // parent.
    QPointer<QWidget> parent(owner);
    auto show = [parent](const QVariant& message, const QString& caption, InfoKind kind) {
        return ShowHostMessage(message, caption, QString(), kind, parent.data());
    };
    host_ = std::make_unique<HostService>(s.HostObject.get());
    cards_ = std::make_unique<CardServices>(StationCardServices(s.Yckqzj, owner));
    CardTerminalSettings terminal;
    // If the INI has no entry, the settings' default library is kept.
    terminal.library =
        StationIni::value(QStringLiteral("CardTerminal"), QStringLiteral("Library"), terminal.library);
    terminal_ = std::make_unique<LibraryCardTerminal>(terminal);
    context_.session = &s;
    context_.host = host_.get();
    context_.cards = cards_.get();
    context_.terminal = terminal_.get();
    context_.show = show;
}

CardScreenEnvironment::~CardScreenEnvironment() = default;

} // namespace qiantai

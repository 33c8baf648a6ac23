/*
 * Runs the F10 system tools menu. It keeps process-wide registries of extra tool screens and
 * screenless actions, keyed by form name. A chosen entry runs its registered action if it has one;
 * otherwise it opens a screen, with the built-in member card names checked before the registry.
 * Screens get a fresh card environment and are placed relative to the footer and menu.
 */
#include "screens/cards/systools.h"

#include "sale/salesession.h"
#include "screens/cards/cardscreencontext.h"
#include "screens/cards/frmhykzf.h"
#include "screens/cards/frmusehyk.h"
#include "screens/lookups/frmsystool.h"
#include "screens/lookups/frmsystoolrules.h"

#include <QDialog>
#include <QHash>

namespace qiantai {

namespace {

// A function-local static is created on first use, so registration from other static initialisers
// cannot run before it exists.
QHash<QString, ToolFormFactory>& Registry()
{
    static QHash<QString, ToolFormFactory> registry;
    return registry;
}

QHash<QString, ToolAction>& Actions()
{
    static QHash<QString, ToolAction> actions;
    return actions;
}

QRect GlobalRect(const QWidget* w)
{
    return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect();
}

} // namespace

void RegisterToolForm(const QString& formName, ToolFormFactory factory)
{
    Registry().insert(formName, std::move(factory));
}

void RegisterToolAction(const QString& formName, ToolAction action)
{
    Actions().insert(formName, std::move(action));
}

std::unique_ptr<QDialog> OpenToolForm(const QString& formName, QWidget* parent,
                                      const CardScreenContext& context)
{
    // Built-in names are matched before the registry, so registering "FrmHykzf" or "FrmUseHyk"
    // never replaces these screens.
    if (formName == QLatin1String("FrmHykzf")) {
        auto screen = std::make_unique<TFrmHykzf>(parent, context);
        screen->QueryOnly = true;
        return screen;
    }
    // Without a session or card services, "FrmUseHyk" falls through to the registry.
    if (formName == QLatin1String("FrmUseHyk") && context.session && context.cards)
        return std::make_unique<TfrmUseHyk>(parent, *context.session, *context.cards);
    const auto it = Registry().constFind(formName);
    // An empty factory counts as unregistered.
    if (it != Registry().constEnd() && *it)
        return (*it)(parent);
    return nullptr;
}

bool OpenSystemTools(SaleSession& s, QWidget* owner, QWidget* footer)
{
    if (s.SystemTools.IsEmpty())
        return false;
    const QRect footerRect = GlobalRect(footer);
    TFrmSysTool menu(owner, s.SystemTools);
    menu.adjustSize();
    const QSize menuSize = menu.size();
    menu.move(SysToolMenuPosition(footerRect, menuSize));
    // Chosen is 1-based; zero or an out-of-range value counts as no choice.
    if (menu.exec() != 1 || menu.Chosen() < 1 || menu.Chosen() > s.SystemTools.Count())
        return false;
    const QString formName = s.SystemTools.Item(menu.Chosen() - 1).FormName;
    // A registered action takes precedence over any screen of the same name.
    if (const ToolAction action = Actions().value(formName)) {
        menu.hide();
        action(s, owner);
        return true;
    }
    // The environment exists only while the screen runs.
    CardScreenEnvironment environment(s, owner);
    std::unique_ptr<QDialog> screen = OpenToolForm(formName, owner, environment.context());
    if (screen) {
        screen->adjustSize();
        screen->move(SysToolScreenPosition(footerRect, menuSize, screen->size()));
        menu.move(-1000, menu.y());
        screen->exec();
    }
    // True whenever a tool was chosen, even if no screen exists for its name.
    return true;
}

} // namespace qiantai

// The command router: finding a command's target along the key, main and application chains, and
// validating menus and toolbars.
#include "platform/ui/CommandRouter.h"

#include "platform/ui/CommandActionSelector.h"

#include "platform/ui/ResponderChain.h"
#include "platform/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QVariant>
#include <QWindow>

namespace platform {

namespace {

// Carries commands, named by selector strings, from menu items, shortcuts and toolbars to the
// object that responds to them. An action made here keeps its selector and target as dynamic
// properties; when triggered it is validated again and then sent. Both validating and sending
// resolve the receiver through targetForAction(), so an item is judged by the object that would
// get the command. Menus are validated as they open, toolbars on a later turn of the event loop
// after focus changes and sent commands.
const char* const selectorProperty = "qm_selector";
const char* const targetProperty = "qm_target";
const char* const attachedMenuProperty = "qm_routedMenu";

} // namespace

CommandRouter& CommandRouter::shared()
{
    static CommandRouter* router = new CommandRouter(qApp);
    return *router;
}

CommandRouter::CommandRouter(QObject* parent)
    : QObject(parent)
{
    // The focus connections are made only if the QApplication exists by now, so the first call of
    // shared() has to come after it is created.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // The responder chain learns of the new focus before validation is requested, as
            // validation looks targets up through that chain.
            ResponderChain::noteFocusChange(old, now);
            setNeedsValidation();
        });
        connect(app, &QGuiApplication::focusWindowChanged, this, &CommandRouter::setNeedsValidation);
    }
}

CommandRouter::~CommandRouter() = default;

QWidget* CommandRouter::keyWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* focus = QApplication::focusWidget())
        return focus->window();
    return nullptr;
}

QWidget* CommandRouter::mainWindow()
{
    // Sheets, popovers and dialogs belong to the window they were opened for.
    QWidget* window = keyWindow();
    // Climbs from owner to owner until it meets a Window or something without a parent. For a
    // popover on a sheet on a Window it takes two steps; a lone dialog is its own main window.
    while (window && !qobject_cast<Window*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

QList<QObject*> CommandRouter::currentChain()
{
    QList<QObject*> chain;
    // The delegate is held back from both windows' chains and appended last, so that every other
    // responder is asked before it.
    QObject* delegate = ResponderChain::applicationDelegate();
    const auto append = [&](QWidget* window) {
        if (!window)
            return;
        for (QObject* object : ResponderChain::chainFrom(ResponderChain::firstResponder(window))) {
            // The two windows' chains may share objects; the first occurrence keeps its place, so
            // the key window has priority.
            if (object != delegate && !chain.contains(object))
                chain.append(object);
        }
    };
    QWidget* key = keyWindow();
    append(key);
    if (QWidget* main = mainWindow(); main != key)
        append(main);
    if (delegate)
        chain.append(delegate);
    return chain;
}

QObject* CommandRouter::targetForAction(const QString& action, QObject* target) const
{
    // An explicit target is the only candidate: if it does not respond, the command is not offered
    // to the chain.
    if (target) {
        Responder* responder = ResponderChain::responderFor(target);
        return responder && responder->respondsToAction(action) ? target : nullptr;
    }
    for (QObject* object : currentChain()) {
        if (Responder* responder = ResponderChain::responderFor(object);
            responder && responder->respondsToAction(action))
            return object;
    }
    return nullptr;
}

bool CommandRouter::sendAction(const QString& action, QObject* target, const ActionSender& sender)
{
    QObject* receiver = targetForAction(action, target);
    const bool performed = receiver && ResponderChain::responderFor(receiver)->performAction(action, sender);
    // Emitted for failures too, with performed false when no receiver was found or the receiver
    // declined.
    emit actionSent(action, performed);
    // A command may have changed what others depend on, so the toolbars are checked again.
    setNeedsValidation();
    return performed;
}

bool CommandRouter::validate(const QString& action, QObject* target, QAction* item) const
{
    QObject* receiver = targetForAction(action, target);
    return receiver && ResponderChain::responderFor(receiver)->validateAction(action, item);
}

QAction* CommandRouter::makeCommandAction(
    const QString& selector, const QString& title, const QKeySequence& shortcut, QObject* parent, QObject* target)
{
    auto* action = new QAction(title, parent);
    action->setProperty(selectorProperty, selector);
    // Held as a QPointer, so a destroyed target reads back as null; the command then looks for a
    // receiver along the chain, like one made without a target.
    action->setProperty(targetProperty, QVariant::fromValue(QPointer<QObject>(target)));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, action, [action] { CommandRouter::shared().trigger(action); });
    return action;
}

QString CommandRouter::selectorOf(const QAction* action)
{
    return action ? action->property(selectorProperty).toString() : QString();
}

void setCommandActionSelector(QAction* action, const QString& selector)
{
    if (action)
        action->setProperty(selectorProperty, selector);
}

QObject* CommandRouter::targetOf(const QAction* action)
{
    return action ? action->property(targetProperty).value<QPointer<QObject>>().data() : nullptr;
}

void CommandRouter::trigger(QAction* action)
{
    const QString selector = selectorOf(action);
    QObject* target = targetOf(action);
    // A shortcut can fire while the menu that holds the item is closed: the
    // item may be stale, so ask again.
    if (!validate(selector, target, action)) {
        action->setEnabled(false);
        return;
    }
    sendAction(selector, target, ActionSender(action));
}

void CommandRouter::attachMenu(QMenu* menu)
{
    // The mark makes attaching repeatable; without it each further call would connect the handlers
    // again.
    if (!menu || menu->property(attachedMenuProperty).toBool())
        return;
    menu->setProperty(attachedMenuProperty, true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> actions = menu->actions();
        validateActions(actions);
        for (QAction* action : actions) {
            // Submenus are attached again at each opening, which picks up those added since the
            // last one.
            if (action->menu())
                attachMenu(action->menu());
        }
    });
    // A disabled QAction ignores its shortcut, so items with a selector are enabled again while
    // the menu is closed; trigger() does the checking then.
    connect(menu, &QMenu::aboutToHide, this, [menu] {
        for (QAction* action : menu->actions()) {
            if (!selectorOf(action).isEmpty())
                action->setEnabled(true);
        }
    });
    for (QAction* action : menu->actions()) {
        if (action->menu())
            attachMenu(action->menu());
    }
}

void CommandRouter::attachToolBar(QWidget* bar)
{
    if (!bar)
        return;
    for (const QPointer<QWidget>& known : std::as_const(m_toolBars)) {
        if (known == bar)
            return;
    }
    m_toolBars.append(bar);
    validateActions(bar->actions());
}

void CommandRouter::validateActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        const QString selector = selectorOf(action);
        // Actions without a selector are not commands of the router, and their enabled state is
        // left as it is.
        if (!selector.isEmpty())
            action->setEnabled(validate(selector, targetOf(action), action));
    }
}

void CommandRouter::setNeedsValidation()
{
    // Several requests within one turn, such as a focus change and a sent command, share a single
    // pass.
    if (m_validationPending)
        return;
    m_validationPending = true;
    QTimer::singleShot(0, this, &CommandRouter::validateToolBarsNow);
}

void CommandRouter::validateToolBarsNow()
{
    // Reset before the work, so a request made during validation schedules a new pass instead of
    // being lost.
    m_validationPending = false;
    // Destroyed toolbars have become null pointers; they must go before the loop, which
    // dereferences each entry.
    m_toolBars.removeAll(QPointer<QWidget>());
    for (const QPointer<QWidget>& bar : std::as_const(m_toolBars))
        validateActions(bar->actions());
}

} // namespace platform

// The closing and quitting keys of windows without a menu bar.
#include "QMXKit/KeyCommands/QMXWindowKeys.h"

#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QWidget>

QAction* QMXAddWindowShortcut(QWidget* window, const QList<QKeySequence>& keys, std::function<void()> react)
{
    auto* action = new QAction(window);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // The window is the connection's context as well as the action's parent, so react cannot run
    // after the window is gone. It must hold a function: calling an empty one throws.
    QObject::connect(action, &QAction::triggered, window, [react = std::move(react)] { react(); });
    // Being a child is not enough; Qt activates a shortcut only for an action added to a widget.
    window->addAction(action);
    return action;
}

void QMXAddClosingAndQuitKeys(QWidget* window, std::function<void()> close)
{
    QList<QKeySequence> closing = QKeySequence::keyBindings(QKeySequence::Close);
    closing.prepend(QKeySequence(Qt::Key_Escape));
    // The platform's Close bindings may already include Ctrl+W, which is then not listed twice.
    if (!closing.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        closing.append(QKeySequence(Qt::CTRL | Qt::Key_W));
    QMXAddWindowShortcut(window, closing, std::move(close));
    QMXAddWindowShortcut(window, QKeySequence::keyBindings(QKeySequence::Quit),
        [] { platform::CommandRouter::shared().sendAction(QStringLiteral("terminate:")); });
}

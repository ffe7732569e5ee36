// A tab widget that passes keys and arrow commands on instead of switching tabs.
#include "QMXKit/Extensions/NoKeyboardTabView.h"

#include "platform/ui/ResponderChain.h"

#include <QKeyEvent>
#include <QTabBar>

NoKeyboardTabView::NoKeyboardTabView(QWidget* parent)
    : QTabWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    tabBar()->setFocusPolicy(Qt::NoFocus);
}

bool NoKeyboardTabView::respondsToAction(const QString& action) const
{
    static const QStringList moves { QStringLiteral("moveLeft:"), QStringLiteral("moveRight:"),
        QStringLiteral("moveUp:"), QStringLiteral("moveDown:") };
    return moves.contains(action);
}

bool NoKeyboardTabView::performAction(const QString& action, const platform::ActionSender& sender)
{
    QObject* next = platform::ResponderChain::nextResponder(this);
    return next && platform::ResponderChain::tryToPerform(next, action, sender);
}

void NoKeyboardTabView::keyPressEvent(QKeyEvent* event)
{
    // Not QTabWidget's Ctrl+Tab and Ctrl+PageUp/Down: the parent gets the key.
    event->ignore();
}

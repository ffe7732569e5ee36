// The journal window: its size, centring and minimum, keys offered first to the kit's handler, and
// focus sent nowhere.
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/KeyCommands/QMXKeyCommandHandler.h"

#include "platform/ui/ResponderChain.h"
#include "platform/ui/WindowFrames.h"

#include <QKeyEvent>

QMXMainWindow::QMXMainWindow(QWidget* parent)
    : platform::Window(parent)
    , m_paneFocusCycle(new platform::PaneFocusCycle(this))
{
    resize(QMXScaled(QMXMainWindowDefaultWidth), QMXScaled(QMXMainWindowDefaultHeight));
    setMinimumSize(QMXMainWindowMinimumWidth, QMXMainWindowMinimumHeight);
    platform::WindowFrames::center(this);
}

bool QMXMainWindow::makeFirstResponder(QWidget* responder)
{
    if (!responder || responder == this) {
        platform::ViewController* content = contentViewController();
        QWidget* initial = content ? content->initialFirstResponder() : nullptr;
        if (initial && platform::ResponderChain::chainContains(initial, this))
            responder = initial;
    }
    return platform::Window::makeFirstResponder(responder);
}

void QMXMainWindow::keyPressEvent(QKeyEvent* event)
{
    if (QMXKeyCommandHandler::sharedHandler().handleKeyDownEvent(*event, this)) {
        event->accept();
        return;
    }
    platform::Window::keyPressEvent(event);
}

bool QMXMainWindow::focusNextPrevChild(bool next)
{
    if (!m_paneFocusCycle->panes().isEmpty() && m_paneFocusCycle->focusNext(next))
        return true;
    return platform::Window::focusNextPrevChild(next);
}

// Window controllers: the window loaded on first use, its content controller, showing it, and its
// named frame restored and saved.
#include "platform/ui/WindowController.h"

#include "platform/foundation/UndoManager.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"

#include <QCloseEvent>

namespace platform {

// Joins a window to its controller: adoptWindow() records it, registers the controller with
// ResponderChain, installs the event filter and restores the named frame. The commands registered
// here act on m_window, so running one never loads a window, while window() loads it on demand.
// Closing passes through eventFilter(), which can refuse it or save the frame.
WindowController::WindowController(QObject* parent)
    : QObject(parent)
{
    // Reached only when no editor before the controller in the chain takes
    // the command: the window's own changes (entries moved to the Trash...).
    registerAction(
        QStringLiteral("undo:"),
        [this](const ActionSender&) {
            if (Window* shown = m_window.data())
                shown->undoManager().undo();
        },
        [this](QAction*) { return m_window && m_window->undoManager().canUndo(); });
    registerAction(
        QStringLiteral("redo:"),
        [this](const ActionSender&) {
            if (Window* shown = m_window.data())
                shown->undoManager().redo();
        },
        [this](QAction*) { return m_window && m_window->undoManager().canRedo(); });
    // View > Full Screen (F11), for whichever window of ours is in front.
    registerAction(QStringLiteral("toggleFullScreen:"), [this](const ActionSender&) {
        // Flips only the full-screen bit, so a maximised window (2) becomes 6 and returns to 2,
        // still maximised.
        if (Window* shown = m_window.data())
            shown->setWindowState(shown->windowState() ^ Qt::WindowFullScreen);
    });
}

WindowController::~WindowController()
{
    if (Window* window = m_window.data()) {
        // With the filter gone, events sent during the deletion no longer reach this
        // half-destroyed controller.
        window->removeEventFilter(this);
        delete window;
    }
}

Window* WindowController::window()
{
    if (!m_window) {
        // loadWindow() must not call window(): m_window is still null, so it would load again
        // without end.
        Window* made = loadWindow();
        if (!made)
            made = new Window;
        // Adopted first, so windowDidLoad() can call window() and finds any named frame already
        // restored.
        adoptWindow(made);
        windowDidLoad();
    }
    return m_window.data();
}

void WindowController::setWindow(Window* window)
{
    if (window == m_window.data())
        return;
    // The old window is released, not deleted, and no longer leads back to this controller. A
    // window set this way gets no windowDidLoad() call.
    if (Window* old = m_window.data()) {
        old->removeEventFilter(this);
        ResponderChain::setWindowController(old, nullptr);
    }
    if (window)
        adoptWindow(window);
    else
        m_window.clear();
}

ViewController* WindowController::contentViewController()
{
    // Loads the window if there is none yet, as does the setter below.
    return window()->contentViewController();
}

void WindowController::setContentViewController(ViewController* controller)
{
    window()->setContentViewController(controller);
}

void WindowController::showWindow(const ActionSender&)
{
    Window* shown = window();
    // Brought forward, a minimised window comes back first.
    if (shown->isMinimized())
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void WindowController::close()
{
    if (Window* shown = m_window.data())
        shown->close();
}

void WindowController::setWindowFrameAutosaveName(const QString& name)
{
    // Kept even without a window: adoptWindow() restores the frame later. An empty name stops both
    // restoring and saving.
    m_frameName = name;
    if (Window* shown = m_window.data(); shown && !name.isEmpty()) {
        WindowFrames::restoreFrame(shown, name);
    }
}

WindowController* WindowController::forWindow(const QWidget* window)
{
    // Null also when the registered controller is of another type.
    return qobject_cast<WindowController*>(ResponderChain::windowController(window));
}

Window* WindowController::loadWindow()
{
    return new Window;
}

void WindowController::adoptWindow(Window* window)
{
    // Set before the filter is installed, because eventFilter() passes over events of objects
    // other than m_window.
    m_window = window;
    ResponderChain::setWindowController(window, this);
    window->installEventFilter(this);
    if (!m_frameName.isEmpty()) {
        WindowFrames::restoreFrame(window, m_frameName);
    }
}

bool WindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close: {
        auto* close = static_cast<QCloseEvent*>(event);
        // Asked before anything is saved. On refusal the event is ignored and swallowed, so the
        // window's own closeEvent() does not run.
        if (!windowShouldClose()) {
            close->ignore();
            return true;
        }
        // Saved before the window handles the close, while it still has its frame.
        if (!m_frameName.isEmpty())
            WindowFrames::saveFrame(m_window.data(), m_frameName);
        windowWillClose();
        break;
    }
    case QEvent::Hide:
        // Hidden for the program (ordered out), not minimised.
        if (!m_frameName.isEmpty() && !event->spontaneous())
            WindowFrames::saveFrame(m_window.data(), m_frameName);
        break;
    default:
        break;
    }
    // The base filter returns false, so the window goes on to handle the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace platform

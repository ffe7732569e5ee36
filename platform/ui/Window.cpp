// The window: its content controller, toolbar and command strip, undo manager, and what its first
// responder is.
#include "platform/ui/Window.h"

#include "platform/foundation/UndoManager.h"
#include "platform/ui/accessibility/AccessibleFocus.h"
#include "platform/ui/accessibility/ItemViewAccessible.h"
#include "platform/ui/accessibility/PasswordText.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/CommandStrip.h"
#include "platform/ui/ContextMenuKeys.h"
#include "platform/ui/ViewController.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <QToolBar>

namespace platform {

namespace {

bool& commandStripDefault()
{
    static bool shown = false;
    return shown;
}

// Qt makes its X windows without a background, so from the moment the
// server maps one until the program has drawn it the screen shows whatever
// lay below (black on a bare server, garbage on others). Filled by the
// server in the palette's window colour, the window appears in its own
// colour from the first frame. Nothing on other platforms.
void fillNativeWindowBackground(QWidget* window)
{
    if (!window->windowHandle() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // A see-through window keeps no fill: it would hide what lies behind.
    if (!connection || window->testAttribute(Qt::WA_TranslucentBackground))
        return;
    // An opaque pixel in the visual's red, green and blue order; a 24-bit
    // visual ignores the top byte.
    const quint32 pixel = window->palette().color(QPalette::Window).rgb();
    xcb_change_window_attributes(connection, xcb_window_t(window->winId()), XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
}

} // namespace

Window::Window(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_stripShown(commandStripDefault())
{
    ContextMenuKeys::install();
    keepSecondaryTextReadable();
    accessiblefocus::install();
    itemviewaccessible::install();
    passwordtext::install();
}

Window::~Window() = default;

UndoManager& Window::undoManager()
{
    if (!m_undoManager)
        m_undoManager = std::make_unique<UndoManager>();
    return *m_undoManager;
}

void Window::setContentViewController(ViewController* controller)
{
    if (controller == m_content.data())
        return;
    // The old content view goes back to its controller (which deletes it
    // with itself) rather than dying with the window's centre.
    if (centralWidget()) {
        QWidget* old = takeCentralWidget();
        if (m_content) {
            old->hide();
            old->setParent(nullptr);
        } else {
            delete old;
        }
    }
    m_content = controller;
    if (controller)
        setCentralWidget(controller->view());
}

QObject* Window::firstResponder()
{
    QWidget* focus = focusWidget();
    if (focus && focus->window() == this)
        return focus;
    return this;
}

bool Window::makeFirstResponder(QWidget* responder)
{
    if (!responder || responder == this) {
        if (QWidget* focus = focusWidget())
            focus->clearFocus();
        return true;
    }
    if (responder->window() != this || !responder->isEnabled() || responder->focusPolicy() == Qt::NoFocus)
        return false;
    responder->setFocus(Qt::OtherFocusReason);
    // Offscreen and unmapped windows keep the focus widget without focus
    // events; what matters is where commands go.
    return focusWidget() == responder;
}

QToolBar* Window::toolbar()
{
    if (!m_toolbar) {
        m_toolbar = new QToolBar(this);
        m_toolbar->setObjectName(QStringLiteral("qm_windowToolbar"));
        m_toolbar->setMovable(false);
        m_toolbar->setFloatable(false);
        m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
        addToolBar(Qt::TopToolBarArea, m_toolbar);
        // A child added to a shown window stays hidden unless told.
        m_toolbar->setVisible(true);
        if (m_strip) {
            // The strip stays under the toolbar.
            addToolBarBreak(Qt::TopToolBarArea);
            removeToolBar(m_strip);
            addToolBar(Qt::TopToolBarArea, m_strip);
            m_strip->setVisible(m_stripShown);
        }
    }
    return m_toolbar;
}

int Window::toolbarHeight() const
{
    if (!m_toolbar || m_toolbar->isHidden())
        return 0;
    return m_toolbar->sizeHint().height();
}

int Window::toolbarHeightOver(const QWidget* widget) const
{
    if (!widget || toolbarHeight() == 0 || !isAncestorOf(widget))
        return 0;
    const int toolbarTop = m_toolbar->mapTo(this, QPoint(0, 0)).y();
    const int toolbarBottom = toolbarTop + m_toolbar->height();
    const int widgetTop = widget->mapTo(this, QPoint(0, 0)).y();
    return std::max(0, toolbarBottom - std::max(widgetTop, toolbarTop));
}

QRect Window::contentLayoutRect() const
{
    if (QWidget* centre = centralWidget())
        return centre->geometry();
    int top = 0;
    if (m_toolbar && !m_toolbar->isHidden())
        top = m_toolbar->geometry().bottom() + 1;
    if (m_strip && !m_strip->isHidden())
        top = std::max(top, m_strip->geometry().bottom() + 1);
    return QRect(0, top, width(), std::max(0, height() - top));
}

bool Window::event(QEvent* event)
{
    const bool result = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
        // A resize shows the fill before the new drawing, in the new colours.
        fillNativeWindowBackground(this);
        break;
    case QEvent::WindowTitleChange:
        // A window is named by its title: a reader that read it before hears
        // the new one (the toolkit tells it nothing when the title changes).
        if (accessibleName().isEmpty()) {
            QAccessibleEvent renamed(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        break;
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Show: {
        const QRect rect = contentLayoutRect();
        if (rect != m_lastContentLayoutRect) {
            m_lastContentLayoutRect = rect;
            emit contentLayoutRectChanged(rect);
        }
        break;
    }
    default:
        break;
    }
    return result;
}

CommandStrip* Window::commandStrip()
{
    if (!m_strip) {
        m_strip = new CommandStrip(this);
        if (m_toolbar)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, m_strip);
        m_strip->setVisible(m_stripShown);
    }
    return m_strip;
}

void Window::setCommandStripShown(bool shown)
{
    m_stripShown = shown;
    if (shown)
        commandStrip()->setVisible(true);
    else if (m_strip)
        m_strip->setVisible(false);
}

bool Window::isCommandStripShown() const
{
    return m_stripShown;
}

void Window::setCommandStripShownByDefault(bool shown)
{
    commandStripDefault() = shown;
}

bool Window::commandStripShownByDefault()
{
    return commandStripDefault();
}

void Window::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Sent before the window is mapped: the server fills it from the start.
    if (!event->spontaneous())
        fillNativeWindowBackground(this);
    if (m_stripShown)
        commandStrip()->setVisible(true);
    if (!event->spontaneous())
        emit windowDidShow();
}

void Window::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        emit windowDidHide();
}

void Window::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit windowWillClose();
}

} // namespace platform

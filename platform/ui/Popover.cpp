// Popovers: the anchored frameless window, its content, size and side, and closing by behaviour or
// when the anchor goes.
#include "platform/ui/Popover.h"

#include "platform/ui/AppearanceFollower.h"

#include "platform/ui/ContextMenuKeys.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowFrames.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace platform {

namespace {

// Room between the anchor and the popover.
constexpr int popoverGap = 2;

Popover::Edge oppositePopoverEdge(Popover::Edge edge)
{
    switch (edge) {
    case Popover::Edge::Top:
        return Popover::Edge::Bottom;
    case Popover::Edge::Bottom:
        return Popover::Edge::Top;
    case Popover::Edge::Left:
        return Popover::Edge::Right;
    case Popover::Edge::Right:
        return Popover::Edge::Left;
    }
    return edge;
}

// Selects a field's text now and again as the field takes the focus: the
// line edit drops a selection when its window is activated before the
// field has the focus, which the window manager may do in either order.
class SelectedAsFocused : public QObject {
public:
    explicit SelectedAsFocused(QLineEdit* field)
        : QObject(field)
    {
        field->selectAll();
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            static_cast<QLineEdit*>(watched)->selectAll();
            deleteLater();
        }
        return false;
    }
};

QRect popoverFrameAt(const QRect& anchor, const QSize& size, Popover::Edge edge)
{
    QRect frame(QPoint(), size);
    switch (edge) {
    case Popover::Edge::Bottom:
        frame.moveTopLeft(QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1 + popoverGap));
        break;
    case Popover::Edge::Top:
        frame.moveTopLeft(QPoint(anchor.center().x() - size.width() / 2, anchor.top() - popoverGap - size.height()));
        break;
    case Popover::Edge::Right:
        frame.moveTopLeft(QPoint(anchor.right() + 1 + popoverGap, anchor.center().y() - size.height() / 2));
        break;
    case Popover::Edge::Left:
        frame.moveTopLeft(QPoint(anchor.left() - popoverGap - size.width(), anchor.center().y() - size.height() / 2));
        break;
    }
    return frame;
}

// Whether the frame stays on the screen along the axis that leaves the
// anchor (the other axis is slid into place afterwards).
bool popoverFitsAlongEdge(const QRect& frame, const QRect& available, Popover::Edge edge)
{
    if (available.isEmpty())
        return true;
    if (edge == Popover::Edge::Top || edge == Popover::Edge::Bottom)
        return frame.top() >= available.top() && frame.bottom() <= available.bottom();
    return frame.left() >= available.left() && frame.right() <= available.right();
}

} // namespace

Popover::Popover(QObject* parent)
    : QObject(parent)
{
    ContextMenuKeys::install();
    keepSecondaryTextReadable();
    registerAction(
        QStringLiteral("cancelOperation:"), [this](const ActionSender&) { performClose(); },
        [this](QAction*) { return m_behavior != Behavior::ApplicationDefined; });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (m_shown && m_behavior == Behavior::Transient && state != Qt::ApplicationActive)
            performClose();
    });
}

Popover::~Popover()
{
    stopFollowing();
    if (QFrame* window = m_window.data()) {
        // The content view goes back to its controller.
        if (m_content && m_content->viewIfLoaded() && m_content->viewIfLoaded()->parentWidget() == window)
            m_content->viewIfLoaded()->setParent(nullptr);
        delete window;
    }
}

void Popover::setContentViewController(ViewController* controller)
{
    if (controller == m_content.data())
        return;
    if (m_content && m_window && m_content->viewIfLoaded() && m_content->viewIfLoaded()->parentWidget() == m_window) {
        m_content->viewIfLoaded()->hide();
        m_content->viewIfLoaded()->setParent(nullptr);
    }
    m_content = controller;
    if (m_shown && controller) {
        m_window->layout()->addWidget(controller->view());
        controller->view()->show();
        place();
    }
}

void Popover::setBehavior(Behavior behavior)
{
    m_behavior = behavior;
    // A shown popover that becomes one that closes by itself starts
    // watching clicks and keys at once.
    if (m_shown) {
        qApp->removeEventFilter(this);
        if (behavior != Behavior::ApplicationDefined)
            qApp->installEventFilter(this);
    }
}

void Popover::setContentSize(const QSize& size)
{
    m_contentSize = size;
    if (m_shown)
        place();
}

QWidget* Popover::popoverWindow() const
{
    return m_window.data();
}

bool Popover::isShown() const
{
    return m_shown;
}

bool Popover::acceptsFirstResponder() const
{
    if (!m_content)
        return false;
    QWidget* initial = m_content->initialFirstResponder();
    return initial && initial->focusPolicy() != Qt::NoFocus && initial->isEnabled();
}

void Popover::show(const QRect& rect, QWidget* positioningView, Edge preferredEdge)
{
    if (!positioningView)
        return;
    const bool wasShown = m_shown;
    if (!wasShown) {
        popoverWillShow();
        emit willShow(this);
    }
    stopFollowing();
    m_positioningView = positioningView;
    m_anchorWindow = positioningView->window();
    m_anchorRect = rect.isEmpty() ? positioningView->rect() : rect;
    m_preferredEdge = preferredEdge;

    if (!m_window || m_window->parentWidget() != m_anchorWindow) {
        if (m_window && m_content && m_content->viewIfLoaded() && m_content->viewIfLoaded()->parentWidget() == m_window)
            m_content->viewIfLoaded()->setParent(nullptr);
        delete m_window.data();
        m_window = new QFrame(m_anchorWindow, Qt::Tool | Qt::FramelessWindowHint);
        m_window->setObjectName(QStringLiteral("qm_popoverWindow"));
        m_window->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(1, 1, 1, 1);
        m_window->installEventFilter(this);
        ResponderChain::setWindowController(m_window, this);
    }
    if (m_content) {
        QWidget* view = m_content->view();
        if (view->parentWidget() != m_window)
            m_window->layout()->addWidget(view);
        view->show();
    }
    place();
    nameWindow();
    const bool takesKeyboard = acceptsFirstResponder();
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, !takesKeyboard);
    // A click on a popover that takes no keys leaves the keyboard where the
    // user was typing: the window manager never focuses it. Changing the
    // flag hides a shown window, so only a change is made.
    if (m_window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == takesKeyboard)
        m_window->setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takesKeyboard);
    m_window->show();
    m_window->raise();
    if (takesKeyboard) {
        // Shown again (resized or moved), it keeps the focus the user moved
        // inside it, say from a search field to its results.
        QWidget* focusInside = wasShown ? m_window->focusWidget() : nullptr;
        m_window->activateWindow();
        if (!focusInside) {
            QWidget* initial = m_content->initialFirstResponder();
            initial->setFocus(Qt::PopupFocusReason);
            // A field the popover opens on holds its text selected, as one
            // tabbed into does: a new search typed replaces the last one.
            if (auto* field = qobject_cast<QLineEdit*>(initial); field && !wasShown)
                connect(this, &Popover::didClose, new SelectedAsFocused(field), &QObject::deleteLater);
        }
    }
    m_anchorWindow->installEventFilter(this);
    connect(m_positioningView, &QObject::destroyed, this, &Popover::close);
    if (m_behavior != Behavior::ApplicationDefined)
        qApp->installEventFilter(this);
    m_shown = true;
    if (!wasShown) {
        popoverDidShow();
        emit didShow(this);
    }
}

void Popover::nameWindow()
{
    // Screen readers announce the window by its name: the content's own,
    // else that of the control the popover comes from (its button's name,
    // tip or text).
    QString name;
    if (m_content && m_content->viewIfLoaded())
        name = m_content->viewIfLoaded()->accessibleName();
    for (const QWidget* from = m_positioningView.data(); name.isEmpty() && from; from = nullptr) {
        name = from->accessibleName();
        if (name.isEmpty())
            name = from->toolTip();
        if (const auto* button = qobject_cast<const QAbstractButton*>(from); name.isEmpty() && button)
            name = QString(button->text()).remove(QLatin1Char('&'));
    }
    m_window->setAccessibleName(name);
    m_window->setWindowTitle(name);
}

void Popover::performClose()
{
    if (m_shown && popoverShouldClose())
        close();
}

void Popover::close()
{
    if (!m_shown || m_closing)
        return;
    m_closing = true;
    popoverWillClose();
    emit willClose(this);
    const bool hadKeyboard = m_window && m_window->isActiveWindow();
    stopFollowing();
    if (m_window)
        m_window->hide();
    m_shown = false;
    if (hadKeyboard && m_anchorWindow)
        m_anchorWindow->activateWindow();
    m_closing = false;
    popoverDidClose();
    emit didClose(this);
}

void Popover::stopFollowing()
{
    qApp->removeEventFilter(this);
    if (m_anchorWindow)
        m_anchorWindow->removeEventFilter(this);
    if (m_positioningView)
        disconnect(m_positioningView, &QObject::destroyed, this, &Popover::close);
}

void Popover::place()
{
    if (!m_window || !m_positioningView)
        return;
    QSize size = m_contentSize;
    if (size.isEmpty())
        size = m_window->sizeHint();
    else {
        // The content gets the size it asked for: the frame's border and
        // the layout's margins come on top.
        const QMargins frame = m_window->contentsMargins();
        const QMargins inner = m_window->layout() ? m_window->layout()->contentsMargins() : QMargins();
        size += QSize(frame.left() + frame.right() + inner.left() + inner.right(),
            frame.top() + frame.bottom() + inner.top() + inner.bottom());
    }
    m_window->resize(size);
    const QRect anchor(m_positioningView->mapToGlobal(m_anchorRect.topLeft()), m_anchorRect.size());
    const QRect available = WindowFrames::availableGeometryFor(anchor);
    Edge edge = m_preferredEdge;
    QRect frame = popoverFrameAt(anchor, size, edge);
    if (!popoverFitsAlongEdge(frame, available, edge)) {
        const QRect opposite = popoverFrameAt(anchor, size, oppositePopoverEdge(edge));
        if (popoverFitsAlongEdge(opposite, available, oppositePopoverEdge(edge))) {
            edge = oppositePopoverEdge(edge);
            frame = opposite;
        }
    }
    m_appliedEdge = edge;
    m_window->setGeometry(WindowFrames::constrainedToAvailableGeometry(frame, available));
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_shown)
        return QObject::eventFilter(watched, event);
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && watched->isWidgetType()
        && m_behavior != Behavior::ApplicationDefined) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape is the popover's: in it once its content let the key go,
        // and in the window it belongs to (a popover that takes no keys
        // leaves them there) before any control there sees it; the shortcut
        // check first lets the key through as a key.
        const bool inAnchorWindow
            = static_cast<QWidget*>(watched)->window() == m_anchorWindow.data() && key->modifiers() == Qt::NoModifier;
        if (key->key() == Qt::Key_Escape && (watched == m_window.data() || inAnchorWindow)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            performClose();
            // Refused in the window it belongs to, the key goes on there.
            if (!m_shown || watched == m_window.data())
                return true;
        }
    }
    if (watched == m_anchorWindow.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                close();
            break;
        case QEvent::Close:
            close();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        QWidget* clicked = static_cast<QWidget*>(watched)->window();
        // Clicks inside, and in menus opened from inside, keep it open.
        if (clicked == m_window.data() || clicked->windowType() == Qt::Popup)
            return QObject::eventFilter(watched, event);
        if (m_behavior == Behavior::Transient || clicked == m_anchorWindow.data())
            performClose();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform

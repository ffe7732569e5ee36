// The in-layout close, minimise and maximise buttons: when they stand in for the title bar's, their
// shared hover look, and moving the window.
#include "Quillmark/Windows/QMXWindowTrafficLightsView.h"

#include "Quillmark/Windows/QMXActionIcons.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

namespace {

// One value for the whole process, created on first use. Empty means that no override is set and
// the platform decides.
std::optional<bool>& decorationsOverride()
{
    static std::optional<bool> value;
    return value;
}

// How close to a window edge a press resizes instead of doing nothing.
constexpr int kEdge = 5;

// Gives the window edges within kEdge pixels of a point in the window's own coordinates, two of
// them at a corner. In a window 800 wide, x 795 to 799 counts as the right edge, so (797, 2) gives
// right and top together. An empty result means the press was further in.
Qt::Edges edgesAt(const QWidget* window, const QPoint& point)
{
    Qt::Edges edges;
    if (point.x() < kEdge)
        edges |= Qt::LeftEdge;
    if (point.x() >= window->width() - kEdge)
        edges |= Qt::RightEdge;
    if (point.y() < kEdge)
        edges |= Qt::TopEdge;
    if (point.y() >= window->height() - kEdge)
        edges |= Qt::BottomEdge;
    return edges;
}

} // namespace

bool QMXWindowTrafficLightsView::clientSideDecorations()
{
    if (decorationsOverride())
        return *decorationsOverride();
    // A prefix match, so platform plugin names such as wayland-egl count as well.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QMXWindowTrafficLightsView::setClientSideDecorations(std::optional<bool> override)
{
    // Nothing is refreshed here. prepareWindow returns early for a window it has already handled,
    // so the override has to be set before the view gets its window to decide that window's frame.
    decorationsOverride() = override;
}

QMXWindowTrafficLightsView::QMXWindowTrafficLightsView(QWidget* parent)
    : QWidget(parent)
    , m_closeButton(makeButton(QStringLiteral("window-close"), tr("Close"), QStringLiteral("windowCloseButton")))
    , m_minimizeButton(
          makeButton(QStringLiteral("window-minimize"), tr("Minimize"), QStringLiteral("windowMinimizeButton")))
    , m_zoomButton(makeButton(QStringLiteral("window-maximize"), tr("Maximize"), QStringLiteral("windowZoomButton")))
{
    setObjectName(QStringLiteral("windowTrafficLights"));
    setAccessibleName(tr("Window Buttons"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(QMXScaled(6), 0, QMXScaled(6), 0);
    layout->setSpacing(QMXScaled(2));
    // Close, minimise, maximise, left to right, centred on a whole pixel.
    for (QToolButton* button : { m_closeButton, m_minimizeButton, m_zoomButton }) {
        layout->addWidget(button, 0, Qt::AlignVCenter);
        button->installEventFilter(this);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The three handlers look up window() at the time of the click, so they act on the right
    // window after the view has been moved to another parent.
    connect(m_closeButton, &QToolButton::clicked, this, [this] { window()->close(); });
    connect(m_minimizeButton, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_zoomButton, &QToolButton::clicked, this, [this] {
        QWidget* top = window();
        if (top->isFullScreen() || top->isMaximized())
            top->showNormal();
        else
            top->showMaximized();
    });
    // The view starts explicitly hidden, so showing its parent does not bring it up; prepareWindow
    // decides later whether it appears.
    setStandardButtonsHidden(false);
}

QToolButton* QMXWindowTrafficLightsView::makeButton(const QString& icon, const QString& name, const QString& objectName)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(QMXActionIcon(icon));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    // A click on a window button leaves the keyboard focus where it was, for example in a text
    // being edited.
    button->setFocusPolicy(Qt::NoFocus);
    const int side = QMXScaled(16);
    button->setIconSize(QSize(side, side));
    return button;
}

QSize QMXWindowTrafficLightsView::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QWidget::sizeHint();
}

void QMXWindowTrafficLightsView::setStandardButtonsHidden(bool hidden)
{
    m_standardButtonsHidden = hidden;
    // True shows this view. The title bar itself is not touched here; prepareWindow removes it
    // through the frameless flag.
    setVisible(hidden);
}

void QMXWindowTrafficLightsView::installWindowDragArea(QWidget* dragArea)
{
    // The previous area loses the filter first, so a single drag area at a time moves the window.
    // Passing null just ends dragging.
    if (m_dragArea)
        m_dragArea->removeEventFilter(this);
    m_dragArea = dragArea;
    if (m_dragArea)
        m_dragArea->installEventFilter(this);
}

void QMXWindowTrafficLightsView::prepareWindow()
{
    QWidget* top = window();
    // A view without a parent is its own window and is left alone, and a window already prepared
    // is not set up twice, although the events that lead here can come repeatedly.
    if (!top || top == this || top == m_preparedWindow)
        return;
    if (m_preparedWindow)
        m_preparedWindow->removeEventFilter(this);
    // Recorded before the steps below, as making this view visible can send it a Show event, which
    // calls prepareWindow again and has to stop at the check above.
    m_preparedWindow = top;
    const bool own = clientSideDecorations();
    if (own) {
        // The title bar and its buttons go; ours stand in for them.
        top->setWindowFlag(Qt::FramelessWindowHint, true);
        // The margin keeps the window's layout off its outer 5 pixels, so presses there reach the
        // window itself and the event filter can turn them into a resize.
        top->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
        top->setMouseTracking(true);
        top->installEventFilter(this);
    }
    setStandardButtonsHidden(own);
    // Sets the icon for the window's present state, and takes the margin back to 0 if the window
    // is already maximised or in full screen.
    updateZoomButton();
}

void QMXWindowTrafficLightsView::updateZoomButton()
{
    const QWidget* top = window();
    const bool large = top && (top->isMaximized() || top->isFullScreen());
    m_zoomButton->setIcon(QMXActionIcon(large ? QStringLiteral("window-restore") : QStringLiteral("window-maximize")));
    m_zoomButton->setAccessibleName(large ? tr("Restore") : tr("Maximize"));
    m_zoomButton->setToolTip(m_zoomButton->accessibleName());
    // Full screen leaves no room at the edges.
    if (m_preparedWindow && clientSideDecorations()) {
        const int edge = large ? 0 : kEdge;
        m_preparedWindow->setContentsMargins(edge, edge, edge, edge);
    }
}

void QMXWindowTrafficLightsView::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // Every button raised together, as one group.
    for (QToolButton* button : { m_closeButton, m_minimizeButton, m_zoomButton }) {
        // An auto-raise button draws its frame only under the pointer. Turning that off makes all
        // three draw it, whichever one is pointed at.
        button->setAutoRaise(!hovered);
        button->update();
    }
}

bool QMXWindowTrafficLightsView::event(QEvent* event)
{
    // After these events window() may be a different one, or be known for the first time, so the
    // window is checked before the base class handles the event.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show || event->type() == QEvent::Polish)
        prepareWindow();
    return QWidget::event(event);
}

bool QMXWindowTrafficLightsView::eventFilter(QObject* watched, QEvent* event)
{
    const bool button = watched == m_closeButton || watched == m_minimizeButton || watched == m_zoomButton;
    if (button && event->type() == QEvent::Enter)
        setHovered(true);
    if (button && event->type() == QEvent::Leave && !underMouse())
        setHovered(false);
    // The zoom button follows the window's state and not its own clicks, so a change made through
    // the window system updates the icon and margins too.
    if (watched == m_preparedWindow && event->type() == QEvent::WindowStateChange)
        updateZoomButton();
    if (!clientSideDecorations() || event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    // The native window handle is null until the window has been created; the press then goes on
    // as usual.
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    if (!handle)
        return QWidget::eventFilter(watched, event);
    if (watched == m_preparedWindow) {
        // The press position is relative to the watched widget, here the window, as edgesAt
        // expects. The press is consumed only if the window system takes over the resize;
        // otherwise it goes on to the window.
        if (const Qt::Edges edges = edgesAt(m_preparedWindow, press->position().toPoint());
            edges && handle->startSystemResize(edges))
            return true;
    } else if (watched == m_dragArea) {
        // A press that reaches the bar fell on its empty room: its buttons
        // take their own.
        if (handle->startSystemMove())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

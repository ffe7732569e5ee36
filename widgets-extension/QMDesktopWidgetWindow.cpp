// A placed widget's desktop window: drawing its entry, following links by click or key, dragging,
// and its menu.
#include "widgets-extension/QMDesktopWidgetWindow.h"

#include "widgets-extension/QMWidgetTimelineRunner.h"

#include "widgets/QMWidgetLinkTarget.h"
#include "widgets/QMWidgetStyle.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// Fills a fixed-size window with a view made from the runner's current entry and turns mouse, key
// and menu input into signals; whoever connects to them does the opening, saving and removing. The
// view is deleted and made again when the entry or the palette changes, so no state may be kept in
// it. A press stores its position, a move decides whether it becomes a drag, and the release
// treats what is left as a click. Clicks and keys meet in open(), while moves of the visible
// window restart a timer that reports the place once it settles.
constexpr double kCornerRadius = 16;
// How long a window stays put before its place is kept.
constexpr int kPlaceSettleMs = 400;

} // namespace

QMDesktopWidgetWindow::QMDesktopWidgetWindow(
    QMPlacedWidget placement, QMWidgetTimelineRunner* runner, const QString& displayName, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
    , m_placement(std::move(placement))
    , m_runner(runner)
{
    setWindowTitle(displayName);
    setAccessibleName(displayName);
    setFocusPolicy(Qt::StrongFocus);
    // Qt holds back the resize event of a hidden window until it is shown, so resizeEvent() runs
    // when m_storeProblem below already exists.
    setFixedSize(QMWidgetFamilySize(m_placement.family));
    m_placeSettled.setSingleShot(true);
    m_placeSettled.setInterval(kPlaceSettleMs);
    connect(&m_placeSettled, &QTimer::timeout, this, [this] { emit placeChanged(pos()); });
    connect(m_runner, &QMWidgetTimelineRunner::currentItemChanged, this, &QMDesktopWidgetWindow::rebuildView);
    m_storeProblem = new QLabel(this);
    m_storeProblem->setObjectName(QStringLiteral("storeProblem"));
    m_storeProblem->setWordWrap(true);
    m_storeProblem->setAlignment(Qt::AlignCenter);
    m_storeProblem->setAutoFillBackground(true);
    m_storeProblem->setBackgroundRole(QPalette::Window);
    m_storeProblem->setForegroundRole(QPalette::WindowText);
    m_storeProblem->setMargin(QMWidgetPoints(kCornerRadius));
    m_storeProblem->hide();
    // Comes last because rebuildView() raises m_storeProblem. With no entry in the runner yet, the
    // window stays without a view until currentItemChanged.
    rebuildView();
}

// The label lies over the whole view instead of replacing it, so the view goes on being rebuilt
// underneath and is there again once an empty text hides the label.
void QMDesktopWidgetWindow::setStoreProblem(const QString& problem)
{
    m_storeProblem->setText(problem);
    m_storeProblem->setAccessibleName(problem);
    m_storeProblem->setGeometry(rect());
    m_storeProblem->setVisible(!problem.isEmpty());
    m_storeProblem->raise();
}

QString QMDesktopWidgetWindow::storeProblem() const
{
    // Asks isHidden() and not isVisible(): a label set before the window itself is shown is not
    // visible yet, but its problem already counts.
    return m_storeProblem->isHidden() ? QString() : m_storeProblem->text();
}

void QMDesktopWidgetWindow::rebuildView()
{
    const std::optional<QMWidgetTimelineItem>& item = m_runner->currentItem();
    // Without a current entry the old view, if there is one, stays up.
    if (!item)
        return;
    // Has to be read before the delete, which takes the focus away together with the view's
    // children.
    const bool hadFocus = m_view && m_view->isAncestorOf(QApplication::focusWidget());
    delete m_view;
    m_view = item->makeView(m_placement.family, this);
    m_view->setGeometry(rect());
    m_view->show();
    // A new child is stacked above its siblings and would otherwise cover the store problem.
    m_storeProblem->raise();
    // The part that had the focus is gone, so the window takes it and keys keep arriving here;
    // Return then opens the view's own link.
    if (hadFocus)
        setFocus();
}

std::optional<QString> QMDesktopWidgetWindow::linkAt(const QPoint& position) const
{
    if (!m_view)
        return std::nullopt;
    return QMWidgetLinkAt(m_view, m_view->mapFrom(this, position));
}

void QMDesktopWidgetWindow::open(const std::optional<QString>& link)
{
    if (link)
        emit linkActivated(*link);
    else
        emit applicationRequested();
}

void QMDesktopWidgetWindow::activate(const QPoint& position)
{
    open(linkAt(position));
}

void QMDesktopWidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressAt = event->position().toPoint();
    m_dragging = false;
    // Distance from the frame's corner to the pointer, in screen coordinates. With the frame at
    // (100, 50) and a press at (130, 70) it is (30, 20); a pointer at (180, 70) then moves the
    // window to (150, 50).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void QMDesktopWidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes. If the drag distance is 10, a move by (6, 3) is still
    // a click and one by (6, 4) starts the drag. Once dragging, the test is skipped, so coming
    // back near the start does not stop the window.
    if (!m_dragging && (event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!m_dragging) {
        m_dragging = true;
        // The window manager moves it where it can (Wayland moves windows
        // only itself); else the window follows the pointer.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // From here the window manager has the pointer. Without a press position, further
            // moves are ignored and a release that still arrives is not taken for a click.
            m_pressAt.reset();
            return;
        }
    }
    move(event->globalPosition().toPoint() - m_dragOffset);
}

void QMDesktopWidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    const bool clicked = !m_dragging;
    // The click counts where the button went down, not where it came up. The press state is
    // cleared before activate(), whose signals run the receivers' code at once.
    const QPoint at = *m_pressAt;
    m_pressAt.reset();
    m_dragging = false;
    if (clicked)
        activate(at);
}

// The menu belongs to the window and deletes itself on closing, so a caller must not keep the
// pointer after that.
QMenu* QMDesktopWidgetWindow::makeMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(
        QIcon::fromTheme(QStringLiteral("configure")), QMMainLocalizedString(QStringLiteral("Edit Widget…")));
    connect(edit, &QAction::triggered, this, &QMDesktopWidgetWindow::editRequested);
    QAction* remove = menu->addAction(
        QIcon::fromTheme(QStringLiteral("list-remove")), QMMainLocalizedString(QStringLiteral("Remove Widget")));
    connect(remove, &QAction::triggered, this, &QMDesktopWidgetWindow::removeRequested);
    menu->addSeparator();
    QAction* add = menu->addAction(
        QIcon::fromTheme(QStringLiteral("list-add")), QMMainLocalizedString(QStringLiteral("Add Widget…")));
    connect(add, &QAction::triggered, this, &QMDesktopWidgetWindow::addRequested);
    return menu;
}

void QMDesktopWidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    makeMenu()->popup(event->globalPos());
}

void QMDesktopWidgetWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // One press opens one link, however long the key is held. The X
        // server repeats a held key as a release and a press of the same
        // moment, which Qt does not always mark as a repeat when it is busy
        // (events made without a moment, 0, are never taken for one).
        if (event->isAutoRepeat()
            || (m_lastRelease && m_lastRelease->key == event->key() && m_lastRelease->at != 0
                && m_lastRelease->at == event->timestamp()))
            return;
        QWidget* focused = QApplication::focusWidget();
        // Inside the view the focused part decides the link; with the focus elsewhere the view's
        // own link is used. Without a link, or before there is a view, open() asks for the
        // application.
        const std::optional<QString> link = m_view && focused && m_view->isAncestorOf(focused)
            ? QMWidgetLinkFrom(focused, m_view)
            : (m_view ? QMWidgetLinkOf(m_view) : std::nullopt);
        open(link);
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void QMDesktopWidgetWindow::keyReleaseEvent(QKeyEvent* event)
{
    // Kept for keyPressEvent(): a release of Return at 5000 followed by its press at 5000 is a
    // held key and opens nothing, while a press at 5001 opens again.
    m_lastRelease = KeyRelease { event->key(), event->timestamp() };
    QWidget::keyReleaseEvent(event);
}

void QMDesktopWidgetWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The views take the light or dark colours when they are made.
    if (event->type() == QEvent::PaletteChange)
        rebuildView();
}

void QMDesktopWidgetWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moves made while the window is hidden, such as its first placing, do not start the timer.
    // Moves at 0, 100 and 300 ms give one placeChanged, at about 700 ms.
    if (isVisible())
        m_placeSettled.start();
}

void QMDesktopWidgetWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
    m_storeProblem->setGeometry(rect());
    // One bit per pixel: color1 pixels stay part of the window, color0 pixels in the corners are
    // cut away. Antialiasing is off because a bitmap has no shades between the two.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    const double radius = QMWidgetPoints(kCornerRadius);
    painter.drawRoundedRect(rect(), radius, radius);
    // Painting has to end before the bitmap is handed on as the mask.
    painter.end();
    setMask(shape);
}

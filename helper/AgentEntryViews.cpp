// The quick entry's views: its window, the coloured header with the arrow up at the tray icon, and
// the reminder's message and snooze.
#include "AgentEntryViews.h"

#include "QMXKit/Controls/QMXKitAccessibility.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// ---- AgentEntryWindow ----

AgentEntryWindow::AgentEntryWindow(Style style)
    : QWidget(nullptr,
        style == Style::Popover ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                : Qt::Window | Qt::WindowStaysOnTopHint)
    , m_style(style)
{
    if (style == Style::Popover) {
        // The header's strip stays clear around the arrow.
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setWindowTitle(QStringLiteral("Quillmark"));
    platform::keepSecondaryTextReadable();
    // A reader announces it as the window it is, by its title.
    QMXKitAccessibility::presentAsWindow(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void AgentEntryWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AgentEntryWindow::closeEvent(QCloseEvent* event)
{
    emit willClose();
    QWidget::closeEvent(event);
}

void AgentEntryWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A popover closes when the user goes elsewhere.
    if (event->type() == QEvent::ActivationChange && m_style == Style::Popover && isVisible() && !isActiveWindow()
        && (!shouldCloseWhenInactive || shouldCloseWhenInactive()))
        close();
}

AgentPopoverPlacement agentPlacePopover(const QRect& frame, const QRect& screen)
{
    if (screen.contains(frame))
        return { frame.topLeft(), true };
    const int overflow = std::max(0, frame.right() - screen.right());
    return { QPoint(frame.x() - (overflow + 5), frame.y() - 10), false };
}

// ---- AgentWindowHeaderView ----

AgentWindowHeaderView::AgentWindowHeaderView(QWidget* parent)
    : QWidget(parent)
    , m_color(platform::fillUnder(RGBHex(0x339BCB), Qt::white))
{
}

void AgentWindowHeaderView::setColor(const QColor& color)
{
    // The header's white title and buttons read on it: a journal's light
    // colour is darkened, keeping its hue.
    const QColor fill = platform::fillUnder(color, Qt::white);
    if (fill == m_color)
        return;
    m_color = fill;
    update();
}

void AgentWindowHeaderView::setShowTriangle(bool show)
{
    m_showTriangle = show;
    update();
}

void AgentWindowHeaderView::setShowsStrip(bool shows)
{
    m_showsStrip = shows;
    if (QLayout* content = layout()) {
        QMargins margins = content->contentsMargins();
        margins.setTop((shows ? kStripHeight : 0) + 2);
        content->setContentsMargins(margins);
    }
    update();
}

QPainterPath AgentWindowHeaderView::pathForSize(const QSize& size, bool showTriangle, bool showsStrip)
{
    QPainterPath path;
    const int strip = showsStrip ? kStripHeight : 0;
    path.addRect(QRectF(0, strip, size.width(), std::max(0, size.height() - strip)));
    if (!showsStrip)
        return path;
    if (showTriangle) {
        const double middle = size.width() / 2.0;
        QPainterPath triangle;
        triangle.moveTo(middle, 0);
        triangle.lineTo(middle + 20, kStripHeight);
        triangle.lineTo(middle - 20, kStripHeight);
        triangle.closeSubpath();
        path = path.united(triangle);
    }
    return path;
}

void AgentWindowHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pathForSize(size(), m_showTriangle, m_showsStrip), m_color);
}

// ---- QMXAEntryRootView ----

namespace {

QToolButton* headerButton(QWidget* parent, const QString& text, const QString& label)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(label);
    button->setToolTip(label);
    button->setAutoRaise(true);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: white; font-weight: bold; border: none; padding: 2px 6px; }"));
    return button;
}

} // namespace

QMXAEntryRootView::QMXAEntryRootView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new AgentWindowHeaderView(this);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(6, AgentWindowHeaderView::kStripHeight + 2, 6, 2);
    m_closeButton = headerButton(m_header, QStringLiteral("\u2715"),
        QMMainLocalizedString(QStringLiteral("Close"),
            QStringLiteral(
                "Accessibility label for a button that closes a view. Try to keep this as short as possible.")));
    auto* title = new QLabel(QStringLiteral("Quillmark"), m_header);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    title->setAlignment(Qt::AlignCenter);
    m_popoutButton = headerButton(m_header, QStringLiteral("\u2197"),
        QMMainLocalizedString(QStringLiteral("Open"),
            QStringLiteral(
                "Accessibility label for a button that opens the main app. Try to keep this as short as possible.")));
    m_moreButton = headerButton(m_header, QStringLiteral("\u22EF"),
        QMMainLocalizedString(QStringLiteral("Options"),
            QStringLiteral("Accessibility label for a button that opens an options menu. Try to keep this as short as "
                           "possible.")));
    headerLayout->addWidget(m_closeButton);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(m_popoutButton);
    headerLayout->addWidget(m_moreButton);
    layout->addWidget(m_header);

    auto* body = new QWidget(this);
    body->setAutoFillBackground(true);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_reminderButtonsContainer = new QWidget(body);
    auto* reminderLayout = new QHBoxLayout(m_reminderButtonsContainer);
    reminderLayout->setContentsMargins(10, 8, 10, 0);
    m_reminderMessageTF = new QLabel(m_reminderButtonsContainer);
    m_reminderMessageTF->setWordWrap(true);
    m_snoozeButton = new QPushButton(QMMainLocalizedString(QStringLiteral("Snooze"),
                                         QStringLiteral("Button that postpones a writing reminder for twenty minutes")),
        m_reminderButtonsContainer);
    m_snoozeButton->setAutoDefault(false);
    reminderLayout->addWidget(m_reminderMessageTF, 1);
    reminderLayout->addWidget(m_snoozeButton);
    bodyLayout->addWidget(m_reminderButtonsContainer);
    m_placeholder = new QWidget(body);
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_placeholder, 1);
    layout->addWidget(body, 1);
}

void QMXAEntryRootView::setShowsReminderControls(bool shows)
{
    m_showsReminderControls = shows;
    m_reminderButtonsContainer->setVisible(shows);
    if (QWidget* top = window(); top && top != this)
        top->adjustSize();
}

bool QMXAEntryRootView::showTriangle() const
{
    return m_header->showTriangle();
}

void QMXAEntryRootView::setShowTriangle(bool show)
{
    m_header->setShowTriangle(show);
}

void QMXAEntryRootView::setQuickEntryView(QWidget* view)
{
    m_quickEntryView = view;
    m_placeholder->layout()->addWidget(view);
}

// The tray icon and the quick entry's showing: clicks, the settings menu, the fallback window,
// reminders shown unfocused with a red icon.
#include "QMXAStatusBarController.h"

#include "AgentTrayHost.h"

#include "QMXKit/Controls/QMXKitAccessibility.h"
#include "QMXKit/Foundation/QMXSessionEvents.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// Joins the tray icon, the settings menu and the window around the quick entry. Clicks and callers
// from outside reach showEntryPopoverInMode, which sets the state, prepares the cached entry
// controller and lets present() put its view into a new window; hideEntryWindow takes the view out
// again and drops the window. m_isShowingEntryPopover makes a second show or hide return early,
// and m_currentMode (1 for a reminder) picks the icon and whether focus is taken. The tray icon
// may come late or not at all, and the window then stands this many pixels from the top and right
// screen edges.
constexpr int kWindowInset = 40;

// The shape is given on a 22 by 22 grid and scaled to the asked size: at 44 the factor is 2, so
// the point (4, 19) lands on (8, 38) and the 1.6 pen draws 3.2 pixels wide.
QPixmap quillPixmap(int size, const QColor& color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 22.0, size / 22.0);
    // A feather leaning right, its shaft ending in a nib at the bottom left.
    QPainterPath feather;
    feather.moveTo(4, 19);
    feather.cubicTo(6, 12, 11, 5, 19, 2);
    feather.cubicTo(18, 9, 13, 15, 6, 17);
    feather.closeSubpath();
    painter.fillPath(feather, color);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3, 20), QPointF(9, 13));
    return pixmap;
}

} // namespace

QIcon agentStatusIcon(bool reminder)
{
    const QColor color = reminder ? QColor(0xE0, 0x3B, 0x3B) : QColor(Qt::black);
    QIcon icon;
    for (const int size : { 16, 22, 32, 44 })
        icon.addPixmap(quillPixmap(size, color));
    // A mask may be recoloured by the desktop to suit its panel. The reminder icon is left out, or
    // it could lose its red.
    if (!reminder)
        icon.setIsMask(true);
    return icon;
}

QMXAStatusBarController::QMXAStatusBarController(ReminderAlarm* alarm, Options options)
    : m_image(agentStatusIcon(false))
    , m_reminderImage(agentStatusIcon(true))
    , m_reminderAlarm(alarm)
    , m_options(std::move(options))
{
    // Comes last because it reads the alarm and the options set above.
    prepareStatusItem();
}

QMXAStatusBarController::~QMXAStatusBarController()
{
    if (m_window) {
        // Deleting a widget deletes its children, so the controller's view is taken out of the
        // window first. The loaded test keeps view() from building one just for this.
        if (m_cachedEntryViewController && m_cachedEntryViewController->isViewLoaded())
            m_cachedEntryViewController->view()->setParent(nullptr);
        delete m_window;
    }
}

void QMXAStatusBarController::prepareStatusItem()
{
    m_settingsMenu = std::make_unique<QMXASettingsMenu>(m_reminderAlarm);
    m_settingsMenu->setMenuDelegate(this);
    connect(m_settingsMenu.get(), &QMenu::aboutToShow, this, &QMXAStatusBarController::menuWillOpen);
    connect(m_settingsMenu.get(), &QMenu::aboutToHide, this, &QMXAStatusBarController::menuDidClose);
    updateButtonWithCorrectImage();
    // A set option decides at once, for an icon or for none; an unset one leads to the search for
    // a tray host below.
    if (m_options.useTray) {
        if (*m_options.useTray)
            makeStatusItem();
        return;
    }
    // Qt's own availability query would fix its answer for the process, so
    // the bus and the X server are asked here first.
    m_trayHost = std::make_unique<AgentTrayHost>(QDBusConnection::sessionBus());
    if (m_trayHost->isAvailable()) {
        m_trayHost.reset();
        makeStatusItem();
        return;
    }
    connect(m_trayHost.get(), &AgentTrayHost::available, this, [this] {
        // Not destroyed inside its own signal.
        m_trayHost.release()->deleteLater();
        makeStatusItem();
    });
    // Begun after the connection, so a host found from here on has a receiver.
    m_trayHost->follow();
}

void QMXAStatusBarController::makeStatusItem()
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setToolTip(QStringLiteral("Quillmark"));
    // The tray icon does not take ownership; m_settingsMenu keeps the menu.
    m_statusItem->setContextMenu(m_settingsMenu.get());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            statusItemClicked(QGuiApplication::queryKeyboardModifiers());
    });
    // The icon must be set before it is shown, and by the current mode: with a late tray, a
    // reminder may already be showing.
    updateButtonWithCorrectImage();
    m_statusItem->show();
}

void QMXAStatusBarController::updateButtonWithCorrectImage()
{
    m_currentIcon = m_currentMode == 1 ? m_reminderImage : m_image;
    if (m_statusItem)
        m_statusItem->setIcon(m_currentIcon);
}

void QMXAStatusBarController::statusItemClicked(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // All three keys must be down. Ctrl and Shift alone leave a smaller mask and toggle as usual,
    // while a further key such as Meta is ignored.
    if ((modifiers & all) == all) {
        // Showing returns early while the quick entry is open, so an open one is hidden first.
        // With no enabled reminder, the reminder mode opens with a null one.
        hideEntryWindow();
        std::shared_ptr<QMReminder> first;
        if (m_reminderAlarm && m_reminderAlarm->manager()) {
            const auto enabled = m_reminderAlarm->manager()->enabledReminders();
            if (!enabled.isEmpty())
                first = enabled.first();
        }
        showEntryPopoverInMode(1, first);
        return;
    }
    toggleEntryWindow();
}

void QMXAStatusBarController::toggleEntryWindow()
{
    if (m_isShowingEntryPopover)
        hideEntryWindow();
    else
        showEntryPopoverInMode(0, nullptr);
    updateButtonWithCorrectImage();
}

void QMXAStatusBarController::menuWillOpen()
{
    // Hiding clears the highlight, so it has to come before the highlight is set for the menu.
    hideEntryWindow();
    m_isShowingContextualMenu = true;
    m_isHighlighted = true;
    updateButtonWithCorrectImage();
}

void QMXAStatusBarController::menuDidClose()
{
    m_isShowingContextualMenu = false;
    if (!m_isShowingEntryPopover)
        m_isHighlighted = false;
    updateButtonWithCorrectImage();
}

QMXAEntryViewController* QMXAStatusBarController::entryViewController()
{
    // Made on first use and then kept, which is how typed text outlives the window. The screen
    // function is handed over only here.
    if (!m_cachedEntryViewController) {
        m_cachedEntryViewController = std::make_unique<QMXAEntryViewController>(m_options.context);
        if (m_options.screenGeometry)
            m_cachedEntryViewController->setScreenGeometry(m_options.screenGeometry);
    }
    return m_cachedEntryViewController.get();
}

QWidget* QMXAStatusBarController::visibleQuickEntryWindow() const
{
    return m_isShowingEntryPopover ? m_window.data() : nullptr;
}

bool QMXAStatusBarController::isStatusBarVisible() const
{
    // An icon can be visible while its place is unknown; an empty or invalid rectangle then sends
    // the quick entry to the fallback window.
    return m_statusItem && m_statusItem->isVisible() && m_statusItem->geometry().isValid()
        && !m_statusItem->geometry().isEmpty();
}

QRect QMXAStatusBarController::screenGeometry() const
{
    if (m_options.screenGeometry)
        return m_options.screenGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 800);
}

void QMXAStatusBarController::showEntryPopoverInMode(int mode, const std::shared_ptr<QMReminder>& reminder)
{
    if (m_isShowingEntryPopover)
        return;
    m_isHighlighted = true;
    m_isShowingEntryPopover = true;
    m_currentMode = mode;
    updateButtonWithCorrectImage();

    // Once a context is found it is kept in the options and not asked for again. A controller made
    // earlier still has none and must be given it; a new one takes it from the options.
    if (!m_options.context && m_options.contextWhenMissing) {
        m_options.context = m_options.contextWhenMissing();
        if (m_options.context && m_cachedEntryViewController)
            m_cachedEntryViewController->quickEntryController()->setContext(m_options.context);
    }
    QMXAEntryViewController* controller = entryViewController();
    controller->setReminderAlarm(m_reminderAlarm);
    controller->showInMode(mode, reminder);
    // Taken before the quick entry takes the focus from it.
    if (mode == 0)
        m_previousWindow.remember();
    QWidget* window = present(controller);
    // A reminder pops up without taking the focus from the user's work.
    if (mode == 0) {
        window->raise();
        window->activateWindow();
    }
    QMXSessionEvents::trackMenuBarSessionStarted();
    // Ended by hideEntryWindow.
    m_usageSession.begin(QMXPrefs::sharedPrefs().sessionCount());
}

QWidget* QMXAStatusBarController::present(QMXAEntryViewController* controller)
{
    // Asked once, so that the window's style and its placing below agree even if the tray changes
    // meanwhile.
    const bool popover = isStatusBarVisible();
    auto* window = new AgentEntryWindow(popover ? AgentEntryWindow::Style::Popover : AgentEntryWindow::Style::Window);
    m_window = window;
    // A reminder comes without taking the focus, so nothing would announce
    // it: as an alert it is said when it appears, by its name.
    if (m_currentMode == 1) {
        window->setWindowTitle(QMMainLocalizedString(
            QStringLiteral("Journal Reminder"), QStringLiteral("Title of a notification to write a journal entry")));
        QMXKitAccessibility::presentAsAlert(window);
    }
    QWidget* content = controller->view();
    window->layout()->addWidget(content);
    // The last hiding hid the view explicitly, and such a widget does not come back with its
    // parent.
    content->show();
    window->shouldCloseWhenInactive = [controller] { return !controller->shouldWaitToClosePopover(); };
    // hideEntryWindow clears m_window before it hides the window, so a late signal from an old
    // window does not close a newer one.
    connect(window, &AgentEntryWindow::willClose, this, [this, window] {
        if (m_window == window)
            hideEntryWindow();
    });
    // Qt reads this attribute when the window is shown, so it is set before show().
    window->setAttribute(Qt::WA_ShowWithoutActivating, m_currentMode == 1);
    window->adjustSize();
    window->show();
    // Placed once shown, when the window's frame is known.
    const QRect screen = screenGeometry();
    QPoint origin;
    if (popover) {
        // Under the icon, centred on it.
        const QRect icon = m_statusItem->geometry();
        // For an icon at (1000, 0) of 22 by 24 and a window 300 wide, the centre is 1010 and the
        // bottom 23, which gives (860, 25).
        origin = QPoint(icon.center().x() - window->frameGeometry().width() / 2, icon.bottom() + 2);
    } else {
        // On a 1280 by 800 screen at the origin, a window 300 wide goes to (940, 40).
        origin = QPoint(screen.left() + screen.width() - kWindowInset - window->frameGeometry().width(),
            screen.top() + kWindowInset);
    }
    window->move(origin);
    return window;
}

void QMXAStatusBarController::hideEntryWindow()
{
    if (!m_isShowingEntryPopover)
        return;
    // The state is cleared before the window is touched, so a call that comes back here through
    // willClose returns at once.
    m_isHighlighted = false;
    m_isShowingEntryPopover = false;
    m_currentMode = 0;
    m_usageSession.end();
    updateButtonWithCorrectImage();
    if (AgentEntryWindow* window = m_window) {
        m_window = nullptr;
        // The controller and its unsaved text stay for the next showing.
        if (m_cachedEntryViewController && m_cachedEntryViewController->isViewLoaded()) {
            QWidget* content = m_cachedEntryViewController->view();
            content->hide();
            content->setParent(nullptr);
        }
        // Hidden, not closed: it may be closing already.
        window->hide();
        // Deletion waits for the event loop, since this may run inside the window's own signal.
        window->deleteLater();
    }
    m_previousWindow.activate();
}

void QMXAStatusBarController::locationSettingsUpdated()
{
    // Creates the controller if needed, so the tray menu can switch location on before the quick
    // entry has ever been shown.
    entryViewController()->handleLocationSettingsUpdated();
}

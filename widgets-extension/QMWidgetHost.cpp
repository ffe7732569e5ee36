// The widget host: a window per placed widget, their timelines, reloads on notification, their
// places, and starting at login.
#include "widgets-extension/QMWidgetHost.h"

#include "widgets-extension/QMDesktopWidgetWindow.h"
#include "widgets-extension/QMWidgetGalleryDialog.h"
#include "widgets-extension/QMWidgetStoreAccess.h"
#include "widgets-extension/QMWidgetTimelineRunner.h"

#include "widgets/QMWidgetCenter.h"
#include "widgets/QMWidgetStyle.h"

#include "QMXKit/LoginItem/LoginItem.h"
#include "QMXKit/Logging/QMXLog.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>

namespace {

// The space between widgets placed side by side.
constexpr double kGap = 16;

// Joins the stored list of placed widgets to the windows on screen. start() shows the stored
// widgets and then listens for reload notifications; show() makes a runner and a window for one
// widget, connects the window's signals back to the host and enters it in m_windows under its
// identifier. The stored list, not the windows, decides the order, whether the host is idle and
// whether it starts at login. Adding, removing and closing a dialog end in widgetsChanged(), which
// brings those last two up to date.
const QString kWidgetsBundleID = QStringLiteral("com.fernwright.quillmark-mac.widgets");

} // namespace

// The host tests the three functions set here before calling them, so an environment without one
// of them just ignores that request.
QMWidgetHost::Environment QMWidgetHost::desktopEnvironment()
{
    Environment environment;
    environment.openLink = [](const QString& link) {
        // The link goes as written: the application tells actions apart by
        // their case.
        if (!QProcess::startDetached(QStringLiteral("xdg-open"), { link }))
            QMXLogError("Could not open the widget's link %@", link);
    };
    environment.openApplication = [] {
        const QString beside = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Quillmark"))
                                   .absoluteFilePath();
        // Prefers the application installed next to this program: from /usr/libexec that is
        // /usr/bin/Quillmark. Otherwise the bare name is left to the search path.
        const QString program = QFileInfo(beside).isExecutable() ? beside : QStringLiteral("Quillmark");
        if (!QProcess::startDetached(program, {}))
            QMXLogError("Could not open the application from a widget");
    };
    environment.setStartsAtLogin = [](bool starts) {
        LoginItem::Environment login = LoginItem::environmentForBundleID(kWidgetsBundleID);
        login.executablePath = QCoreApplication::applicationFilePath();
        login.name = QStringLiteral("Quillmark Widgets");
        login.comment = QStringLiteral("Quillmark's widgets on the desktop");
        // This program is the one running; it neither starts nor stops itself.
        login.isRunning = [starts] { return starts; };
        LoginItem(kWidgetsBundleID, login).toggleAsLoginItem(starts);
    };
    return environment;
}

QMWidgetHost::QMWidgetHost(QList<QMWidgetConfiguration> configurations, platform::UserDefaults& defaults,
    Environment environment, QObject* parent)
    : QObject(parent)
    , m_configurations(std::move(configurations))
    , m_placed(defaults)
    , m_environment(std::move(environment))
{
}

// The windows have no parent, so they are deleted by hand. The runners are children of the host
// and go after this body, which means that a window does not outlive its runner here.
QMWidgetHost::~QMWidgetHost()
{
    for (QMDesktopWidgetWindow* window : std::as_const(m_windows))
        delete window;
    delete m_dialog;
}

void QMWidgetHost::start()
{
    // all() returns a copy, so show() may store a newly found place while this loop runs. A widget
    // that is not offered is logged but stays in the list.
    for (const QMPlacedWidget& placed : m_placed.all()) {
        if (!show(placed))
            QMXLogWarn("A placed widget of kind %@ is not offered any more", placed.kind);
    }
    m_reloadObserver
        = platform::DistributedNotificationCenter::defaultCenter().addObserver(QMWidgetReloadTimelinesNotification,
            platform::DispatchQueue::main().executor(), [this](const platform::DistributedNotification& notification) {
                const QVariant kind = notification.userInfo.value(QMWidgetReloadKindKey);
                // A notification without a kind, or with one that is not a string, reloads the
                // widgets of all kinds.
                reloadTimelines(
                    kind.typeId() == QMetaType::QString ? std::optional<QString>(kind.toString()) : std::nullopt);
            });
    // With nothing placed this emits idle() from within start(), so a receiver that needs it has
    // to be connected beforehand.
    widgetsChanged();
}

const QMWidgetConfiguration* QMWidgetHost::configuration(const QString& kind) const
{
    for (const QMWidgetConfiguration& configuration : m_configurations) {
        if (configuration.kind == kind)
            return &configuration;
    }
    return nullptr;
}

// Follows the order of the stored list and leaves out widgets that have no window, such as those
// no longer offered.
QList<QMDesktopWidgetWindow*> QMWidgetHost::windows() const
{
    QList<QMDesktopWidgetWindow*> shown;
    for (const QMPlacedWidget& placed : m_placed.all()) {
        if (QMDesktopWidgetWindow* window = m_windows.value(placed.identifier))
            shown.append(window);
    }
    return shown;
}

QMDesktopWidgetWindow* QMWidgetHost::window(const QString& identifier) const
{
    return m_windows.value(identifier);
}

// Returns null and changes nothing when the kind or its size is not offered. Otherwise the runner
// belongs to the host and the window is reached through m_windows.
QMDesktopWidgetWindow* QMWidgetHost::show(const QMPlacedWidget& placed)
{
    const QMWidgetConfiguration* offered = configuration(placed.kind);
    if (!offered || !offered->supportedFamilies.contains(placed.family))
        return nullptr;
    auto* runner = new QMWidgetTimelineRunner(*offered, placed.family, m_environment.clock, this);
    // Started before the window is made, so that an entry it has at once is already drawn by the
    // window's constructor.
    runner->start();
    auto* window = new QMDesktopWidgetWindow(placed, runner, offered->displayName);
    // The handlers below keep this copy, as the reference passed in need not last as long as the
    // window.
    const QString identifier = placed.identifier;
    connect(window, &QMDesktopWidgetWindow::linkActivated, this, [this](const QString& link) {
        if (m_environment.openLink)
            m_environment.openLink(link);
    });
    connect(window, &QMDesktopWidgetWindow::applicationRequested, this, [this] {
        if (m_environment.openApplication)
            m_environment.openApplication();
    });
    connect(window, &QMDesktopWidgetWindow::editRequested, this, [this, identifier] { showSettings(identifier); });
    connect(window, &QMDesktopWidgetWindow::removeRequested, this, [this, identifier] { removeWidget(identifier); });
    connect(window, &QMDesktopWidgetWindow::addRequested, this, [this] { showGallery(); });
    connect(window, &QMDesktopWidgetWindow::placeChanged, this, [this, identifier](const QPoint& position) {
        // Looked up again because the report comes some time after the move: a widget removed
        // meanwhile is not found, and nothing is written back. The window's own placement() keeps
        // the place it was made with.
        if (std::optional<QMPlacedWidget> stored = m_placed.placed(identifier)) {
            stored->position = position;
            m_placed.update(*stored);
        }
    });
    m_windows.insert(identifier, window);
    // A window made after the store failed has missed the signal, so it is given the present
    // problem here.
    window->setStoreProblem(m_storeProblem);
    window->move(placed.position.value_or(freePlace(window->size())));
    window->show();
    // The move above came before show(), so the window does not report it; the place found is
    // stored here and the widget returns to it at the next start.
    if (!placed.position) {
        QMPlacedWidget kept = placed;
        kept.position = window->pos();
        m_placed.update(kept);
    }
    return window;
}

QPoint QMWidgetHost::freePlace(QSize size) const
{
    // Down the right edge of the screen, then the next column to the left.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A stand-by area for when there is no primary screen.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const int gap = QMWidgetPoints(kGap);
    for (int right = area.right() - gap; right - size.width() >= area.left(); right -= size.width() + gap) {
        int top = area.top() + gap;
        while (top + size.height() <= area.bottom()) {
            // QRect's right() and bottom() are the last pixels inside, hence the + 1. In an area
            // 1000 wide with a gap of 16, right is 983 and a widget 160 wide starts at 824,
            // leaving 16 pixels free at the edge.
            const QRect wanted(QPoint(right - size.width() + 1, top), size);
            std::optional<QRect> taken;
            for (const QMDesktopWidgetWindow* window : std::as_const(m_windows)) {
                // Widened by the gap so that neighbours keep their distance, also across columns.
                const QRect around = window->frameGeometry().adjusted(-gap, -gap, gap, gap);
                if (around.intersects(wanted))
                    taken = around;
            }
            if (!taken)
                return wanted.topLeft();
            // Below the widget in the way.
            top = taken->bottom() + 1;
        }
    }
    // With no room left the widget goes to the top left corner, over whatever is there.
    return area.topLeft() + QPoint(gap, gap);
}

QMDesktopWidgetWindow* QMWidgetHost::addWidget(const QString& kind, QMWidgetFamily family)
{
    const QMWidgetConfiguration* offered = configuration(kind);
    // Tested before anything is stored, so a widget that cannot be shown does not enter the list.
    if (!offered || !offered->supportedFamilies.contains(family))
        return nullptr;
    QMDesktopWidgetWindow* window = show(m_placed.add(kind, family));
    widgetsChanged();
    return window;
}

void QMWidgetHost::removeWidget(const QString& identifier)
{
    // Taken off the list first, since widgetsChanged() judges by the list.
    m_placed.remove(identifier);
    if (QMDesktopWidgetWindow* window = m_windows.take(identifier)) {
        // Deleted later, because the request may come from this window's own menu while its signal
        // is still being delivered. take() has already put it out of reach of reloadTimelines().
        window->runner()->deleteLater();
        window->deleteLater();
    }
    widgetsChanged();
}

void QMWidgetHost::setFamily(const QString& identifier, QMWidgetFamily family)
{
    std::optional<QMPlacedWidget> placed = m_placed.placed(identifier);
    const QMWidgetConfiguration* offered = placed ? configuration(placed->kind) : nullptr;
    // An unknown widget, a size not offered and the size it already has all leave the window as it
    // is.
    if (!offered || !offered->supportedFamilies.contains(family) || placed->family == family)
        return;
    if (QMDesktopWidgetWindow* old = m_windows.take(identifier)) {
        // The window has a fixed size, so a new one replaces it under the same identifier. Its
        // present corner is used, since a move may not have been reported yet.
        placed->position = old->pos();
        old->runner()->deleteLater();
        old->deleteLater();
    }
    placed->family = family;
    // show() stores nothing for a widget that has a position, so the new size has to be saved
    // here.
    m_placed.update(*placed);
    show(*placed);
}

void QMWidgetHost::reloadTimelines(const std::optional<QString>& kind)
{
    for (QMDesktopWidgetWindow* window : std::as_const(m_windows)) {
        if (!kind || window->placement().kind == *kind)
            window->runner()->reload();
    }
}

void QMWidgetHost::followStore(QMWidgetStoreAccess* access)
{
    connect(access, &QMWidgetStoreAccess::changed, this, [this, access] {
        // Kept in the host as well, for windows made later. The timelines reload too, as their
        // entries may come from before the change.
        m_storeProblem = access->problem();
        for (QMDesktopWidgetWindow* window : std::as_const(m_windows))
            window->setStoreProblem(m_storeProblem);
        reloadTimelines(std::nullopt);
    });
    // The store itself is as usable as before, so the problem text stays and only the entries are
    // fetched again.
    connect(access, &QMWidgetStoreAccess::storeChangedElsewhere, this, [this] { reloadTimelines(std::nullopt); });
}

QMWidgetGalleryDialog* QMWidgetHost::showGallery()
{
    // One dialog at a time: an open one, be it the gallery or a widget's settings, is brought to
    // the front.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return m_dialog;
    }
    auto* dialog = new QMWidgetGalleryDialog(m_configurations);
    connect(
        dialog, &QDialog::accepted, this, [this, dialog] { addWidget(dialog->chosenKind(), dialog->chosenFamily()); });
    return present(dialog);
}

QMWidgetGalleryDialog* QMWidgetHost::openDialog() const
{
    return m_dialog;
}

bool QMWidgetHost::isIdle() const
{
    // An open dialog keeps the host busy even with nothing placed, since it may be about to add
    // the first widget.
    return m_placed.all().isEmpty() && !m_dialog;
}

QMWidgetGalleryDialog* QMWidgetHost::showSettings(const QString& identifier)
{
    const std::optional<QMPlacedWidget> placed = m_placed.placed(identifier);
    const QMWidgetConfiguration* offered = placed ? configuration(placed->kind) : nullptr;
    if (!offered)
        return nullptr;
    // Settings replace an open dialog, whose choice is dropped. Its destroyed signal is queued and
    // finds the new dialog in m_dialog, so the host does not turn idle in between.
    delete m_dialog;
    auto* dialog = new QMWidgetGalleryDialog(*offered, placed->family);
    connect(dialog, &QDialog::accepted, this,
        [this, dialog, identifier] { setFamily(identifier, dialog->chosenFamily()); });
    return present(dialog);
}

QMWidgetGalleryDialog* QMWidgetHost::present(QMWidgetGalleryDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Once it closes the host may have nothing left to do.
    connect(
        dialog, &QObject::destroyed, this, [this] { widgetsChanged(); }, Qt::QueuedConnection);
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void QMWidgetHost::widgetsChanged()
{
    // True as soon as one widget is stored, shown or not. If the last one is removed while a
    // dialog is open, idle() waits for that dialog to close.
    const bool any = !m_placed.all().isEmpty();
    if (m_environment.setStartsAtLogin)
        m_environment.setStartsAtLogin(any);
    if (isIdle())
        emit idle();
}

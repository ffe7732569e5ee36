// The lock window: made at the lock, centred with the lock screen content, closed at the unlock.
#include "QMXKit/Locking/QMXPasscodeScreenWindowController.h"

#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/Locking/QMXLockScreenViewController.h"

#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QScreen>

// Builds, places and runs the lock window around one view controller made in the constructor.
// loadWindow makes the window with that controller as its content, and windowDidLoad then hands
// over the passcode manager and sets the size. Each showWindow centres the window again before it
// starts the lock screen, and close() first clears the authentication view and then closes the
// window.
QMXPasscodeScreenWindowController::QMXPasscodeScreenWindowController(
    QMXAppPasscodeManager* passcodeManager, QObject* parent)
    : platform::WindowController(parent)
    , m_passcodeManager(passcodeManager)
    , m_viewController(new QMXLockScreenViewController(this))
{
}

QMXPasscodeScreenWindowController::~QMXPasscodeScreenWindowController() = default;

QString QMXPasscodeScreenWindowController::windowTitleText()
{
    return QMXKitLocalizedString(QStringLiteral("Quillmark Locked"), QStringLiteral("Title of the lock window"));
}

platform::Window* QMXPasscodeScreenWindowController::loadWindow()
{
    auto* window = new platform::Window;
    window->setObjectName(QStringLiteral("LockScreen"));
    // The lock window shows no title; screen readers still hear what it is.
    window->setWindowTitle(QString());
    window->setAccessibleName(windowTitleText());
    window->setContentViewController(m_viewController);
    return window;
}

void QMXPasscodeScreenWindowController::windowDidLoad()
{
    m_viewController->setPasscodeManager(m_passcodeManager);
    const QWidget* view = m_viewController->view();
    // expandedTo keeps the larger width and the larger height separately. With a minimum of
    // 500x300, a hint of 450x440 and a floor of 480x420, the window becomes 500x440.
    window()->resize(
        view->minimumSize().expandedTo(view->minimumSizeHint()).expandedTo(QSize(QMXScaled(480), QMXScaled(420))));
}

void QMXPasscodeScreenWindowController::showWindow(const platform::ActionSender& sender)
{
    platform::Window* shown = window();
    // The window's own screen comes first, then the primary one; with neither, the window keeps
    // its position. The available area leaves out panels and docks: a 480x420 frame in an area of
    // 1920x1040 at the origin goes to (720, 310).
    if (QScreen* screen = shown->screen() ? shown->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = shown->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        shown->move(frame.topLeft());
    }
    platform::WindowController::showWindow(sender);
    // The lock screen is started last, after the base class has shown the window.
    m_viewController->lockScreenDidBecomeVisible();
}

void QMXPasscodeScreenWindowController::hideWindow()
{
    // Asks only for a window that is already loaded, so hiding does not create one.
    if (platform::Window* shown = windowIfLoaded())
        shown->hide();
}

void QMXPasscodeScreenWindowController::close()
{
    m_viewController->clearCurrentAuthenticationView();
    platform::WindowController::close();
}

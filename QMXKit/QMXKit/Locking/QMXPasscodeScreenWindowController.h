#pragma once
// The lock window: made by the lock coordinator when the application locks,
// shown centred on the screen with the lock screen as its content, closed at
// the unlock.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/WindowController.h"

#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include <QPointer>

class QMXLockScreenViewController;

class QMXKIT_TESTING_EXPORT QMXPasscodeScreenWindowController : public platform::WindowController {
    Q_OBJECT
public:
    explicit QMXPasscodeScreenWindowController(QMXAppPasscodeManager* passcodeManager, QObject* parent = nullptr);
    ~QMXPasscodeScreenWindowController() override;

    QMXAppPasscodeManager* passcodeManager() const { return m_passcodeManager; }
    QMXLockScreenViewController* viewController() const { return m_viewController; }

    // Centres the window on its screen, shows and activates it, then starts
    // the lock screen.
    void showWindow(const platform::ActionSender& sender = {}) override;
    void hideWindow();
    // Ends what the lock screen runs, then closes the window.
    void close();

    // The window's accessible name; its title bar shows no title.
    static QString windowTitleText();

protected:
    platform::Window* loadWindow() override;
    void windowDidLoad() override;

private:
    QPointer<QMXAppPasscodeManager> m_passcodeManager;
    QMXLockScreenViewController* m_viewController = nullptr;
};

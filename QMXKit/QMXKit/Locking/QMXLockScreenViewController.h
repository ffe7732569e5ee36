#pragma once
// The content of the lock window: a padlock, the password field, the hint
// line after a wrong password, a line saying why the lock cannot open when
// the keychain cannot be read, and, when the preference asks for it, a
// quote (one per lock window). Return in the password field unlocks through
// the passcode manager; the coordinator then closes the window.
//
// With fingerprint unlock available (fprintd lists an enrolled finger and
// the setting is on) the padlock gives way to a fingerprint line, and the
// reader waits for a finger whenever the window shows or the application
// becomes active again; leaving the application stops it. Without it the
// padlock leads to the password field.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Locking/Messages.h"

#include "platform/ui/ViewController.h"

#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;

class QMXKIT_EXPORT QMXLockScreenViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit QMXLockScreenViewController(QObject* parent = nullptr);
    ~QMXLockScreenViewController() override;

    QMXAppPasscodeManager* passcodeManager() const { return m_passcodeManager; }
    void setPasscodeManager(QMXAppPasscodeManager* manager);

    QToolButton* unlockButton() const { return m_unlockButton; }
    QLineEdit* passwordTextField() const { return m_passwordTextField; }
    QLabel* hintTextField() const { return m_hintTextField; }
    QLabel* wrongPasswordMessage() const { return m_wrongPasswordMessage; }
    QLabel* quoteMessage() const { return m_quoteMessage; }
    // Puts `text` in the quote line, tall enough for all its lines.
    void showQuote(const QString& text);
    QLabel* unavailableMessage() const { return m_unavailableMessage; }

    void resetState();
    bool mustHideUnlockAction() const;
    bool showTouchIDAutomatically() const { return true; }
    void lockScreenDidBecomeVisible();
    void passwordFieldDidReturn();
    void unlockButtonClicked();
    void showTouchIDPrompt();
    void loadAuthenticationView();
    void removeAuthenticationView();
    // The fingerprint line; null while none is shown.
    QLabel* authenticationView() const { return m_laView; }
    void displayHintText();
    void clearCurrentAuthenticationView();

    QWidget* initialFirstResponder() override;

    // The line shown when the keychain holding the password cannot be read.
    static QString unavailableText();

protected:
    QWidget* loadView() override;

private:
    void updateUnavailableMessage();

    QPointer<QMXAppPasscodeManager> m_passcodeManager;
    Messages m_messages;
    QToolButton* m_unlockButton = nullptr;
    QLineEdit* m_passwordTextField = nullptr;
    QLabel* m_hintTextField = nullptr;
    QLabel* m_wrongPasswordMessage = nullptr;
    QLabel* m_quoteMessage = nullptr;
    QLabel* m_unavailableMessage = nullptr;
    QWidget* m_bottomSpacer = nullptr;
    QLabel* m_laView = nullptr;
    class QVBoxLayout* m_stackView = nullptr;
    bool m_avoidAutomaticTouchIDPrompt = false;
};

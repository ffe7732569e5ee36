#pragma once
// The Security pane of the Preferences window: the application lock on or
// off, its password, the idle and sleep locks, and the lock screen's quotes.
// Turning the lock on without a password asks for one first (the password
// sheet); turning it off asks for the current password (the unlock sheet).
// The pane keeps no state of its own: everything is the passcode manager's,
// and a change made elsewhere refreshes the controls.
//
// It is the sixth pane of the Preferences window. The sheets end asynchronously; the actions go on in their completions
// instead of a nested event loop.
//
// Main thread only.

#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include "platform/ui/ModalResponse.h"

#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

class PrefsSecurityViewController : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    // Without a manager the pane takes the one of its preferences window's
    // lock coordinator.
    explicit PrefsSecurityViewController(QMXAppPasscodeManager* securityManager = nullptr, QObject* parent = nullptr);
    ~PrefsSecurityViewController() override;

    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();

    QMXAppPasscodeManager* securityManager() const;

    bool isPasswordEnabled() const { return m_isPasswordEnabled; }
    void setIsPasswordEnabled(bool enabled);
    void updatePasswordEnabledCheckbox();

    QCheckBox* passwordEnabledButton() const { return m_passwordEnabledButton; }
    QPushButton* changePasswordButton() const { return m_changePasswordButton; }
    QCheckBox* idleLockEnabledButton() const { return m_idleLockEnabledButton; }
    QSpinBox* idleLockTimeField() const { return m_idleLockTimeField; }
    QCheckBox* sleepLockEnabledButton() const { return m_sleepLockEnabledButton; }
    QWidget* biometricsContainer() const { return m_biometricsContainer; }
    QCheckBox* biometricsEnabledButton() const { return m_biometricsEnabledButton; }
    QCheckBox* showInspirationalQuotesButton() const { return m_showInspirationalQuotesButton; }
    QLabel* unavailableMessage() const { return m_unavailableMessage; }

    void passwordEnabledCheckboxClicked();
    void changePasswordButtonClicked();
    // Begin the sheet over the pane's window; the completion learns whether
    // it ended with OK. False (and no completion) without a window.
    bool runModalPasswordSheet(std::function<void(bool ok)> completion);
    bool runModalUnlockSheet(std::function<void(bool ok)> completion);

protected:
    QWidget* loadView() override;

private:
    // The pane's parts, top to bottom.
    QHBoxLayout* buildPasswordRow(QWidget* view);
    QVBoxLayout* buildLockOptions(QWidget* view);
    QLabel* buildNotes(QWidget* view);
    void refreshControls();
    void turnOnAfterPassword();
    void observeSecurityManager();

    QPointer<QMXAppPasscodeManager> m_givenSecurityManager;
    QPointer<QMXAppPasscodeManager> m_observedSecurityManager;
    bool m_isPasswordEnabled = false;
    QCheckBox* m_passwordEnabledButton = nullptr;
    QPushButton* m_changePasswordButton = nullptr;
    QCheckBox* m_idleLockEnabledButton = nullptr;
    QSpinBox* m_idleLockTimeField = nullptr;
    QCheckBox* m_sleepLockEnabledButton = nullptr;
    QWidget* m_biometricsContainer = nullptr;
    QCheckBox* m_biometricsEnabledButton = nullptr;
    QCheckBox* m_showInspirationalQuotesButton = nullptr;
    QLabel* m_unavailableMessage = nullptr;
};

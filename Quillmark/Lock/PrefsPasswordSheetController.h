#pragma once
// The sheet that sets the first lock password or changes it: the current
// password (only when one is set), the new password twice and a hint. Save
// checks, in order, the current password, a non-empty new password, the
// match with the verification and a non-empty hint, then saves the hashed
// password to the keychain; each failure shows its alert over the sheet and
// puts the focus where the fault is. It ends with OK (1) after a save and
// with -1001 when cancelled.
//
// Main thread only.

#include "platform/ui/Sheet.h"

#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class Alert;
}

class PrefsPasswordSheetController : public platform::Sheet {
    Q_OBJECT
public:
    explicit PrefsPasswordSheetController(QMXAppPasscodeManager* passcodeManager, QWidget* parent = nullptr);
    ~PrefsPasswordSheetController() override;

    QLineEdit* currentPasswordField() const { return m_currentPasswordField; }
    QLineEdit* createPasswordField() const { return m_createPasswordField; }
    QLineEdit* verifyPasswordField() const { return m_verifyPasswordField; }
    QLineEdit* passwordHintField() const { return m_passwordHintField; }
    QPushButton* actionButton() const { return m_actionButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QWidget* currentPasswordContainer() const { return m_currentPasswordContainer; }

    void actionButtonClicked();
    void cancelButtonClicked();
    // The alert over this sheet; `newFirstResponder` takes the focus after it.
    void runAlertWithMessage(const QString& message, const QString& infoText, QWidget* newFirstResponder);

    static QString savePasswordTitle();
    static QString changePasswordTitle();

private:
    QPointer<QMXAppPasscodeManager> m_passcodeManager;
    QWidget* m_currentPasswordContainer = nullptr;
    QWidget* m_createPasswordContainer = nullptr;
    QLineEdit* m_currentPasswordField = nullptr;
    QLineEdit* m_createPasswordField = nullptr;
    QLineEdit* m_verifyPasswordField = nullptr;
    QLineEdit* m_passwordHintField = nullptr;
    QPushButton* m_actionButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

#pragma once
// The sheet that asks for the current lock password before the lock is
// turned off (or on again while the application counts as locked). It
// shows the hint, retries without limit, and ends with OK (1) once the
// password verifies, -1001 when cancelled.
//
// Main thread only.

#include "platform/ui/Sheet.h"

#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class PrefsPasswordUnlockSheetController : public platform::Sheet {
    Q_OBJECT
public:
    explicit PrefsPasswordUnlockSheetController(QMXAppPasscodeManager* passcodeManager, QWidget* parent = nullptr);
    ~PrefsPasswordUnlockSheetController() override;

    QLineEdit* passwordText() const { return m_passwordText; }
    QLabel* hintText() const { return m_hintText; }
    QPushButton* unlockButton() const { return m_unlockButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    void unlockButtonClicked();
    void cancelButtonClicked();

private:
    QPointer<QMXAppPasscodeManager> m_passcodeManager;
    QLineEdit* m_passwordText = nullptr;
    QLabel* m_hintText = nullptr;
    QPushButton* m_unlockButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

#pragma once
// "Change Password…" of the Sync pane, as a sheet over the preferences
// window. An account that signs in with a password gives the current one
// and a new one: the sign-in manager signs in again with the current
// password (its token replaces the stored one) and then changes it. An
// account without a password (one that signs in with Apple only) gives a
// new one, which is added to the account. The requests go through the
// given net services; the server's refusal is shown in the sheet, which
// stays open for another try, and success ends it with OK.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/Sheet.h"

#include <memory>
#include <optional>

class QLabel;
class QMBaseNetServices;
class QLineEdit;
class QPushButton;

class QMXKIT_TESTING_EXPORT QMXChangePasswordSheet : public platform::Sheet {
    Q_OBJECT
public:
    QMXChangePasswordSheet(
        std::shared_ptr<QMBaseNetServices> services, bool accountHasPassword, QWidget* parent = nullptr);

    bool accountHasPassword() const { return m_accountHasPassword; }
    bool requestInProgress() const { return m_requestInProgress; }
    void changePassword();

    QLineEdit* currentPasswordField() const { return m_currentField; }
    QLineEdit* newPasswordField() const { return m_newField; }
    QLineEdit* confirmPasswordField() const { return m_confirmField; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QPushButton* changeButton() const { return m_changeButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

private:
    void updateUIState();
    void showError(const QString& text);
    void requestFinished(const std::optional<QMError>& error);

    std::weak_ptr<QMBaseNetServices> m_services;
    bool m_accountHasPassword;
    bool m_requestInProgress = false;
    QLineEdit* m_currentField = nullptr;
    QLineEdit* m_newField = nullptr;
    QLineEdit* m_confirmField = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_changeButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

#pragma once
// The two account steps that go through a code the server sends by e-mail,
// as a sheet over the sign-in window: creating an account (the address
// asks for a sign-up code, the code with a name and a password creates the
// account) and resetting a forgotten password (the address asks for a
// reset code, the code with a new password sets it). The requests go
// through the web client of the shared net services; the server's refusal
// is shown in the sheet, which stays at its step for another try. The sheet
// ends with OK once the account exists or the password is set; email() and
// password() then hold what the user can sign in with.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/Sheet.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFormLayout;
class QMWebClient;
class QLabel;
class QLineEdit;
class QPushButton;

class QMXKIT_EXPORT QMXEmailedCodeSheet : public platform::Sheet {
    Q_OBJECT
public:
    enum class Purpose { createAccount, resetPassword };
    enum class Step { enterEmail, enterCode };

    QMXEmailedCodeSheet(Purpose purpose, const QString& email, QWidget* parent = nullptr);

    Purpose purpose() const { return m_purpose; }
    Step step() const { return m_step; }
    bool requestInProgress() const { return m_requestInProgress; }
    QString email() const;
    QString password() const;

    // The primary button: asks for the code, or completes with it.
    void sendCode();
    void complete();

    QLabel* headerLabel() const { return m_header; }
    QLabel* explanationLabel() const { return m_explanation; }
    QLineEdit* emailField() const { return m_emailField; }
    QLineEdit* codeField() const { return m_codeField; }
    QLineEdit* nameField() const { return m_nameField; }
    QLineEdit* passwordField() const { return m_passwordField; }
    QLineEdit* confirmPasswordField() const { return m_confirmField; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QPushButton* primaryButton() const { return m_primaryButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

private:
    void updateUIState();
    void showError(const QString& text);
    // A refusal stays at its step with the reason shown; success moves on
    // to the code, or ends the sheet.
    void requestFinished(const std::optional<QMError>& error);
    std::shared_ptr<QMWebClient> beginRequest();
    std::function<void(std::optional<QMError>)> answerOnMain(std::shared_ptr<QMWebClient> client);

    Purpose m_purpose;
    Step m_step = Step::enterEmail;
    bool m_requestInProgress = false;
    QFormLayout* m_form = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_explanation = nullptr;
    QLineEdit* m_emailField = nullptr;
    QLineEdit* m_codeField = nullptr;
    QLineEdit* m_nameField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QLineEdit* m_confirmField = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_primaryButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

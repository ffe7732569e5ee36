// The "Change Password…" sheet: signing in again with the current password, then changing or adding
// one.
#include "QMXKit/Account/QMXChangePasswordSheet.h"

#include "QMXKit/Account/QMXWarningText.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds one of two forms, for changing a password or for adding a first one, and carries the
// request through. A click runs changePassword(), which checks the input locally, marks the sheet
// busy and hands the request to the sign-in manager or the web client. The answer is moved to the
// main queue and ends in requestFinished(), which closes the sheet or shows the error. The busy
// flag and the field texts together decide in updateUIState() whether the button can be pressed.
QString passwordSheetText(const char* english, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

// Shared by the check before sending and by the invalidNewPassword answer, so both refusals read
// alike. The text names a limit that isValidPassword() enforces, so the two have to change
// together.
QString shortPasswordText()
{
    return passwordSheetText("Choose a password of at least 5 characters.", "Error of the account sheets");
}

} // namespace

// The choice between changing and adding is fixed here for the life of the sheet: it picks the
// texts, the rows of the form and later the request. The services end up in a weak pointer, so an
// open sheet does not keep them alive.
QMXChangePasswordSheet::QMXChangePasswordSheet(
    std::shared_ptr<QMBaseNetServices> services, bool accountHasPassword, QWidget* parent)
    : platform::Sheet(parent)
    , m_services(services)
    , m_accountHasPassword(accountHasPassword)
{
    setObjectName(QStringLiteral("changePasswordSheet"));
    auto* header
        = new QLabel(accountHasPassword ? passwordSheetText("Change Your Password", "Heading of the password sheet")
                                        : passwordSheetText("Add a Password", "Heading of the password sheet"),
            this);
    QFont heading = header->font();
    heading.setBold(true);
    header->setFont(heading);
    auto* explanation = new QLabel(accountHasPassword
            ? passwordSheetText(
                "Enter your current password, then the new one twice.", "Explanation of the password change sheet")
            : passwordSheetText("With a password you can also sign in with your email address.",
                "Explanation of the sheet that adds a password"),
        this);
    explanation->setWordWrap(true);

    const auto field = [this](const QString& name, const QString& objectName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(objectName);
        edit->setAccessibleName(name);
        edit->setEchoMode(QLineEdit::Password);
        // No text is set during construction, so this first fires when the button that
        // updateUIState() touches already exists.
        connect(edit, &QLineEdit::textChanged, this, [this] { updateUIState(); });
        return edit;
    };
    m_currentField = field(
        passwordSheetText("Current password", "Field of the password sheet"), QStringLiteral("currentPasswordField"));
    m_newField = field(
        passwordSheetText("New password", "Field of the password reset sheet"), QStringLiteral("newPasswordField"));
    m_confirmField = field(
        passwordSheetText("Confirm password", "Field of the account sheets"), QStringLiteral("confirmPasswordField"));
    auto* form = new QFormLayout;
    // The current password field is created in both cases, so currentPasswordField() has a widget
    // to return. Without a password to ask for, it stays out of the layout and is hidden, since as
    // a child of the sheet it would otherwise show up unplaced.
    if (accountHasPassword)
        form->addRow(m_currentField->accessibleName() + QLatin1Char(':'), m_currentField);
    else
        m_currentField->hide();
    form->addRow(m_newField->accessibleName() + QLatin1Char(':'), m_newField);
    form->addRow(m_confirmField->accessibleName() + QLatin1Char(':'), m_confirmField);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAccessibleName(
        passwordSheetText("Problem", "Accessible name of the error line of the account sheets"));
    QMXShowTextAsWarning(m_errorLabel);
    m_errorLabel->hide();

    auto* buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancelButton->setAccessibleName(passwordSheetText("Cancel", "Button to dismiss the alert"));
    m_changeButton = buttons->addButton(accountHasPassword
            ? passwordSheetText("Change Password", "Button of the password reset sheet")
            : passwordSheetText("Add Password", "Button of the sheet that adds a password"),
        QDialogButtonBox::AcceptRole);
    m_changeButton->setObjectName(QStringLiteral("changeButton"));
    m_changeButton->setAccessibleName(m_changeButton->text());
    m_changeButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { endSheet(platform::ModalResponseCancel); });
    connect(m_changeButton, &QPushButton::clicked, this, [this] { changePassword(); });

    auto* column = new QVBoxLayout(this);
    column->addWidget(header);
    column->addWidget(explanation);
    column->addLayout(form);
    column->addWidget(m_errorLabel);
    column->addWidget(buttons);
    // Measured in characters of the sheet's font, not in pixels, so the width follows the font
    // size.
    m_newField->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    updateUIState();
}

void QMXChangePasswordSheet::updateUIState()
{
    // With a password on the account three fields must be filled, without one the two new ones are
    // enough. Whether those two agree is left to changePassword(), so the button does not flicker
    // while the second is typed.
    const bool filled = (!m_accountHasPassword || !m_currentField->text().isEmpty()) && !m_newField->text().isEmpty()
        && !m_confirmField->text().isEmpty();
    m_changeButton->setEnabled(filled && !m_requestInProgress);
}

void QMXChangePasswordSheet::showError(const QString& text)
{
    // An empty text clears and hides the line, which is how changePassword() removes the error of
    // the previous try.
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

void QMXChangePasswordSheet::changePassword()
{
    // The method is public and can be called without the button, so disabling the button alone
    // would not prevent a second request.
    if (m_requestInProgress)
        return;
    const QString newPassword = m_newField->text();
    if (newPassword != m_confirmField->text()) {
        showError(passwordSheetText("The two passwords are not the same.", "Error of the account sheets"));
        return;
    }
    if (!QMNetServicesAuthManager::isValidPassword(newPassword)) {
        showError(shortPasswordText());
        return;
    }
    // Services that are gone, have no manager or give no client all end in the same message. This
    // is settled before the sheet is marked busy, so the button stays usable for another try.
    const std::shared_ptr<QMBaseNetServices> services = m_services.lock();
    const std::shared_ptr<QMNetServicesAuthManager> manager = services ? services->authManager() : nullptr;
    const std::shared_ptr<QMWebClient> client = services ? services->createClient() : nullptr;
    if (!manager || !client) {
        showError(
            passwordSheetText("Quillmark cannot reach the sync server right now.", "Error of the account sheets"));
        return;
    }
    showError(QString());
    m_requestInProgress = true;
    updateUIState();
    // The sheet may be destroyed while the request runs, which turns this pointer null. It is
    // tested inside the main-queue block, on the sheet's own thread, so the sheet cannot vanish
    // between the test and the call. The captured client lives as long as the callback does.
    QPointer<QMXChangePasswordSheet> weak(this);
    const auto done = [weak, client](std::optional<QMError> error) {
        platform::DispatchQueue::main().async([weak, error] {
            if (weak)
                weak->requestFinished(error);
        });
    };
    if (m_accountHasPassword)
        manager->changePassword(m_currentField->text(), newPassword, done);
    else
        client->addPassword(newPassword, done);
}

void QMXChangePasswordSheet::requestFinished(const std::optional<QMError>& error)
{
    // Lowered before the outcome is looked at, so every failure below leaves a sheet that can send
    // again with the texts still in its fields.
    m_requestInProgress = false;
    updateUIState();
    if (!error) {
        endSheet(platform::ModalResponseOK);
        return;
    }
    QMXLogError("Changing the password failed: %@", error->description());
    // The sign-in manager's own refusals carry no text of their own.
    if (error->domain() == QMNetServicesAuthManagerErrorDomain) {
        switch (static_cast<QMNetServicesAuthManagerError>(error->code())) {
        case QMNetServicesAuthManagerError::invalidNewPassword:
            showError(shortPasswordText());
            return;
        case QMNetServicesAuthManagerError::missingCurrentUser:
        case QMNetServicesAuthManagerError::missingUserEmail:
            showError(
                passwordSheetText("Sign in again before you change your password.", "Error of the password sheet"));
            return;
        // Other codes of this domain get the general message, so the error line is not left empty.
        default:
            showError(
                passwordSheetText("Quillmark cannot reach the sync server right now.", "Error of the account sheets"));
            return;
        }
    }
    showError(error->localizedDescription());
}

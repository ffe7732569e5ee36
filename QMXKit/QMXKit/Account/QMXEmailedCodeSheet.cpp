// The e-mailed-code sheet: creating an account or resetting a forgotten password with a code the
// server sends.
#include "QMXKit/Account/QMXEmailedCodeSheet.h"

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

// Leads through two steps on one form: an address is entered and a code requested, then the code
// and a password complete the sign-up or the reset. Both steps share the same road: beginRequest()
// obtains a client and raises the busy flag, answerOnMain() brings the answer to the main queue,
// and requestFinished() lowers the flag and either moves on, ends the sheet or shows the error.
// Purpose, step and busy flag are the state, and updateUIState() derives the visible rows, texts
// and button from them, so it has to follow each change.
QString codeSheetText(const char* english, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

// The shared services are looked up for each request and not kept by the sheet, so a retry uses
// whatever is shared at that moment. The result is null when there are none.
std::shared_ptr<QMWebClient> sharedClient()
{
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    return services ? services->createClient() : nullptr;
}

} // namespace

// The fields of both steps and both purposes are created at once, and updateUIState() merely shows
// or hides their rows. Text already entered therefore survives the move to the second step.
QMXEmailedCodeSheet::QMXEmailedCodeSheet(Purpose purpose, const QString& email, QWidget* parent)
    : platform::Sheet(parent)
    , m_purpose(purpose)
{
    const bool creating = purpose == Purpose::createAccount;
    setObjectName(creating ? QStringLiteral("createAccountSheet") : QStringLiteral("resetPasswordSheet"));
    m_header
        = new QLabel(creating ? codeSheetText("Create a Quillmark Account", "Heading of the account creation sheet")
                              : codeSheetText("Reset Your Password", "Heading of the password reset sheet"),
            this);
    QFont heading = m_header->font();
    heading.setBold(true);
    m_header->setFont(heading);
    m_explanation = new QLabel(this);
    m_explanation->setWordWrap(true);

    const auto field = [this](const QString& name, QLineEdit::EchoMode echo) {
        auto* edit = new QLineEdit(this);
        edit->setAccessibleName(name);
        edit->setEchoMode(echo);
        connect(edit, &QLineEdit::textChanged, this, [this] { updateUIState(); });
        return edit;
    };
    m_emailField = field(codeSheetText("Email", "Field of the account sheets"), QLineEdit::Normal);
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_emailField->setText(email);
    m_codeField = field(codeSheetText("Code from the email", "Field of the account sheets"), QLineEdit::Normal);
    m_codeField->setObjectName(QStringLiteral("codeField"));
    m_nameField = field(codeSheetText("Name", "Field of the account creation sheet"), QLineEdit::Normal);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_passwordField = field(creating ? codeSheetText("Password", "Field of the account sheets")
                                     : codeSheetText("New password", "Field of the password reset sheet"),
        QLineEdit::Password);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_confirmField = field(codeSheetText("Confirm password", "Field of the account sheets"), QLineEdit::Password);
    m_confirmField->setObjectName(QStringLiteral("confirmPasswordField"));

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAccessibleName(
        codeSheetText("Problem", "Accessible name of the error line of the account sheets"));
    QMXShowTextAsWarning(m_errorLabel);
    m_errorLabel->hide();

    m_form = new QFormLayout;
    // The accessible names double as row labels, so a screen reader and the visible form say the
    // same.
    for (QLineEdit* edit : { m_emailField, m_codeField, m_nameField, m_passwordField, m_confirmField })
        m_form->addRow(edit->accessibleName() + QLatin1Char(':'), edit);

    auto* buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancelButton->setAccessibleName(codeSheetText("Cancel", "Button to dismiss the alert"));
    // Created without a text because the label depends on the step; updateUIState() sets it
    // together with the accessible name.
    m_primaryButton = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    m_primaryButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { endSheet(platform::ModalResponseCancel); });
    // One button serves both steps, so the step is read at the click and not when the connection
    // is made.
    connect(m_primaryButton, &QPushButton::clicked, this, [this] {
        if (m_step == Step::enterEmail)
            sendCode();
        else
            complete();
    });

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_header);
    column->addWidget(m_explanation);
    column->addLayout(m_form);
    column->addWidget(m_errorLabel);
    column->addWidget(buttons);
    m_emailField->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    // Hidden fields are passed over by the Tab key, so this single chain fits both steps and both
    // purposes.
    setTabOrder(m_emailField, m_codeField);
    setTabOrder(m_codeField, m_nameField);
    setTabOrder(m_nameField, m_passwordField);
    setTabOrder(m_passwordField, m_confirmField);
    setTabOrder(m_confirmField, m_primaryButton);
    // This is the first call to get past the button test. It is needed even with a prefilled
    // address, since the update which that text triggered returned early.
    updateUIState();
}

// Trimmed at each read, so the validity check, the requests and the explanation all use the same
// address, and a space pasted along is not sent.
QString QMXEmailedCodeSheet::email() const
{
    return m_emailField->text().trimmed();
}

// Not trimmed, because complete() sends the field's text as typed and the caller should get the
// same password.
QString QMXEmailedCodeSheet::password() const
{
    return m_passwordField->text();
}

// In the code step createAccount shows five rows and a reset four, without the name; in the
// address step only the address row remains.
void QMXEmailedCodeSheet::updateUIState()
{
    // The fields report their first texts while the sheet is still built.
    if (!m_primaryButton)
        return;
    const bool creating = m_purpose == Purpose::createAccount;
    const bool codeStep = m_step == Step::enterCode;
    // The form layout keeps each label as a widget of its own, so hiding the field alone would
    // leave its label standing.
    const auto showRow = [this](QLineEdit* edit, bool shown) {
        edit->setVisible(shown);
        if (QWidget* label = m_form->labelForField(edit))
            label->setVisible(shown);
    };
    showRow(m_codeField, codeStep);
    showRow(m_nameField, codeStep && creating);
    showRow(m_passwordField, codeStep);
    showRow(m_confirmField, codeStep);
    // Once a code is requested the address is locked, so the account is created for the address
    // the code was requested for.
    m_emailField->setReadOnly(codeStep);
    if (!codeStep) {
        m_explanation->setText(creating
                ? codeSheetText("Enter your email address. Quillmark sends you a code to create your account with.",
                    "Explanation of the account creation sheet")
                : QMXKitLocalizedString(QStringLiteral("Enter the email address of your account. Quillmark sends you "
                                                       "a code to set a new password with."),
                    QStringLiteral("Explanation of the password reset sheet")));
        m_primaryButton->setText(codeSheetText("Send Code", "Button of the account sheets"));
    } else {
        // The address is filled in after localization, so a translation only has to keep the %1.
        m_explanation->setText(
            codeSheetText("We sent a code to %1. Enter it below; the email also has a link that holds it.",
                "Explanation of the code step of the account sheets")
                .arg(email()));
        m_primaryButton->setText(creating ? codeSheetText("Create Account", "Button of the account creation sheet")
                                          : codeSheetText("Change Password", "Button of the password reset sheet"));
    }
    bool ready = QMNetServicesAuthManager::isValidEmail(email());
    // The name is not among the conditions, because complete() accepts an empty one. Whether the
    // passwords agree is also checked there.
    if (codeStep)
        ready = ready && !m_codeField->text().trimmed().isEmpty() && !m_passwordField->text().isEmpty()
            && !m_confirmField->text().isEmpty();
    m_primaryButton->setEnabled(ready && !m_requestInProgress);
    m_primaryButton->setAccessibleName(m_primaryButton->text());
}

void QMXEmailedCodeSheet::showError(const QString& text)
{
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

// The client a request goes through, with the sheet marked busy; none, and
// the reason shown, without a sync server.
std::shared_ptr<QMWebClient> QMXEmailedCodeSheet::beginRequest()
{
    // The busy flag goes up only once a client exists. A caller that gets a client must start a
    // request whose answer reaches requestFinished(), or the button would stay disabled.
    const std::shared_ptr<QMWebClient> client = sharedClient();
    if (!client) {
        showError(codeSheetText("Quillmark cannot reach the sync server right now.", "Error of the account sheets"));
        return nullptr;
    }
    showError(QString());
    m_requestInProgress = true;
    updateUIState();
    return client;
}

// The server's answer, handed to the sheet on the main queue while it stands;
// the client is kept until the answer comes.
std::function<void(std::optional<QMError>)> QMXEmailedCodeSheet::answerOnMain(std::shared_ptr<QMWebClient> client)
{
    // The pointer turns null when the sheet is destroyed. The test sits inside the main-queue
    // block, on the sheet's own thread, so the sheet cannot go away between the test and the call.
    QPointer<QMXEmailedCodeSheet> weak(this);
    return [weak, client](std::optional<QMError> error) {
        platform::DispatchQueue::main().async([weak, error] {
            if (weak)
                weak->requestFinished(error);
        });
    };
}

void QMXEmailedCodeSheet::sendCode()
{
    // Repeats the conditions that enable the button, so the method does not depend on how it was
    // called.
    if (m_requestInProgress || !QMNetServicesAuthManager::isValidEmail(email()))
        return;
    const std::shared_ptr<QMWebClient> client = beginRequest();
    if (!client)
        return;
    const auto done = answerOnMain(client);
    if (m_purpose == Purpose::createAccount)
        client->beginSignUp(email(), done);
    else
        client->beginPasswordReset(email(), done);
}

void QMXEmailedCodeSheet::complete()
{
    if (m_requestInProgress || m_step != Step::enterCode)
        return;
    // These checks come before beginRequest(), so a refusal here costs no request and leaves the
    // sheet idle. The texts are compared as typed: "secret" and "secret " with a trailing space do
    // not match.
    if (m_passwordField->text() != m_confirmField->text()) {
        showError(codeSheetText("The two passwords are not the same.", "Error of the account sheets"));
        return;
    }
    if (!QMNetServicesAuthManager::isValidPassword(m_passwordField->text())) {
        showError(codeSheetText("Choose a password of at least 5 characters.", "Error of the account sheets"));
        return;
    }
    const std::shared_ptr<QMWebClient> client = beginRequest();
    if (!client)
        return;
    const auto done = answerOnMain(client);
    // A code pasted from the e-mail may bring spaces or a line break along.
    const QString code = m_codeField->text().trimmed();
    if (m_purpose == Purpose::createAccount) {
        QMWebUser user;
        user.email = email();
        user.password = m_passwordField->text();
        // A name of nothing but spaces counts as none, and realName is then left untouched instead
        // of being set to an empty text.
        if (const QString name = m_nameField->text().trimmed(); !name.isEmpty())
            user.realName = name;
        // This request answers with a record, while the shared callback takes an optional error.
        // Success is therefore turned into an empty optional, and the record itself is not used.
        client->createUser(user, code,
            [done](QMResult<QMWebUser> created) { done(created ? std::nullopt : std::optional(created.error())); });
    } else {
        // Only the code and the new password are passed on; the address shown in the sheet plays
        // no part in this request.
        client->changePasswordUsingToken(code, m_passwordField->text(), done);
    }
}

void QMXEmailedCodeSheet::requestFinished(const std::optional<QMError>& error)
{
    // Lowered for success and failure alike, and before updateUIState() runs, which would
    // otherwise keep the button disabled.
    m_requestInProgress = false;
    if (error) {
        // The failing address may hold the e-mailed code: only the kind of
        // failure goes to the log.
        QMXLogError("Account request failed: %@ %ld", error->domain(), static_cast<long>(error->code()));
        // A failure leaves the step and the fields as they are, so a mistyped code can be
        // corrected and sent again.
        showError(error->localizedDescription());
        updateUIState();
        return;
    }
    // Success means different things by step: after the address it opens the code step, after the
    // code it ends the sheet with OK. The step still belongs to the answered request, because the
    // busy flag lets only one run at a time.
    if (m_step == Step::enterEmail) {
        m_step = Step::enterCode;
        // Has to come before the focus is set, because the code field is hidden until this call
        // shows its row.
        updateUIState();
        m_codeField->setFocus();
        return;
    }
    endSheet(platform::ModalResponseOK);
}

// The sheet that sets or changes the lock password, with the checks Save makes in order.
#include "Quillmark/Lock/PrefsPasswordSheetController.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include "core/sync/Encryption/Keychain/QMAppLockingPassword.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/Alert.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a form whose shape is settled once, in the constructor, by whether the passcode manager
// already has a password: that choice sets the titles, the hint filled in, the visible rows and
// the first field in focus. Clicking the action button runs a chain of checks that stops at the
// first failure, shows an alert through `runAlertWithMessage` and leaves the sheet open with its
// fields as typed. When all checks pass, the password is saved, then handed to the manager, and
// then the sheet ends; that order keeps the manager from holding a password that was not saved.
// This helper makes the masked fields, named so they can be found by object name.
QLineEdit* passwordSheetSecureField(QWidget* parent, const QString& name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(220);
    return field;
}

} // namespace

// Serves as both the window title and the button's text, so the two cannot drift apart; the same
// holds for `changePasswordTitle`.
QString PrefsPasswordSheetController::savePasswordTitle()
{
    return QMMainLocalizedString(
        QStringLiteral("Save Password"), QStringLiteral("Title when setting password for the first time"));
}

QString PrefsPasswordSheetController::changePasswordTitle()
{
    return QMMainLocalizedString(QStringLiteral("Change Password"), QStringLiteral("Title when changing the password"));
}

PrefsPasswordSheetController::PrefsPasswordSheetController(QMXAppPasscodeManager* passcodeManager, QWidget* parent)
    : platform::Sheet(parent)
    , m_passcodeManager(passcodeManager)
{
    setObjectName(QStringLiteral("PrefsPasswordSheet"));
    // Read once and used for the whole layout. A null manager counts as having no password, so the
    // sheet then looks like a first setup.
    const bool havePassword = m_passcodeManager && m_passcodeManager->haveLockPassword();
    // Its title says what it does; a reader announces the sheet by it.
    setWindowTitle(havePassword ? changePasswordTitle() : savePasswordTitle());

    // Label and field share one container, so a single `hide()` takes the whole row away.
    m_currentPasswordContainer = new QWidget(this);
    auto* currentForm = new QFormLayout(m_currentPasswordContainer);
    currentForm->setContentsMargins(0, 0, 0, 0);
    m_currentPasswordField
        = passwordSheetSecureField(m_currentPasswordContainer, QStringLiteral("currentPasswordField"));
    currentForm->addRow(
        QMMainLocalizedString(QStringLiteral("Current password:"), QStringLiteral("Password sheet label")),
        m_currentPasswordField);

    m_createPasswordContainer = new QWidget(this);
    auto* createForm = new QFormLayout(m_createPasswordContainer);
    createForm->setContentsMargins(0, 0, 0, 0);
    m_createPasswordField = passwordSheetSecureField(m_createPasswordContainer, QStringLiteral("createPasswordField"));
    m_verifyPasswordField = passwordSheetSecureField(m_createPasswordContainer, QStringLiteral("verifyPasswordField"));
    // A plain field, not a masked one, since the hint is meant to be read.
    m_passwordHintField = new QLineEdit(m_createPasswordContainer);
    m_passwordHintField->setObjectName(QStringLiteral("passwordHintField"));
    createForm->addRow(QMMainLocalizedString(QStringLiteral("New password:"), QStringLiteral("Password sheet label")),
        m_createPasswordField);
    createForm->addRow(QMMainLocalizedString(QStringLiteral("Verify:"), QStringLiteral("Password sheet label")),
        m_verifyPasswordField);
    createForm->addRow(QMMainLocalizedString(QStringLiteral("Password hint:"), QStringLiteral("Password sheet label")),
        m_passwordHintField);

    auto* explanation = new QLabel(
        QMMainLocalizedString(
            QStringLiteral("The hint is shown on the lock screen after a wrong password. If you forget the password, "
                           "it cannot be recovered."),
            QStringLiteral("Password sheet explanation")),
        this);
    explanation->setWordWrap(true);

    m_cancelButton = new QPushButton(platform::Alert::cancelButtonTitle(), this);
    m_actionButton = new QPushButton(havePassword ? changePasswordTitle() : savePasswordTitle(), this);
    // Makes Return in a field act as a click on this button.
    m_actionButton->setDefault(true);
    connect(m_actionButton, &QPushButton::clicked, this, [this] { actionButtonClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_actionButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(m_currentPasswordContainer);
    layout->addWidget(m_createPasswordContainer);
    layout->addWidget(explanation);
    layout->addLayout(buttons);

    // True only when the manager is not null, so it is not tested again inside. A password without
    // a hint leaves the field empty.
    if (havePassword) {
        m_passwordHintField->setText(m_passcodeManager->lockingPassword()->hint().value_or(QString()));
    } else {
        // The sheet shrinks by what it hides.
        m_currentPasswordContainer->hide();
    }
    // The width is fixed before `adjustSize()` because the explanation wraps: its height depends
    // on the width. Both come after the hiding, so the hidden row takes no space.
    setFixedWidth(QMXScaled(440));
    adjustSize();
    // Focus given to the sheet goes on to this field. The current password field is hidden on a
    // first setup and could not take it.
    setFocusProxy(havePassword ? m_currentPasswordField : m_createPasswordField);
}

PrefsPasswordSheetController::~PrefsPasswordSheetController() = default;

// Each failed check returns at once, so one click shows at most one alert, and nothing is saved or
// changed before the last check has passed.
void PrefsPasswordSheetController::actionButtonClicked()
{
    // The manager is held by a `QPointer` and may be null or already destroyed; the click then
    // does nothing and the sheet stays open.
    if (!m_passcodeManager)
        return;
    const QString newPassword = m_createPasswordField->text();
    // Also runs on a first setup, where the hidden field gives an empty text. A first password can
    // therefore be set only if `verifyLockPassword` accepts that while none is set.
    if (!m_passcodeManager->verifyLockPassword(m_currentPasswordField->text())) {
        runAlertWithMessage(QMMainLocalizedString(QStringLiteral("The current password is not correct"),
                                QStringLiteral("Title of alert dialog when current password is entered incorrectly")),
            QMMainLocalizedString(QStringLiteral("Please try again."),
                QStringLiteral("Informative text in alert dialog when current password is entered incorrectly")),
            m_currentPasswordField);
        return;
    }
    // Has to come before the comparison below, because two empty fields match each other.
    if (newPassword.isEmpty()) {
        runAlertWithMessage(QMMainLocalizedString(QStringLiteral("Blank passwords are not allowed"),
                                QStringLiteral("Title of alert dialog when new password is blank")),
            QMMainLocalizedString(QStringLiteral("Please enter a password."),
                QStringLiteral("Informative text in alert dialog when new password is blank")),
            m_createPasswordField);
        return;
    }
    // Compared exactly as typed, without trimming: "Abc" and "Abc " with a trailing space do not
    // match.
    if (newPassword != m_verifyPasswordField->text()) {
        runAlertWithMessage(QMMainLocalizedString(QStringLiteral("Your password does not match the verify password"),
                                QStringLiteral("Title of alert dialog when password does not match the verify text")),
            QMMainLocalizedString(QStringLiteral("Please try again."),
                QStringLiteral("Informative text in alert dialog when password does not match the verify text")),
            m_verifyPasswordField);
        return;
    }
    // When changing a password this starts out as the old hint, so the check below stops a change
    // only if the user has cleared it.
    const QString hint = m_passwordHintField->text();
    if (hint.isEmpty()) {
        runAlertWithMessage(QMMainLocalizedString(QStringLiteral("You did not enter a password hint."),
                                QStringLiteral("Title of alert dialog when user did not enter a password hint")),
            QMMainLocalizedString(QStringLiteral("Please enter a password hint."),
                QStringLiteral("Informative text in alert dialog when user did not enter a password hint")),
            m_passwordHintField);
        return;
    }
    QMResult<QMAppLockingPassword> password = QMAppLockingPassword::lockingPasswordWithPassword(newPassword, hint);
    // The order of the two tests matters: `save()` is called through the result, which may be used
    // only if making the password succeeded.
    if (!password || !password->save()) {
        runAlertWithMessage(
            QMMainLocalizedString(QStringLiteral("Unknown error attempting to save password."),
                QStringLiteral(
                    "Title of alert dialog when an unexpected error occurred attempting to save the password")),
            QMMainLocalizedString(QStringLiteral("Your password was not saved."),
                QStringLiteral("Informative text in alert dialog an unexpected error occurred attempting to save the "
                               "password")),
            nullptr);
        return;
    }
    // Moves the password out of the result, so `password` must not be used after this line.
    m_passcodeManager->setLockingPassword(std::move(*password));
    endSheet(platform::ModalResponseOK);
}

// Ends the sheet without reading the fields, so whatever was typed is dropped and the manager
// keeps the password it had.
void PrefsPasswordSheetController::cancelButtonClicked()
{
    endSheet(platform::ModalResponseAbort);
}

// The focus moves in the callback, once the alert is dismissed, and not when this returns. A null
// `newFirstResponder` leaves the focus alone.
void PrefsPasswordSheetController::runAlertWithMessage(
    const QString& message, const QString& infoText, QWidget* newFirstResponder)
{
    auto* alert = new platform::Alert(this);
    alert->setMessageText(message);
    alert->setInformativeText(infoText);
    // The field may be destroyed while the alert is up; the guarded pointer is then null and the
    // callback skips it.
    QPointer<QWidget> focus = newFirstResponder;
    alert->beginSheetModal(this, [alert, focus](platform::ModalResponse) {
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        // Deferred because the alert may still be running the code that called this callback. As a
        // child of the sheet, it is also destroyed with the sheet if it is never dismissed.
        alert->deleteLater();
    });
}

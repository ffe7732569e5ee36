// The sheet asking for the current lock password before the lock changes, with hint and unlimited
// retries.
#include "Quillmark/Lock/PrefsPasswordUnlockSheetController.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/Locking/QMXAppPasscodeManager.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/Alert.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for the existing password and ends with OK once the passcode manager accepts it, or with
// Abort on cancel. The constructor builds the form and connects both buttons; after that all state
// lives in the password field and the manager. A refused password leads to an alert and back to
// the same field, with the sheet still open and no attempts counted here. The caller learns the
// outcome from the response code alone.
PrefsPasswordUnlockSheetController::PrefsPasswordUnlockSheetController(
    QMXAppPasscodeManager* passcodeManager, QWidget* parent)
    : platform::Sheet(parent)
    , m_passcodeManager(passcodeManager)
{
    setObjectName(QStringLiteral("PrefsPasswordUnlockSheet"));
    auto* prompt = new QLabel(QMMainLocalizedString(QStringLiteral("Enter your current password to continue."),
                                  QStringLiteral("Prompt of the unlock sheet")),
        this);
    prompt->setWordWrap(true);
    m_passwordText = new QLineEdit(this);
    m_passwordText->setObjectName(QStringLiteral("passwordText"));
    m_passwordText->setEchoMode(QLineEdit::Password);
    m_passwordText->setMinimumWidth(220);
    m_hintText = new QLabel(this);
    m_hintText->setObjectName(QStringLiteral("hintText"));
    m_hintText->setWordWrap(true);
    m_hintText->setForegroundRole(QPalette::PlaceholderText);
    // Both the manager and its password may be missing; the hint row then stays in the form with
    // nothing beside its label.
    if (m_passcodeManager && m_passcodeManager->lockingPassword())
        m_hintText->setText(m_passcodeManager->lockingPassword()->hint().value_or(QString()));

    // Made without a parent, because `addLayout` below hands it to the sheet's main layout, which
    // then owns it.
    auto* form = new QFormLayout;
    form->addRow(
        QMMainLocalizedString(QStringLiteral("Password:"), QStringLiteral("Unlock sheet label")), m_passwordText);
    form->addRow(QMMainLocalizedString(QStringLiteral("Hint:"), QStringLiteral("Unlock sheet label")), m_hintText);

    m_cancelButton = new QPushButton(platform::Alert::cancelButtonTitle(), this);
    m_unlockButton = new QPushButton(
        QMMainLocalizedString(QStringLiteral("Unlock"), QStringLiteral("Button of the unlock sheet")), this);
    m_unlockButton->setDefault(true);
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { unlockButtonClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_unlockButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(prompt);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Fixing the width first lets `adjustSize()` work out the height of the wrapped prompt and
    // hint at the width they will really have.
    setFixedWidth(QMXScaled(400));
    adjustSize();
    setFocusProxy(m_passwordText);
}

PrefsPasswordUnlockSheetController::~PrefsPasswordUnlockSheetController() = default;

void PrefsPasswordUnlockSheetController::unlockButtonClicked()
{
    // A manager that is null or gone takes the same way as a wrong password: the alert appears and
    // the sheet stays open.
    if (m_passcodeManager && m_passcodeManager->unlockAppByVerifyingPassword(m_passwordText->text())) {
        endSheet(platform::ModalResponseOK);
        return;
    }
    auto* alert = new platform::Alert(this);
    alert->setMessageText(QMMainLocalizedString(QStringLiteral("The current password is not correct"),
        QStringLiteral("Title of alert dialog when current password is entered incorrectly")));
    alert->setInformativeText(QMMainLocalizedString(QStringLiteral("Please try again."),
        QStringLiteral("Informative text in alert dialog when current password is entered incorrectly")));
    // Guards against the field being destroyed before the alert is dismissed. The typed text is
    // left in place, so the user can correct it.
    QPointer<QLineEdit> field = m_passwordText;
    alert->beginSheetModal(this, [alert, field](platform::ModalResponse) {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
        // Deferred, as the alert may still be in the middle of calling this.
        alert->deleteLater();
    });
}

// Ends the sheet without asking the manager anything, so a cancel never counts as a verified
// password.
void PrefsPasswordUnlockSheetController::cancelButtonClicked()
{
    endSheet(platform::ModalResponseAbort);
}

// The lock window's content: padlock, password field, hint, keychain notice and an optional quote.
#include "QMXKit/Locking/QMXLockScreenViewController.h"

#include "QMXKit/Controls/QMXKitAccessibility.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Locking/QMXAppPasscodeManager.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/accessibility/PasswordText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The design's widths at the default font; they grow with it, so a message
// keeps its lines and the password field its room.
constexpr int passwordFieldWidth = 260;
constexpr int messageWidth = 360;
// Height of the spacer under the quote; it is shown and hidden together with the quote.
constexpr int bottomSpace = 16;

// The padlock of the unlock button, drawn in the text colour.
QIcon lockScreenPadlockIcon(const QColor& color)
{
    // Drawn in a square of 96 units on a pixmap of 192 pixels; the device pixel ratio of 2 maps
    // one to the other, so all coordinates below run from 0 to 96.
    const int side = 96;
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen shackle(color, 8.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(shackle);
    painter.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(30, 46);
    arc.lineTo(30, 32);
    // The half circle has its centre at (48, 32) and radius 18. It starts at 180 degrees, the top
    // of the left leg at (30, 32), and the negative sweep takes it over the top to (66, 32), where
    // the right leg goes down.
    arc.arcTo(QRectF(30, 14, 36, 36), 180, -180);
    arc.lineTo(66, 46);
    painter.drawPath(arc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The body starts at 44, above the ends of the legs at 46, so it covers their round caps.
    painter.drawRoundedRect(QRectF(20, 44, 56, 42), 8, 8);
    painter.setBrush(Qt::transparent);
    // Clear mode erases instead of painting: the keyhole, a circle with a slot below it, becomes a
    // hole through which the button's background shows.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QPointF(48, 62), 5, 5);
    painter.drawRect(QRectF(46, 62, 4, 12));
    return QIcon(pixmap);
}

} // namespace

QMXLockScreenViewController::QMXLockScreenViewController(QObject* parent)
    : platform::ViewController(parent)
{
    // Leaving the application stops the reader; coming back starts it again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // With no view loaded yet, or the lock window hidden, a change of application state must
        // not start or stop the reader.
        if (!m_passwordTextField || !m_passwordTextField->isVisible())
            return;
        if (state == Qt::ApplicationActive) {
            if (showTouchIDAutomatically())
                showTouchIDPrompt();
        } else if (state == Qt::ApplicationInactive) {
            clearCurrentAuthenticationView();
        }
    });
}

QMXLockScreenViewController::~QMXLockScreenViewController() = default;

QString QMXLockScreenViewController::unavailableText()
{
    return QMXKitLocalizedString(
        QStringLiteral("The keychain that holds your password cannot be read, so Quillmark stays locked. Unlock "
                       "your keyring, then enter your password again."),
        QStringLiteral("Lock screen line when the password store cannot be read"));
}

// The manager is not owned; the guarded pointer turns null when it is destroyed, and the methods
// here check for that. Set before the view is loaded, it is taken into account by the resetState()
// at the end of loadView().
void QMXLockScreenViewController::setPasscodeManager(QMXAppPasscodeManager* manager)
{
    m_passcodeManager = manager;
    if (isViewLoaded())
        updateUnavailableMessage();
}

QWidget* QMXLockScreenViewController::loadView()
{
    // The lock can show before any window of the program.
    platform::passwordtext::install();
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("lockScreenBackground"));
    view->setAutoFillBackground(true);
    view->setMinimumSize(QMXScaled(420), QMXScaled(380));

    m_unlockButton = new QToolButton(view);
    m_unlockButton->setObjectName(QStringLiteral("unlockButton"));
    m_unlockButton->setAutoRaise(true);
    m_unlockButton->setIconSize(QSize(72, 72));
    // A click on the padlock must not take the keyboard focus away from the password field.
    m_unlockButton->setFocusPolicy(Qt::NoFocus);
    m_unlockButton->setToolTip(QMXKitLocalizedString(
        QStringLiteral("Quillmark is locked"), QStringLiteral("Tooltip of the padlock on the lock screen")));
    m_unlockButton->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Unlock"), QStringLiteral("Screen reader name of the lock screen's padlock")));
    connect(m_unlockButton, &QToolButton::clicked, this, [this] { unlockButtonClicked(); });

    auto* title = new QLabel(
        QMXKitLocalizedString(QStringLiteral("Quillmark is locked"), QStringLiteral("Title of the lock screen")), view);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_passwordTextField = new QLineEdit(view);
    m_passwordTextField->setObjectName(QStringLiteral("passwordTextField"));
    m_passwordTextField->setEchoMode(QLineEdit::Password);
    m_passwordTextField->setPlaceholderText(QMXKitLocalizedString(
        QStringLiteral("Password"), QStringLiteral("Placeholder of the lock screen's password field")));
    m_passwordTextField->setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Password"), QStringLiteral("Screen reader name of the lock screen's password field")));
    m_passwordTextField->setFixedWidth(QMXScaled(passwordFieldWidth));
    m_passwordTextField->setAlignment(Qt::AlignCenter);
    connect(m_passwordTextField, &QLineEdit::returnPressed, this, [this] { passwordFieldDidReturn(); });

    m_hintTextField = new QLabel(view);
    m_hintTextField->setObjectName(QStringLiteral("hintTextField"));
    m_hintTextField->setAlignment(Qt::AlignCenter);
    m_hintTextField->setWordWrap(true);
    m_hintTextField->setFixedWidth(QMXScaled(messageWidth));

    // Heard as it shows: a hint alone says nothing to someone who cannot see it.
    m_wrongPasswordMessage = new QLabel(view);
    m_wrongPasswordMessage->setObjectName(QStringLiteral("wrongPasswordMessage"));
    QMXKitAccessibility::presentAsAlert(m_wrongPasswordMessage);
    m_wrongPasswordMessage->setAlignment(Qt::AlignCenter);
    m_wrongPasswordMessage->setWordWrap(true);
    m_wrongPasswordMessage->setFixedWidth(QMXScaled(messageWidth));
    m_wrongPasswordMessage->setText(QMXKitLocalizedString(QStringLiteral("That password is not right. Try again."),
        QStringLiteral("Lock screen message after a wrong password")));
    // Stays hidden until passwordFieldDidReturn() meets a password that does not verify.
    m_wrongPasswordMessage->hide();

    m_unavailableMessage = new QLabel(view);
    m_unavailableMessage->setObjectName(QStringLiteral("unavailableMessage"));
    m_unavailableMessage->setAlignment(Qt::AlignCenter);
    m_unavailableMessage->setWordWrap(true);
    m_unavailableMessage->setFixedWidth(QMXScaled(messageWidth));

    m_quoteMessage = new QLabel(view);
    m_quoteMessage->setObjectName(QStringLiteral("quoteMessage"));
    m_quoteMessage->setAlignment(Qt::AlignCenter);
    m_quoteMessage->setWordWrap(true);
    m_quoteMessage->setFixedWidth(QMXScaled(messageWidth));
    // The font is set before showQuote() runs below, because that measures the text with it.
    QFont quoteFont = m_quoteMessage->font();
    quoteFont.setItalic(true);
    m_quoteMessage->setFont(quoteFont);
    m_quoteMessage->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(view);
    // Kept so that loadAuthenticationView() can insert the fingerprint line later.
    m_stackView = layout;
    const int margin = QMXScaled(32);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(QMXScaled(12));
    // Spare height is shared 2 : 1 : 1 between the space above the padlock, the space above the
    // quote and the space at the bottom. With 80 pixels to spare that is 40, 20 and 20.
    layout->addStretch(2);
    layout->addWidget(m_unlockButton, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(QMXScaled(8));
    layout->addWidget(m_passwordTextField, 0, Qt::AlignHCenter);
    layout->addWidget(m_wrongPasswordMessage, 0, Qt::AlignHCenter);
    layout->addWidget(m_hintTextField, 0, Qt::AlignHCenter);
    layout->addWidget(m_unavailableMessage, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(m_quoteMessage, 0, Qt::AlignHCenter);
    m_bottomSpacer = new QWidget(view);
    m_bottomSpacer->setFixedHeight(QMXScaled(bottomSpace));
    layout->addWidget(m_bottomSpacer);
    layout->addStretch(1);

    // One quote per lock window, chosen as its content loads.
    const bool quotes = QMXPrefs::s().showInspirationalQuotes();
    // A message is drawn only with the preference on, and none available gives an empty line. The
    // preference is read once here, so a later change does not touch a view already loaded.
    showQuote(quotes ? m_messages.nextMessage().value_or(QString()) : QString());
    m_quoteMessage->setVisible(quotes);
    m_bottomSpacer->setVisible(quotes);

    m_unlockButton->setIcon(lockScreenPadlockIcon(view->palette().color(QPalette::WindowText)));
    // Comes after all the widgets exist, since it uses the field, both message lines, the padlock
    // and the keychain notice.
    resetState();
    return view;
}

// resetState() applies the answer, so a finger enrolled or a setting changed while the window is
// up shows on the padlock at the next reset.
bool QMXLockScreenViewController::mustHideUnlockAction() const
{
    return QMXAppPasscodeManager::biometricLockingCurrentlyAvailable();
}

// Brings the content back to how a fresh lock shows it. It also runs after each successful unlock,
// by password or by finger, so no typed password is left in the field for the next lock.
void QMXLockScreenViewController::resetState()
{
    // The widgets are all made together in loadView(), so this one pointer tells whether any of
    // them exist.
    if (!m_passwordTextField)
        return;
    m_passwordTextField->clear();
    m_hintTextField->clear();
    m_hintTextField->hide();
    m_wrongPasswordMessage->hide();
    m_unlockButton->setVisible(!mustHideUnlockAction());
    updateUnavailableMessage();
}

// Runs when the manager is set, on each reset and after each failed try. Without a manager the
// line is empty and hidden.
void QMXLockScreenViewController::updateUnavailableMessage()
{
    if (!m_unavailableMessage)
        return;
    const bool unavailable = m_passcodeManager && m_passcodeManager->passwordUnavailable();
    m_unavailableMessage->setText(unavailable ? unavailableText() : QString());
    m_unavailableMessage->setVisible(unavailable);
}

// The reader is started first and the focus set afterwards, so the password can be typed while the
// reader waits for a finger.
void QMXLockScreenViewController::lockScreenDidBecomeVisible()
{
    if (showTouchIDAutomatically())
        showTouchIDPrompt();
    if (m_passwordTextField)
        m_passwordTextField->setFocus(Qt::ActiveWindowFocusReason);
}

// On success the manager has already unlocked and only the content is reset; on failure the field
// keeps its text and the messages below it are brought up to date.
void QMXLockScreenViewController::passwordFieldDidReturn()
{
    if (!m_passcodeManager || !m_passwordTextField)
        return;
    if (m_passcodeManager->unlockAppByVerifyingPassword(m_passwordTextField->text())) {
        resetState();
        return;
    }
    // The text stays, selected, so typing again replaces it.
    m_passwordTextField->selectAll();
    // Shown anew each time, so that each wrong try is heard.
    m_wrongPasswordMessage->hide();
    // Hiding first matters: on a label already visible from the last try, show() alone would
    // change nothing.
    m_wrongPasswordMessage->show();
    displayHintText();
    // The try may have read the keychain again, so the notice can appear or go away with it.
    updateUnavailableMessage();
}

// No manager, no stored password, no hint and an empty hint all end as an empty string, which
// hides the line.
void QMXLockScreenViewController::displayHintText()
{
    const QString hint = m_passcodeManager && m_passcodeManager->lockingPassword()
        ? m_passcodeManager->lockingPassword()->hint().value_or(QString())
        : QString();
    if (hint.isEmpty()) {
        m_hintTextField->setText(hint);
        m_hintTextField->hide();
        return;
    }
    // The prefix brings its own trailing space, which a translation has to keep: the hint "first
    // pet" shows as "Hint: first pet".
    m_hintTextField->setText(QMXKitLocalizedString(QStringLiteral("Hint: "),
                                 QStringLiteral("Prefix of the password hint on the lock screen"))
        + hint);
    m_hintTextField->show();
}

void QMXLockScreenViewController::unlockButtonClicked()
{
    // Does nothing visible when fingerprint unlock is not available; the focus moves to the field
    // in either case.
    showTouchIDPrompt();
    // Without a fingerprint reader the padlock leads to the password.
    if (m_passwordTextField)
        m_passwordTextField->setFocus(Qt::OtherFocusReason);
}

// Shows the fingerprint line, then starts one verification through the manager. The call returns
// while the reader waits, and the result arrives in the completion.
void QMXLockScreenViewController::showTouchIDPrompt()
{
    loadAuthenticationView();
    if (!QMXAppPasscodeManager::biometricLockingCurrentlyAvailable() || !m_passcodeManager)
        return;
    // The window becoming visible and the application becoming active can both ask for the prompt;
    // the second request finds the reader busy and leaves it be.
    if (m_passcodeManager->isEvaluatingTouchID()) {
        QMXLogInfo("TouchID is already onscreen. Skipping!");
        return;
    }
    m_avoidAutomaticTouchIDPrompt = false;
    // The completion can run after this controller is gone, so it holds a guarded pointer and not
    // `this`.
    QPointer<QMXLockScreenViewController> weak = this;
    m_passcodeManager->unlockAppByVerifyingTouchID([weak](QMXAppPasscodeManager::QMXTouchIDAuthResult result) {
        if (!weak || !weak->m_passwordTextField)
            return;
        weak->m_passwordTextField->setEnabled(true);
        switch (result) {
        case QMXAppPasscodeManager::QMXTouchIDAuthResult::success:
            // The manager unlocks before it calls the completion, so what is left is to clear the
            // content.
            weak->resetState();
            break;
        case QMXAppPasscodeManager::QMXTouchIDAuthResult::failure:
            // The reader is not started again from here; the user goes on with the password until
            // the prompt is next asked for.
            weak->m_passwordTextField->setFocus(Qt::OtherFocusReason);
            break;
        // Comes from a cancellation such as clearCurrentAuthenticationView() makes when the
        // application is left, so the focus is not moved.
        case QMXAppPasscodeManager::QMXTouchIDAuthResult::appCancelled:
            break;
        }
    });
}

// Adds the line at most once: while m_laView is set, further calls return at once, so the prompt
// can be asked for repeatedly.
void QMXLockScreenViewController::loadAuthenticationView()
{
    // The preference and the pointers are checked before the reader is asked, which is the
    // costlier question.
    if (!QMXPrefs::s().securityBiometricsEnabled() || m_laView || !m_stackView)
        return;
    if (!QMXAppPasscodeManager::biometricLockingCurrentlyAvailable())
        return;
    m_laView = new QLabel(QMXKitLocalizedString(QStringLiteral("Touch the fingerprint reader to unlock"),
                              QStringLiteral("Prompt of the lock screen while the fingerprint reader waits")),
        view());
    m_laView->setObjectName(QStringLiteral("authenticationView"));
    m_laView->setAlignment(Qt::AlignCenter);
    m_laView->setWordWrap(true);
    m_laView->setFixedWidth(QMXScaled(messageWidth));
    // Right under the password field.
    m_stackView->insertWidget(m_stackView->indexOf(m_passwordTextField) + 1, m_laView, 0, Qt::AlignHCenter);
}

void QMXLockScreenViewController::removeAuthenticationView()
{
    if (!m_laView)
        return;
    // Deleting the label also takes it out of the layout. The pointer must be cleared with it,
    // since loadAuthenticationView() and authenticationView() go by it.
    delete m_laView;
    m_laView = nullptr;
}

// Stops the reader before the line goes, so the prompt does not vanish while a finger is still
// awaited. showTouchIDPrompt() builds the line anew.
void QMXLockScreenViewController::clearCurrentAuthenticationView()
{
    if (m_passcodeManager)
        m_passcodeManager->cancelTouchIDAuthentication();
    removeAuthenticationView();
}

// Before the view is loaded there is no field, and the base class answers.
QWidget* QMXLockScreenViewController::initialFirstResponder()
{
    return m_passwordTextField ? m_passwordTextField : platform::ViewController::initialFirstResponder();
}

// Needs the loaded view, as the quote label is used unchecked.
void QMXLockScreenViewController::showQuote(const QString& text)
{
    // The text goes in first because heightForWidth() measures what the label holds now. A quote
    // that wraps to two lines at the label's fixed width gets a minimum height of two lines.
    m_quoteMessage->setText(text);
    // A wrapped label in this fixed-width column is otherwise given the height
    // of its one-line size hint, which cuts a second line in half.
    m_quoteMessage->setMinimumHeight(m_quoteMessage->heightForWidth(m_quoteMessage->width()));
}

// The sync account's sign-in window: the web sign-in flow, e-mail and password, account creation
// and password reset.
#include "QMXKit/Account/QMXLoginWindowController.h"

#include "QMXKit/Account/QMXLoginErrorPresentation.h"
#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/EditorControls/QMXLinkTextView.h"
#include "QMXKit/KeyCommands/QMXWindowKeys.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/text/TextStorage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {

// The service's pages the window links to.
const QString supportPageURL = QStringLiteral("https://quillmark.app/support");

std::function<bool(const QUrl&)> defaultBrowserOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::function<bool(const QUrl&)>& browserOpener()
{
    static std::function<bool(const QUrl&)> opener = defaultBrowserOpener();
    return opener;
}
const QString accountsPageURL = QStringLiteral("https://quillmark.app/guides/accounts");
// Hosts of the production service; any other server is shown in the window.
const QStringList productionHosts { QStringLiteral("api.quillmark.app"), QStringLiteral("quillmark.app") };

const QColor linkLineColor = QColor(0x77, 0x7C, 0x80);

std::shared_ptr<QMNetServicesAuthManager> sharedAuthManager()
{
    std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    return services ? services->authManager() : nullptr;
}

QMXFlatButton* makeButton(
    QWidget* parent, const QString& title, QMXLoginWindowController* target, const QString& action)
{
    auto* button = new QMXFlatButton(parent);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(action);
    button->setCornerRadius(6);
    button->setFixedHeight(QMXScaled(34));
    button->setFontSize(QApplication::font().pointSizeF() + 2);
    // The title's room: the button has no size hint of its own.
    button->setMinimumWidth(button->titleField()->sizeHint().width() + 16);
    button->setCursor(Qt::PointingHandCursor);
    // The window's choices are its buttons: Tab and a click reach them.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void colourButton(QMXFlatButton* button, const QColor& background, const QColor& text)
{
    button->setBackgroundColor(background);
    button->setHoverBackgroundColor(background.lighter(background.lightness() < 128 ? 160 : 95));
    button->setDisabledBackgroundColor(QColor(background.red(), background.green(), background.blue(), 110));
    button->setTextColor(text);
}

// Runs `block` on the main thread while `controller` still exists.
void onMain(QPointer<QMXLoginWindowController> controller, std::function<void(QMXLoginWindowController&)> block)
{
    platform::DispatchQueue::main().async([controller, block = std::move(block)] {
        if (controller)
            block(*controller);
    });
}

} // namespace

QMXLoginWindowController::QMXLoginWindowController(QObject* parent)
    : platform::WindowController(parent)
{
    registerAction(QStringLiteral("clickedLoginWithPassword:"), [this](const auto&) { clickedLoginWithPassword(); });
    registerAction(QStringLiteral("tappedAppleIDButton:"), [this](const auto&) { tappedAppleIDButton(); });
    registerAction(QStringLiteral("tappedOtherOptions:"), [this](const auto&) { tappedOtherOptions(); });
    registerAction(QStringLiteral("tappedLearnMore:"), [this](const auto&) { tappedLearnMore(); });
}

QMXLoginWindowController::~QMXLoginWindowController() = default;

QString QMXLoginWindowController::headerText(Variant variant)
{
    switch (variant) {
    case Variant::upgradeToSignInWithApple:
        return QMXKitLocalizedString(
            QStringLiteral("For your added protection and ease, Quillmark now uses your Apple account"),
            QStringLiteral("Header of the sign-in window asking to move to Sign in with Apple"));
    case Variant::accountDeletionConfirmation:
        return QMXKitLocalizedString(QStringLiteral("Please sign in again to confirm account deletion"),
            QStringLiteral("Header of the sign-in window before an account is deleted"));
    case Variant::defaultVariant:
        break;
    }
    return QMXKitLocalizedString(QStringLiteral("Sign in to enable Secure Sync and Cloud Backup"),
        QStringLiteral("Header of the sign-in window"));
}

QMXLoginWindowController* QMXLoginWindowController::existingController()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* controller = qobject_cast<QMXLoginWindowController*>(platform::WindowController::forWindow(widget));
        if (controller && widget->isVisible())
            return controller;
    }
    return nullptr;
}

QMXLoginWindowController* QMXLoginWindowController::showLogin(Variant variant)
{
    if (QMXLoginWindowController* open = existingController()) {
        open->setVariant(variant);
        open->updateUIState();
        return open;
    }
    // Lives while its window is open: windowWillClose lets it go.
    auto* controller = new QMXLoginWindowController();
    controller->setVariant(variant);
    controller->window();
    controller->updateUIState();
    controller->showWindow();
    return controller;
}

QMXLoginWindowController* QMXLoginWindowController::showLoginWindow()
{
    return showLogin(Variant::defaultVariant);
}

QMXLoginWindowController* QMXLoginWindowController::showLoginWindowWithLoginHandler(LoginHandler handler)
{
    QMXLoginWindowController* controller = showLogin(Variant::defaultVariant);
    controller->setSuccessfulLoginHandler(std::move(handler));
    return controller;
}

QMXLoginWindowController* QMXLoginWindowController::showSIWALoginWindowWithLoginHandler(LoginHandler handler)
{
    QMXLoginWindowController* controller = showLogin(Variant::upgradeToSignInWithApple);
    controller->setSuccessfulLoginHandler(std::move(handler));
    return controller;
}

QMXLoginWindowController* QMXLoginWindowController::showLoginForAccountDeletionWindowWithLoginHandler(
    LoginHandler handler)
{
    QMXLoginWindowController* controller = showLogin(Variant::accountDeletionConfirmation);
    controller->setSuccessfulLoginHandler(std::move(handler));
    return controller;
}

void QMXLoginWindowController::finishWebSignIn(
    const QUrl& url, std::function<void(const QMResult<QMWebUser>&)> completion)
{
    std::shared_ptr<QMNetServicesAuthManager> manager = sharedAuthManager();
    std::optional<QString> signedInBefore;
    if (std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices())
        if (std::optional<QMWebAuthToken> token = services->authToken())
            signedInBefore = token->userID;
    const auto finish = [completion, signedInBefore](QMResult<QMWebUser> result) {
        platform::DispatchQueue::main().async([completion, signedInBefore, result = std::move(result)] {
            if (result) {
                QMLogInfo("Signed in to user %@ via SIWA web flow", result->userID.value_or(QStringLiteral("(null)")));
                // The account signed in already (an upgrade) may keep its
                // token, and then nothing restarts: the local user learns of
                // its new sign-in from a fresh account record.
                if (signedInBefore && signedInBefore == result->userID)
                    if (std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices())
                        if (std::shared_ptr<QMUserRefresher> refresher = services->userRefresher())
                            refresher->updateUser();
                // An open window's caller is still waiting for the user (an
                // account deletion, for one): its result handling tells it.
                if (QMXLoginWindowController* open = existingController())
                    open->handleLoginResult(*result);
            } else if (result.error().is(QMWebErrorDomain, QMHTTPStatusConflict)) {
                showLogin(Variant::defaultVariant)->suggestPasswordLogin();
            } else {
                platform::Alert alert;
                alert.setMessageText(QMXKitLocalizedString(QStringLiteral("Sign in failed")));
                alert.setInformativeText(result.error().localizedDescription());
                alert.runModal();
            }
            if (completion)
                completion(result);
        });
    };
    if (!manager) {
        finish(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
        return;
    }
    manager->authenticateWithSignInWithAppleRedirectFromWeb(url, finish);
}

platform::Window* QMXLoginWindowController::loadWindow()
{
    auto* window = new platform::Window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("QMXLoginWindowController"));
    window->setWindowTitle(
        QMXKitLocalizedString(QStringLiteral("Sign In"), QStringLiteral("Title of the sign-in window")));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // No menu bar of its own: Escape and Ctrl+W close it, Ctrl+Q quits.
    QMXAddClosingAndQuitKeys(window, [this] { close(); });
    return window;
}

void QMXLoginWindowController::buildContent()
{
    auto* content = new QWidget(window());
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 28, 32, 20);
    layout->setSpacing(12);
    layout->addWidget(buildHeader(content));
    layout->addSpacing(6);
    layout->addWidget(buildSignInWithApple(content));
    layout->addWidget(buildOtherOptionsButton(content));
    layout->addWidget(buildOtherOptionsBody(content));
    layout->addWidget(buildProgressRow(content));
    layout->addWidget(buildServerLine(content));
    layout->addStretch();
    layout->addWidget(buildBottomLinks(content), 0, Qt::AlignHCenter);

    content->setFixedWidth(QMXScaled(400));
    window()->setCentralWidget(content);
}

QLabel* QMXLoginWindowController::buildHeader(QWidget* content)
{
    m_headerTextField = new QLabel(content);
    m_headerTextField->setWordWrap(true);
    m_headerTextField->setAlignment(Qt::AlignCenter);
    QFont headerFont = m_headerTextField->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.25);
    headerFont.setBold(true);
    m_headerTextField->setFont(headerFont);
    return m_headerTextField;
}

QWidget* QMXLoginWindowController::buildSignInWithApple(QWidget* content)
{
    m_signInWithAppleContainer = new QWidget(content);
    auto* appleLayout = new QVBoxLayout(m_signInWithAppleContainer);
    appleLayout->setContentsMargins(0, 0, 0, 0);
    m_appleIDLoginButton = makeButton(m_signInWithAppleContainer,
        QMXKitLocalizedString(QStringLiteral("Sign in with Apple")), this, QStringLiteral("tappedAppleIDButton:"));
    appleLayout->addWidget(m_appleIDLoginButton);
    return m_signInWithAppleContainer;
}

QWidget* QMXLoginWindowController::buildOtherOptionsButton(QWidget* content)
{
    m_otherOptionsButton = makeButton(
        content, QMXKitLocalizedString(QStringLiteral("Other options")), this, QStringLiteral("tappedOtherOptions:"));
    colourButton(m_otherOptionsButton, QColor(Qt::transparent), QColor(0x2E, 0x6F, 0xD6));
    m_otherOptionsButton->setHoverBackgroundColor(std::nullopt);
    return m_otherOptionsButton;
}

// The email form with its account and password-reset buttons.
QWidget* QMXLoginWindowController::buildOtherOptionsBody(QWidget* content)
{
    m_otherOptionsBody = new QWidget(content);
    auto* form = new QVBoxLayout(m_otherOptionsBody);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    m_emailField = new QLineEdit(m_otherOptionsBody);
    m_emailField->setPlaceholderText(QMXKitLocalizedString(QStringLiteral("Email")));
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_passwordField = new QLineEdit(m_otherOptionsBody);
    m_passwordField->setPlaceholderText(QMXKitLocalizedString(QStringLiteral("Password")));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    for (QLineEdit* field : { m_emailField, m_passwordField }) {
        field->setMinimumHeight(30);
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        // The placeholder says what the field asks for; a reader hears it as its name.
        field->setAccessibleName(field->placeholderText());
        connect(field, &QLineEdit::textChanged, this, [this] { updateUIState(); });
        form->addWidget(field);
    }
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { clickedLoginWithPassword(); });
    m_quillmarkLoginButton = makeButton(m_otherOptionsBody, QMXKitLocalizedString(QStringLiteral("Sign in with Email")),
        this, QStringLiteral("clickedLoginWithPassword:"));
    colourButton(m_quillmarkLoginButton, QColor(0x2E, 0x6F, 0xD6), Qt::white);
    form->addWidget(m_quillmarkLoginButton);
    auto* accountRow = new QHBoxLayout;
    m_createAccountButton = new QPushButton(
        QMXKitLocalizedString(QStringLiteral("Create Account…"), QStringLiteral("Button of the sign-in window")),
        m_otherOptionsBody);
    m_createAccountButton->setObjectName(QStringLiteral("createAccountButton"));
    m_createAccountButton->setFlat(true);
    m_forgotPasswordButton = new QPushButton(
        QMXKitLocalizedString(QStringLiteral("Forgot Password?"), QStringLiteral("Button of the sign-in window")),
        m_otherOptionsBody);
    m_forgotPasswordButton->setObjectName(QStringLiteral("forgotPasswordButton"));
    m_forgotPasswordButton->setFlat(true);
    for (QPushButton* button : { m_createAccountButton, m_forgotPasswordButton })
        button->setAccessibleName(button->text());
    connect(m_createAccountButton, &QPushButton::clicked, this, [this] { tappedCreateAccount(); });
    connect(m_forgotPasswordButton, &QPushButton::clicked, this, [this] { tappedForgotPassword(); });
    accountRow->addWidget(m_createAccountButton);
    accountRow->addStretch(1);
    accountRow->addWidget(m_forgotPasswordButton);
    form->addLayout(accountRow);
    return m_otherOptionsBody;
}

QWidget* QMXLoginWindowController::buildProgressRow(QWidget* content)
{
    m_progressContainer = new QWidget(content);
    auto* progress = new QHBoxLayout(m_progressContainer);
    progress->setContentsMargins(0, 0, 0, 0);
    m_progressIndicator = new QProgressBar(m_progressContainer);
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedSize(QMXScaled(60), QMXScaled(8));
    m_statusTextField = new QLabel(m_progressContainer);
    progress->addStretch();
    progress->addWidget(m_progressIndicator);
    progress->addWidget(m_statusTextField);
    progress->addStretch();
    return m_progressContainer;
}

QLabel* QMXLoginWindowController::buildServerLine(QWidget* content)
{
    m_serverTextField = new QLabel(content);
    m_serverTextField->setAlignment(Qt::AlignCenter);
    QPalette serverPalette = m_serverTextField->palette();
    serverPalette.setColor(QPalette::WindowText, linkLineColor);
    m_serverTextField->setPalette(serverPalette);
    m_serverTextField->hide();
    return m_serverTextField;
}

// The links under the form: new account, forgotten password, support.
QMXLinkTextView* QMXLoginWindowController::buildBottomLinks(QWidget* content)
{
    m_bottomTextView = new QMXLinkTextView(content);
    m_bottomTextView->setFont(QApplication::font());
    m_bottomTextView->setTextFontForHTML(QApplication::font());
    m_bottomTextView->setLinkColor(linkLineColor);
    m_bottomTextView->setTextColor(linkLineColor);
    m_bottomTextView->setFixedHeight(QMXScaled(24));
    m_bottomTextView->setFrameShape(QFrame::NoFrame);
    m_bottomTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bottomTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bottomTextView->setFocusPolicy(Qt::NoFocus);
    m_bottomTextView->setHTML(
        QMXKitLocalizedString(QStringLiteral("<a href=\"%1\">Create new account</a> &bull; <a href=\"%2\">"
                                             "Forgot Password</a> &bull; <a href=\"")
                + supportPageURL + QStringLiteral("\">Support</a>"),
            QStringLiteral("Links under the sign-in form"))
            .arg(QMWebConstants::createAccountURL().toString(), QMWebConstants::forgotPasswordURL().toString()));
    // As wide as its text, centred under the form.
    m_bottomTextView->setFixedWidth(
        m_bottomTextView->fontMetrics().horizontalAdvance(m_bottomTextView->textStorage()->string()) + 24);
    return m_bottomTextView;
}

void QMXLoginWindowController::windowDidLoad()
{
    buildContent();
    m_otherOptionsBody->hide();
    updateUIState();
    // The kit reads the server from the shared preferences (the kit's own in
    // the application).
    const QUrl configured = QMPrefs::shared().serverURL();
    const QUrl server = configured.isValid() && !configured.isEmpty() ? configured : QMWebBaseURLs::productionURL();
    if (!productionHosts.contains(server.host())) {
        m_serverTextField->setText(server.toString());
        m_serverTextField->show();
    }
    window()->installEventFilter(this);
    QPointer<QMXLoginWindowController> weak(this);
    m_userStateObserver = platform::NotificationCenter::defaultCenter().addObserver(QMNetServicesSignedInStateChanged,
        nullptr, platform::DispatchQueue::main().executor(), [weak](const platform::Notification&) {
            if (weak)
                weak->signedInStateChanged();
        });
    styleAppleButton();
    window()->adjustSize();
    if (const QScreen* screen = window()->screen()) {
        QRect frame = window()->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window()->move(frame.topLeft());
    }
    giveKeysToFirstControl();
}

void QMXLoginWindowController::windowWillClose()
{
    m_userStateObserver.reset();
    deleteLater();
}

bool QMXLoginWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // A change of the system appearance restyles the Apple button.
    if (watched == windowIfLoaded()
        && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
            || event->type() == QEvent::ThemeChange))
        styleAppleButton();
    return platform::WindowController::eventFilter(watched, event);
}

void QMXLoginWindowController::styleAppleButton()
{
    if (!m_appleIDLoginButton)
        return;
    m_appleButtonDark = window()->palette().color(QPalette::Window).lightness() < 128;
    // Dark appearance: a white button; otherwise a black one.
    if (m_appleButtonDark)
        colourButton(m_appleIDLoginButton, Qt::white, Qt::black);
    else
        colourButton(m_appleIDLoginButton, Qt::black, Qt::white);
}

void QMXLoginWindowController::updateUIState()
{
    if (!m_headerTextField)
        return;
    m_headerTextField->setText(headerText(m_variant));
    if (m_variant == Variant::upgradeToSignInWithApple) {
        m_otherOptionsButton->hide();
        m_otherOptionsBody->hide();
    } else {
        m_otherOptionsButton->setVisible(!m_showOtherLoginOptions);
        m_otherOptionsBody->setVisible(m_showOtherLoginOptions);
    }
    if (m_loginInProgress) {
        m_statusTextField->setText(QMXKitLocalizedString(QStringLiteral("Signing in...")));
        m_progressContainer->show();
        m_progressContainer->raise();
        m_quillmarkLoginButton->setEnabled(false);
        m_appleIDLoginButton->setEnabled(false);
    } else {
        m_progressContainer->hide();
        m_progressContainer->lower();
        m_appleIDLoginButton->setEnabled(true);
        m_quillmarkLoginButton->setEnabled(!m_emailField->text().isEmpty() && !m_passwordField->text().isEmpty());
    }
    if (QWidget* content = window()->centralWidget())
        content->adjustSize();
    window()->adjustSize();
    giveKeysToFirstControl();
}

void QMXLoginWindowController::giveKeysToFirstControl()
{
    QWidget* holder = window()->focusWidget();
    if (holder && holder->isVisibleTo(window()) && holder->isEnabled())
        return;
    QWidget* first = m_otherOptionsBody->isVisibleTo(window()) ? static_cast<QWidget*>(m_emailField)
                                                               : static_cast<QWidget*>(m_appleIDLoginButton);
    if (first->isEnabled())
        first->setFocus(Qt::OtherFocusReason);
}

void QMXLoginWindowController::setLoginInProgress(bool inProgress)
{
    m_loginInProgress = inProgress;
    onMain(this, [](QMXLoginWindowController& controller) { controller.updateUIState(); });
}

void QMXLoginWindowController::tappedOtherOptions()
{
    m_showOtherLoginOptions = true;
    updateUIState();
    m_emailField->setFocus();
}

void QMXLoginWindowController::tappedCreateAccount()
{
    showEmailedCodeSheet(QMXEmailedCodeSheet::Purpose::createAccount);
}

void QMXLoginWindowController::tappedForgotPassword()
{
    showEmailedCodeSheet(QMXEmailedCodeSheet::Purpose::resetPassword);
}

void QMXLoginWindowController::showEmailedCodeSheet(QMXEmailedCodeSheet::Purpose purpose)
{
    if (m_loginInProgress)
        return;
    auto* sheet = new QMXEmailedCodeSheet(purpose, m_emailField->text().trimmed(), window());
    QPointer<QMXLoginWindowController> weak(this);
    const bool begun = sheet->beginSheet(window(), [weak, sheet](platform::ModalResponse response) {
        sheet->deleteLater();
        if (!weak || response != platform::ModalResponseOK)
            return;
        // The new account, or the new password: signed in with at once.
        weak->m_showOtherLoginOptions = true;
        weak->m_emailField->setText(sheet->email());
        weak->m_passwordField->setText(sheet->password());
        weak->updateUIState();
        weak->clickedLoginWithPassword();
    });
    if (!begun)
        sheet->deleteLater();
}

void QMXLoginWindowController::tappedLearnMore()
{
    QDesktopServices::openUrl(QUrl(accountsPageURL));
}

void QMXLoginWindowController::clickedLoginWithPassword()
{
    const QString email = m_emailField->text();
    const QString password = m_passwordField->text();
    if (email.isEmpty() || password.isEmpty())
        return;
    std::shared_ptr<QMNetServicesAuthManager> manager = sharedAuthManager();
    if (!manager) {
        showLoginError(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
        return;
    }
    setLoginInProgress(true);
    QPointer<QMXLoginWindowController> weak(this);
    manager->authenticate(email, password, [weak](QMResult<QMWebUser> user) {
        if (!user)
            QMLogError("Error logging in with password: %@", user.error().description());
        onMain(weak, [user](QMXLoginWindowController& controller) { controller.handleLoginResult(user); });
    });
}

void QMXLoginWindowController::tappedAppleIDButton()
{
    std::shared_ptr<QMNetServicesAuthManager> manager = sharedAuthManager();
    std::optional<QUrl> url = manager ? manager->generateURLForSignInWithAppleWebAuthentication() : std::nullopt;
    if (!url) {
        showAlert(QMXKitLocalizedString(QStringLiteral("There was a problem signing in")), QString(), {}, {});
        return;
    }
    // The browser returns through the URL scheme (finishWebSignIn); the
    // signed-in state then closes the window. Without a browser the user
    // learns why nothing happens.
    if (!browserOpener()(*url))
        showAlert(QMXKitLocalizedString(QStringLiteral("No web browser could be opened"),
                      QStringLiteral("Alert when Sign in with Apple finds no browser")),
            QMXKitLocalizedString(
                QStringLiteral("Sign in with Apple continues in a web browser. Install or set a default "
                               "web browser, or sign in with your e-mail address and password."),
                QStringLiteral("Explanation when Sign in with Apple finds no browser")),
            {}, {});
}

void QMXLoginWindowController::setBrowserOpener(std::function<bool(const QUrl&)> opener)
{
    browserOpener() = opener ? std::move(opener) : defaultBrowserOpener();
}

void QMXLoginWindowController::handleLoginResult(const QMResult<QMWebUser>& result)
{
    onMain(this, [result](QMXLoginWindowController& controller) {
        controller.m_loginInProgress = false;
        controller.updateUIState();
        if (!result) {
            // The handler stays: a retry in this window may still succeed.
            const QMXLoginErrorPresentation shown = QMXLoginErrorPresentation::forLoginFailure(result.error());
            if (shown.kind == QMXLoginErrorPresentation::Kind::existingAccount)
                controller.suggestPasswordLogin();
            else
                controller.showLoginError(result.error());
            return;
        }
        if (LoginHandler handler = std::exchange(controller.m_successfulLoginHandler, {}))
            handler(*result);
        controller.close();
    });
}

void QMXLoginWindowController::showLoginError(const QMError& error)
{
    setLoginInProgress(false);
    if (!windowIfLoaded())
        return;
    const QMXLoginErrorPresentation shown = QMXLoginErrorPresentation::forError(error);
    if (shown.kind == QMXLoginErrorPresentation::Kind::silent)
        return;
    if (shown.kind == QMXLoginErrorPresentation::Kind::accountMismatch) {
        showAlert(shown.messageText, shown.informativeText, shown.buttonTitles, [](int response) {
            if (response == platform::AlertSecondButtonReturn)
                QMNetServices::signOutCurrentUser(true, {});
        });
        return;
    }
    showAlert(shown.messageText, shown.informativeText, shown.buttonTitles, {});
}

void QMXLoginWindowController::suggestPasswordLogin()
{
    onMain(this, [](QMXLoginWindowController& controller) {
        const QMXLoginErrorPresentation prompt
            = QMXLoginErrorPresentation::forLoginFailure(QMError(QMWebErrorDomain, QMHTTPStatusConflict));
        QPointer<QMXLoginWindowController> weak(&controller);
        controller.showAlert(prompt.messageText, prompt.informativeText, prompt.buttonTitles, [weak](int response) {
            if (weak && response == platform::AlertFirstButtonReturn) {
                weak->m_showOtherLoginOptions = true;
                weak->updateUIState();
            }
        });
    });
}

void QMXLoginWindowController::showAlert(
    const QString& message, const QString& informative, const QStringList& buttons, std::function<void(int)> completion)
{
    auto* alert = new platform::Alert(window());
    alert->setObjectName(QStringLiteral("QMXLoginAlert"));
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    for (const QString& title : buttons)
        alert->addButton(title);
    alert->beginSheetModal(window(), [alert, completion = std::move(completion)](platform::ModalResponse response) {
        if (completion)
            completion(static_cast<int>(response));
        alert->deleteLater();
    });
}

void QMXLoginWindowController::signedInStateChanged()
{
    std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    // The upgrade offer is made to an account signed in already: the
    // launch's own signed-in notice must not take it away.
    if (!services || !services->signedIn() || m_successfulLoginHandler
        || m_variant == Variant::upgradeToSignInWithApple)
        return;
    // Signed in elsewhere (the web sign-in's return): nothing left to do here.
    onMain(this, [](QMXLoginWindowController& controller) { controller.close(); });
}

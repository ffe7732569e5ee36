#pragma once
// The one sign-in window of the sync account: Sign in with Apple through the
// service's web flow in the browser (the return comes through the URL
// scheme, see finishWebSignIn), e-mail and password behind "Other options"
// with "Create Account…" and "Forgot Password?" (the e-mailed-code sheets),
// and links to create an account, reset a password and reach support. The
// window stores nothing: the shared net services' sign-in manager stores
// the token and starts the services; the window starts the calls, shows
// progress, explains failures and closes once the account is signed in.
//
// The native Apple authorization needs an entitlement no process here
// carries, so the Apple button always takes the web flow.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Account/QMXEmailedCodeSheet.h"

#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMXFlatButton;
class QMXLinkTextView;
class QProgressBar;
class QPushButton;
class QUrl;
class QWidget;

class QMXKIT_EXPORT QMXLoginWindowController : public platform::WindowController {
    Q_OBJECT
public:
    enum class Variant { defaultVariant, upgradeToSignInWithApple, accountDeletionConfirmation };
    // Called with the signed-in user, at most once per handler.
    using LoginHandler = std::function<void(const std::optional<QMWebUser>&)>;

    // The open sign-in window in `variant` (its state refreshed, not raised),
    // or a new one shown.
    static QMXLoginWindowController* showLogin(Variant variant);
    static QMXLoginWindowController* showLoginWindow();
    static QMXLoginWindowController* showLoginWindowWithLoginHandler(LoginHandler handler);
    static QMXLoginWindowController* showSIWALoginWindowWithLoginHandler(LoginHandler handler);
    static QMXLoginWindowController* showLoginForAccountDeletionWindowWithLoginHandler(LoginHandler handler);
    // The open sign-in window, if any.
    static QMXLoginWindowController* existingController();

    // The return of the web Sign in with Apple (the URL scheme's
    // "signInWithAppleLoginIdTokenReady" action hands its URL here): the
    // sign-in manager finishes the sign-in; a 409 opens the sign-in window
    // with the existing-account prompt, any other failure is shown in an
    // alert. `completion` (optional) gets the outcome on the main thread.
    static void finishWebSignIn(const QUrl& url, std::function<void(const QMResult<QMWebUser>&)> completion = {});
    // How web pages reach the browser (the desktop's by default; false when
    // no browser took the page). Tests put their own; none restores it.
    static void setBrowserOpener(std::function<bool(const QUrl&)> opener);

    // The text of each variant's header.
    static QString headerText(Variant variant);

    explicit QMXLoginWindowController(QObject* parent = nullptr);
    ~QMXLoginWindowController() override;

    Variant variant() const { return m_variant; }
    void setVariant(Variant variant) { m_variant = variant; }
    void setSuccessfulLoginHandler(LoginHandler handler) { m_successfulLoginHandler = std::move(handler); }
    bool hasSuccessfulLoginHandler() const { return static_cast<bool>(m_successfulLoginHandler); }
    bool loginInProgress() const { return m_loginInProgress; }
    bool showsOtherLoginOptions() const { return m_showOtherLoginOptions; }

    // Actions.
    void clickedLoginWithPassword();
    void tappedAppleIDButton();
    void tappedOtherOptions();
    void tappedLearnMore();
    // The e-mailed-code sheets; once the account exists or the password is
    // set, the window signs in with the address and password.
    void tappedCreateAccount();
    void tappedForgotPassword();
    // The existing-account prompt: "Sign in with password" reveals the form.
    void suggestPasswordLogin();

    // The outcome of a sign-in call (any thread): success calls and then
    // clears the handler and closes the window; a failure keeps the handler
    // for a retry and is explained.
    void handleLoginResult(const QMResult<QMWebUser>& result);
    void showLoginError(const QMError& error);

    void updateUIState();

    // The widgets, for the window's own tests.
    QLabel* headerTextField() const { return m_headerTextField; }
    QLineEdit* emailField() const { return m_emailField; }
    QLineEdit* passwordField() const { return m_passwordField; }
    QMXFlatButton* quillmarkLoginButton() const { return m_quillmarkLoginButton; }
    QMXFlatButton* appleIDLoginButton() const { return m_appleIDLoginButton; }
    QMXFlatButton* otherOptionsButton() const { return m_otherOptionsButton; }
    QWidget* otherOptionsBody() const { return m_otherOptionsBody; }
    QLabel* serverTextField() const { return m_serverTextField; }
    QLabel* statusTextField() const { return m_statusTextField; }
    QWidget* progressContainer() const { return m_progressContainer; }
    QMXLinkTextView* bottomTextView() const { return m_bottomTextView; }
    QPushButton* createAccountButton() const { return m_createAccountButton; }
    QPushButton* forgotPasswordButton() const { return m_forgotPasswordButton; }

protected:
    platform::Window* loadWindow() override;
    void windowDidLoad() override;
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildContent();
    // The window's parts, top to bottom (and in Tab's order).
    QLabel* buildHeader(QWidget* content);
    QWidget* buildSignInWithApple(QWidget* content);
    QWidget* buildOtherOptionsButton(QWidget* content);
    QWidget* buildOtherOptionsBody(QWidget* content);
    QWidget* buildProgressRow(QWidget* content);
    QLabel* buildServerLine(QWidget* content);
    QMXLinkTextView* buildBottomLinks(QWidget* content);
    void styleAppleButton();
    // The keys, when no shown control of the window holds them, to the
    // e-mail field of the open form, else the Apple button.
    void giveKeysToFirstControl();
    void setLoginInProgress(bool inProgress);
    void showAlert(const QString& message, const QString& informative, const QStringList& buttons,
        std::function<void(int)> completion);
    void signedInStateChanged();
    void showEmailedCodeSheet(QMXEmailedCodeSheet::Purpose purpose);

    QLabel* m_headerTextField = nullptr;
    QLineEdit* m_emailField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QMXFlatButton* m_quillmarkLoginButton = nullptr;
    QMXFlatButton* m_appleIDLoginButton = nullptr;
    QMXLinkTextView* m_bottomTextView = nullptr;
    QLabel* m_serverTextField = nullptr;
    QWidget* m_signInWithAppleContainer = nullptr;
    QLabel* m_statusTextField = nullptr;
    QMXFlatButton* m_otherOptionsButton = nullptr;
    QPushButton* m_createAccountButton = nullptr;
    QPushButton* m_forgotPasswordButton = nullptr;
    QWidget* m_otherOptionsBody = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QWidget* m_progressContainer = nullptr;
    platform::ObserverToken m_userStateObserver;
    LoginHandler m_successfulLoginHandler;
    bool m_showOtherLoginOptions = false;
    Variant m_variant = Variant::defaultVariant;
    bool m_loginInProgress = false;
    bool m_appleButtonDark = false;
};

// The sign-in window in a real window on an X server: real clicks and keys
// (xdotool) reveal the form, type the e-mail and password and sign in
// against the fake sync server; an account whose master key has a copy in
// its cloud database gets that key on a device that lacked it; an account
// that signs in only with the platform account is offered the web sign-in,
// whose button, clicked, goes through the browser and back; a forgotten
// password is reset with the e-mailed code, typed. The screenshots
// go to docs/screenshots/main-window/sign-in.png and sign-in-upgrade.png.

#include "QMXKit/Account/QMXEmailedCodeSheet.h"
#include "QMXKit/Account/QMXUserRefresherDelegate.h"
#include "QMXKit/Account/tests/LoginWindowTestSupport.h"
#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/EditorControls/QMXLinkTextView.h"

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include "platform/text/TextStorage.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextFit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace loginwindowtest;
using namespace platform::uitest;

namespace {

bool xdotool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).ok();
}

// A real click in the middle of the widget.
bool clickOn(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

// The e-mail and password typed into the shown window's form, then its
// sign-in button clicked.
void signInWithTheForm(QMXLoginWindowController* controller)
{
    ASSERT_TRUE(clickOn(controller->otherOptionsButton()));
    ASSERT_TRUE(waitUntil([&] { return controller->emailField()->isVisible(); }));
    ASSERT_TRUE(clickOn(controller->emailField()));
    ASSERT_TRUE(waitUntil([&] { return controller->emailField()->hasFocus(); }));
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("ada@example.org") })
                    .ok());
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("secret") })
                    .ok());
    ASSERT_TRUE(waitUntil([&] { return controller->passwordField()->text() == QStringLiteral("secret"); }));
    ASSERT_TRUE(clickOn(controller->quillmarkLoginButton()));
}

} // namespace

TEST(LoginWindow, a_sign_in_on_a_device_without_the_master_key_takes_the_accounts_cloud_copy)
{
    QM_REQUIRE_XVFB();
    SignInServer fake;
    // An account that already has its keys (another device made them) and
    // a copy of its master key in the cloud; this device's keychain has none.
    // (Key records name their account by a decimal number.)
    fake.server.setUser(R"({"id": "4242", "email": "ada@example.org", "key": {"fingerprint": "F1"}})");
    for (int number = 1; number <= 4; ++number)
        fake.trust(QMWebAuthToken {
            QStringLiteral("4242"), QStringLiteral("issued-token-%1").arg(number), QStringLiteral("ada@example.org") });
    UserMasterKey::deleteAllKeys();
    const UserMasterKey copy = UserMasterKey::randomKey(QStringLiteral("4242"));
    bool saved = false;
    copy.saveToCloudKit([&](std::optional<QMError> error) {
        EXPECT_FALSE(error.has_value());
        saved = true;
    });
    ASSERT_TRUE(waitUntil([&] { return saved; }));

    bool signedIn = false;
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindowWithLoginHandler(
        [&](const std::optional<QMWebUser>& user) { signedIn = user.has_value(); });
    QPointer<platform::Window> window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    signInWithTheForm(controller);
    ASSERT_TRUE(waitUntil([&] { return signedIn; }, 20000));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<UserMasterKey> kept = UserMasterKey::fromKeychain(QStringLiteral("4242"));
            return kept && kept->keyBytes() == copy.keyBytes();
        },
        20000))
        << "the signed-in device never took the cloud's key";
    EXPECT_FALSE(fake.server.userKey().has_value()) << "a second user key was made for an account that has one";

    bool removed = false;
    copy.deleteFromCloudKit([&](std::optional<QMError>) { removed = true; });
    EXPECT_TRUE(waitUntil([&] { return removed; }));
    UserMasterKey::deleteAllKeys();
}

// At a large font the form and the links under it grow with the text: no
// text is cut and nothing sticks out of the window.
TEST(LoginWindow, at_a_large_font_every_text_of_the_form_has_its_room)
{
    QM_REQUIRE_XVFB();
    SignInServer fake;
    const DesktopLookScope largeFont({ "large-font", false, 16, 1 });
    QMXLoginWindowController* controller
        = QMXLoginWindowController::showLoginWindowWithLoginHandler([](const std::optional<QMWebUser>&) {});
    QPointer<platform::Window> window = controller->window();
    const auto closeWindow = qScopeGuard([&] {
        if (window)
            window->close();
    });
    ASSERT_TRUE(showAndActivate(window));
    ASSERT_TRUE(clickOn(controller->otherOptionsButton()));
    ASSERT_TRUE(waitUntil([&] { return controller->emailField()->isVisible(); }));

    EXPECT_EQ(cutTextsIn(window).join(QStringLiteral("; ")).toStdString(), "");
    QMXLinkTextView* links = controller->bottomTextView();
    EXPECT_LE(links->fontMetrics().horizontalAdvance(links->textStorage()->string()), links->width());
    QStringList outside;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible()
            || !(qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)
                || qobject_cast<QLineEdit*>(widget) || widget == links))
            continue;
        const QRect inWindow(widget->mapTo(window, QPoint()), widget->size());
        if (!window->rect().contains(inWindow) || !widget->parentWidget()->rect().contains(widget->geometry()))
            outside << QStringLiteral("%1 at %2,%3 %4x%5")
                           .arg(QString::fromLatin1(widget->metaObject()->className()))
                           .arg(inWindow.x())
                           .arg(inWindow.y())
                           .arg(inWindow.width())
                           .arg(inWindow.height());
    }
    EXPECT_EQ(outside.join(QStringLiteral("; ")).toStdString(), "") << window->width() << "x" << window->height();
    const Screenshot shot
        = screenshotOfWindow(window, QStringLiteral("main-window"), QStringLiteral("sign-in-large-font"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
}

TEST(LoginWindow, typing_email_and_password_signs_in_against_the_server)
{
    QM_REQUIRE_XVFB();
    SignInServer fake;
    std::optional<QString> signedInUser;
    QMXLoginWindowController* controller
        = QMXLoginWindowController::showLoginWindowWithLoginHandler([&](const std::optional<QMWebUser>& user) {
              signedInUser = user ? user->userID.value_or(QString()) : QString();
          });
    QPointer<platform::Window> window = controller->window();
    ASSERT_TRUE(showAndActivate(window));

    ASSERT_TRUE(clickOn(controller->otherOptionsButton()));
    ASSERT_TRUE(waitUntil([&] { return controller->otherOptionsBody()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return controller->emailField()->isVisible(); }));
    ASSERT_TRUE(clickOn(controller->emailField()));
    ASSERT_TRUE(waitUntil([&] { return controller->emailField()->hasFocus(); }));
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("ada@example.org") })
                    .ok());
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("secret") })
                    .ok());
    ASSERT_TRUE(waitUntil([&] { return controller->passwordField()->text() == QStringLiteral("secret"); }))
        << controller->passwordField()->text().toStdString();
    EXPECT_EQ(controller->emailField()->text(), QStringLiteral("ada@example.org"));
    EXPECT_TRUE(controller->quillmarkLoginButton()->isEnabled());
    const Screenshot shot = screenshotOfWindow(window, QStringLiteral("main-window"), QStringLiteral("sign-in"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(clickOn(controller->quillmarkLoginButton()));
    ASSERT_TRUE(waitUntil([&] { return signedInUser.has_value(); }, 20000));
    EXPECT_EQ(*signedInUser, QStringLiteral("U1"));
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    EXPECT_TRUE(fake.services->signedIn());
    EXPECT_EQ(fake.services->authToken()->token, QString::fromLatin1(fake.server.lastIssuedToken()));
}

TEST(LoginWindow, a_forgotten_password_is_reset_with_the_emailed_code_and_the_window_signs_in_with_it)
{
    QM_REQUIRE_XVFB();
    SignInServer fake;
    std::optional<QString> signedInUser;
    QMXLoginWindowController* controller
        = QMXLoginWindowController::showLoginWindowWithLoginHandler([&](const std::optional<QMWebUser>& user) {
              signedInUser = user ? user->userID.value_or(QString()) : QString();
          });
    QPointer<platform::Window> window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    const auto type = [](const QString& text) {
        return runTool(QStringLiteral("xdotool"),
            { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text })
            .ok();
    };

    ASSERT_TRUE(clickOn(controller->otherOptionsButton()));
    ASSERT_TRUE(waitUntil([&] { return controller->forgotPasswordButton()->isVisible(); }));
    ASSERT_TRUE(clickOn(controller->emailField()));
    ASSERT_TRUE(waitUntil([&] { return controller->emailField()->hasFocus(); }));
    ASSERT_TRUE(type(QStringLiteral("ada@example.org")));
    ASSERT_TRUE(waitUntil([&] { return controller->emailField()->text() == QStringLiteral("ada@example.org"); }));
    ASSERT_TRUE(clickOn(controller->forgotPasswordButton()));
    QMXEmailedCodeSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = window->findChild<QMXEmailedCodeSheet*>();
        return sheet && sheet->isVisible() && sheet->primaryButton()->isEnabled();
    }));
    ASSERT_TRUE(clickOn(sheet->primaryButton()));
    ASSERT_TRUE(waitUntil(
        [&] { return sheet->step() == QMXEmailedCodeSheet::Step::enterCode && sheet->codeField()->hasFocus(); },
        20000));
    // The code, then Tab to each password and Return to send.
    ASSERT_TRUE(type(QStringLiteral("r-31")));
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(type(QStringLiteral("fresh-pass")));
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(type(QStringLiteral("fresh-pass")));
    ASSERT_TRUE(waitUntil([&] { return sheet->confirmPasswordField()->text() == QStringLiteral("fresh-pass"); }))
        << sheet->confirmPasswordField()->text().toStdString();
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));

    ASSERT_TRUE(waitUntil([&] { return signedInUser.has_value(); }, 20000));
    EXPECT_EQ(*signedInUser, QStringLiteral("U1"));
    bool reset = false;
    for (const testsupport::QMFakeRequest& request : fake.server.requests())
        reset = reset
            || (request.path == "/api/users/complete-password-reset/r-31" && request.body.contains("fresh-pass"));
    EXPECT_TRUE(reset) << "the code and the new password went to the server";
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    EXPECT_TRUE(fake.services->signedIn());
    // The store holds the signed-in account.
    QString storedUserID;
    std::unique_ptr<QMManagedObjectContext> reader = fake.store->newPrivateContext();
    ASSERT_TRUE(waitUntil([&] {
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                storedUserID = user->userID();
        });
        return storedUserID == QStringLiteral("U1");
    }));
}

TEST(LoginWindow, the_offered_web_sign_in_is_clicked_through_the_browser_and_links_the_account)
{
    QM_REQUIRE_XVFB();
    SignInServer fake;
    auto delegate = std::make_shared<QMXUserRefresherDelegate>();
    fake.services->userRefresher()->setDelegate(delegate);
    QMPrefs::shared().setShouldShowCloudkitUpgrade(true);
    fake.server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    QList<QUrl> opened;
    QMXLoginWindowController::setBrowserOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    const auto restoreBrowser = qScopeGuard([] { QMXLoginWindowController::setBrowserOpener({}); });
    fake.signInPlatformOnlyAccount();

    ASSERT_TRUE(waitUntil([] { return QMXLoginWindowController::existingController() != nullptr; }, 20000))
        << "no offer of the web sign-in";
    QMXLoginWindowController* controller = QMXLoginWindowController::existingController();
    QPointer<platform::Window> window = controller->window();
    ASSERT_TRUE(showAndActivate(window));
    EXPECT_FALSE(controller->otherOptionsButton()->isVisible());
    const Screenshot shot
        = screenshotOfWindow(window, QStringLiteral("main-window"), QStringLiteral("sign-in-upgrade"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(clickOn(controller->appleIDLoginButton()));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); })) << "the click opened no browser";
    EXPECT_EQ(opened.constFirst().path(), QStringLiteral("/users/sign-in-with-apple/authorize"));
    // The browser's sign-in, and its return through the URL scheme.
    std::optional<QUrl> back = fake.server.authorizeInBrowser(opened.constFirst());
    ASSERT_TRUE(back);
    std::optional<QMResult<QMWebUser>> outcome;
    QMXLoginWindowController::finishWebSignIn(*back, [&](const QMResult<QMWebUser>& user) { outcome = user; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 20000));
    ASSERT_TRUE(outcome->ok()) << outcome->error().description().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !window || !window->isVisible(); })) << "the offer stayed on screen";
    EXPECT_TRUE(waitUntil(
        [&] {
            return fake.storedAuthTypes() == QStringList { QStringLiteral("Apple ID"), QStringLiteral("SIWA") };
        },
        20000))
        << "the stored user never learnt of its new sign-in";
    EXPECT_TRUE(fake.server.userJSON().contains("SIWA"));
    EXPECT_FALSE(QMPrefs::shared().shouldShowCloudkitUpgrade()) << "the offer would come again";
}

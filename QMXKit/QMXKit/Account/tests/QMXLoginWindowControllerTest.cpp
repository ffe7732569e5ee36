// The sign-in window on the offscreen platform against the fake sync
// server: variants, the e-mail form, failures and their alerts, the handler
// kept across a failed attempt, the web sign-in round trip, and the offer
// of the web sign-in to an account that knows only the platform sign-in.

#include "QMXKit/Account/QMXLoginErrorPresentation.h"
#include "QMXKit/Account/QMXUserRefresherDelegate.h"
#include "QMXKit/Account/tests/BrowserRecorder.h"
#include "QMXKit/Account/tests/LoginWindowTestSupport.h"
#include "QMXKit/Controls/QMXButtons.h"
#include "QMXKit/EditorControls/QMXLinkTextView.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/text/TextStorage.h"

#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace loginwindowtest;
using platform::uitest::waitUntil;

namespace {

// Shows the window through its static entry points and steers it by calling the controller or by
// key events. Outcomes are read from alerts, from the window's visibility, from the services'
// signed-in state and from the IDs the handler collected.
class QMXLoginWindowTest : public ::testing::Test {
protected:
    // The window is shared by the calls that show one, so a window left open would carry its
    // variant and handler into the next test.
    void TearDown() override { closeLoginWindows(); }

    QMXLoginWindowController* showWithHandler()
    {
        // Called without a user it still adds an empty entry, so an empty list means that the
        // handler never ran.
        return QMXLoginWindowController::showLoginWindowWithLoginHandler([this](const std::optional<QMWebUser>& user) {
            handled.append(user ? user->userID.value_or(QString()) : QString());
        });
    }
    // Can be called again on an open form: tappedOtherOptions leaves a shown form shown. The
    // fields are cleared because key clicks add to the text, and a retry would otherwise send
    // "wrongsecret".
    static void fillForm(QMXLoginWindowController& controller, const QString& email, const QString& password)
    {
        controller.tappedOtherOptions();
        controller.emailField()->clear();
        controller.passwordField()->clear();
        QTest::keyClicks(controller.emailField(), email);
        QTest::keyClicks(controller.passwordField(), password);
    }

    SignInServer fake;
    QStringList handled;
};

} // namespace

// Needs no window and no server: the texts are worked out from the error alone, so each row is a
// plain mapping from error to presentation.
TEST(QMXLoginErrorPresentation, failures_as_the_window_explains_them)
{
    using Kind = QMXLoginErrorPresentation::Kind;
    const struct {
        const char* name;
        QMError error;
        // Picks the entry point, and the same code can differ between the two: a 409 is an
        // existing account when it comes as the result of a login, but an ordinary failure with
        // its own description when shown directly.
        bool throughResultHandling;
        Kind kind;
        QString message;
        QString informative;
        // The order matters, because other tests press the first button: for an existing account
        // that is the sign-in, for a mismatch it is Cancel. An empty list names no titles, yet the
        // failure alert still has a button to close it.
        QStringList buttons;
    } cases[] = {
        { "cancelled", QMError(QMCocoaErrorDomain, QMUserCancelledError), true, Kind::silent, {}, {}, {} },
        { "authorizationCancelled", QMError::fromRecord(QStringLiteral("QMXAuthorizationErrorDomain"), 1001), false,
            Kind::silent, {}, {}, {} },
        { "existingAccount", QMError(QMWebErrorDomain, QMWebErrorCode(409)), true, Kind::existingAccount,
            QStringLiteral("Existing account found"),
            QStringLiteral("There is already an account using this email address. Would you like to sign in using "
                           "email and password?"),
            { QStringLiteral("Sign in with password"), QStringLiteral("Cancel") } },
        { "conflictShownDirectly",
            QMError::withDescription(QMWebErrorDomain, QMWebErrorCode(409), QStringLiteral("Conflict")), false,
            Kind::signInFailed, QStringLiteral("Sign in failed"), QStringLiteral("Conflict"), {} },
        { "otherUser", QMError(QMNetServicesErrorDomain, QMNetServicesErrorUserMismatch), true, Kind::accountMismatch,
            QStringLiteral("Unexpected account"),
            QStringLiteral("The login information you provided does not match your current account. Do you want to "
                           "sign out first?"),
            { QStringLiteral("Cancel"), QStringLiteral("Sign Out") } },
        { "otherServer", QMError(QMNetServicesErrorDomain, QMNetServicesErrorHostMismatch), true, Kind::accountMismatch,
            QStringLiteral("Unexpected account"),
            QStringLiteral("The login information you provided does not match your current account. Do you want to "
                           "sign out first?"),
            { QStringLiteral("Cancel"), QStringLiteral("Sign Out") } },
        { "notFound", QMError::withDescription(QMWebErrorDomain, QMWebErrorCode(404), QStringLiteral("Not found")),
            true, Kind::signInFailed, QStringLiteral("Sign in failed"),
            QStringLiteral("We couldn't find that account."), {} },
        { "serverError",
            QMError::withDescription(QMWebErrorDomain, QMWebErrorCode(500), QStringLiteral("The server broke")), true,
            Kind::signInFailed, QStringLiteral("Sign in failed"), QStringLiteral("The server broke"), {} },
        { "otherNetServicesCode",
            QMError::withDescription(QMNetServicesErrorDomain, QMNetServicesErrorCode(2), QStringLiteral("Other")),
            true, Kind::signInFailed, QStringLiteral("Sign in failed"), QStringLiteral("Other"), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMXLoginErrorPresentation shown = c.throughResultHandling
            ? QMXLoginErrorPresentation::forLoginFailure(c.error)
            : QMXLoginErrorPresentation::forError(c.error);
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.messageText, c.message);
        EXPECT_EQ(shown.informativeText, c.informative);
        EXPECT_EQ(shown.buttonTitles, c.buttons);
    }
}

// Walks each variant through both ways to the form, the other options and the existing-account
// prompt, and expects the upgrade to withhold it on both.
TEST_F(QMXLoginWindowTest, each_variant_shows_its_header_and_offers_the_form_or_not)
{
    using Variant = QMXLoginWindowController::Variant;
    const struct {
        const char* name;
        Variant variant;
        QString header;
        bool formOffered;
    } cases[] = {
        { "default", Variant::defaultVariant, QStringLiteral("Sign in to enable Secure Sync and Cloud Backup"), true },
        { "upgrade", Variant::upgradeToSignInWithApple,
            QStringLiteral("For your added protection and ease, Quillmark now uses your Apple account"), false },
        { "deletion", Variant::accountDeletionConfirmation,
            QStringLiteral("Please sign in again to confirm account deletion"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMXLoginWindowController* controller = QMXLoginWindowController::showLogin(c.variant);
        ASSERT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
        EXPECT_EQ(controller->headerTextField()->text(), c.header);
        // For the upgrade the button is missing from the start; the direct call below shows that
        // the action is blocked too, and not just its button hidden.
        EXPECT_EQ(controller->otherOptionsButton()->isVisible(), c.formOffered);
        EXPECT_FALSE(controller->otherOptionsBody()->isVisible());
        controller->tappedOtherOptions();
        EXPECT_EQ(controller->otherOptionsBody()->isVisible(), c.formOffered);
        // Hidden in all three rows, for two reasons: where the form is offered the button has
        // given way to it, and in the upgrade it was never shown.
        EXPECT_FALSE(controller->otherOptionsButton()->isVisible());
        // The existing-account prompt's "Sign in with password" never reveals
        // the form of the upgrade.
        controller->suggestPasswordLogin();
        platform::Alert* prompt = shownAlert(*controller);
        ASSERT_NE(prompt, nullptr);
        // The first button is "Sign in with password", the answer that would open the form.
        prompt->buttons().constFirst()->click();
        // The form is looked at only after the prompt has gone, so that the answer has been dealt
        // with.
        ASSERT_TRUE(waitUntil([&] { return !prompt->isVisible(); }));
        EXPECT_EQ(controller->otherOptionsBody()->isVisible(), c.formOffered);
        // Without this the next row would get the same window back, with the form already open.
        closeLoginWindows();
    }
}

// One window serves both requests: the second call changes the header and puts its handler in the
// place of the first, which must then hear nothing of the sign-in.
TEST_F(QMXLoginWindowTest, another_variant_reuses_the_open_window_and_replaces_its_handler)
{
    QMXLoginWindowController* first = showWithHandler();
    ASSERT_TRUE(waitUntil([&] { return first->window()->isVisible(); }));
    bool deletionHandled = false;
    QMXLoginWindowController* second = QMXLoginWindowController::showLoginForAccountDeletionWindowWithLoginHandler(
        [&](const std::optional<QMWebUser>& user) { deletionHandled = user.has_value(); });
    // The same controller comes back, so pointers obtained from the first call stay good for the
    // reused window.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->headerTextField()->text(), QStringLiteral("Please sign in again to confirm account deletion"));
    fillForm(*second, QStringLiteral("ada@example.org"), QStringLiteral("secret"));
    second->clickedLoginWithPassword();
    ASSERT_TRUE(waitUntil([&] { return deletionHandled; }));
    // The first handler would have added "U1" here, or an empty entry, had it still been attached.
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(QMXLoginWindowTest, the_email_button_follows_both_fields)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    controller->tappedOtherOptions();
    EXPECT_FALSE(controller->quillmarkLoginButton()->isEnabled());
    QTest::keyClicks(controller->emailField(), QStringLiteral("a"));
    // One filled field is not enough; the button needs text in both.
    EXPECT_FALSE(controller->quillmarkLoginButton()->isEnabled());
    QTest::keyClicks(controller->passwordField(), QStringLiteral("b"));
    EXPECT_TRUE(controller->quillmarkLoginButton()->isEnabled());
    // Removes the only character, so the address is empty again and the button has to follow back
    // to disabled.
    QTest::keyClick(controller->emailField(), Qt::Key_Backspace);
    EXPECT_FALSE(controller->quillmarkLoginButton()->isEnabled());
    // With a field empty the action sends nothing.
    fake.server.clearRequests();
    // Calls the action itself, since a click on the disabled button would not get as far as the
    // check inside it.
    controller->clickedLoginWithPassword();
    EXPECT_FALSE(controller->loginInProgress());
    EXPECT_EQ(fake.server.requestCount(), 0);
}

// The window has no menu bar: Escape and Ctrl+W closed nothing, and the
// close button was the only way out.
TEST_F(QMXLoginWindowTest, escape_and_the_close_keys_close_the_window_from_its_fields)
{
    // Each key gets a window of its own, as the first one closes what it is tried on.
    for (const QKeyCombination key : { QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W) }) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
        controller->tappedOtherOptions();
        QWidget* window = controller->window();
        window->activateWindow();
        // Qt matches shortcuts only in the active window, so without this wait the key could miss
        // for a reason that has nothing to do with the window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The line edit holds the focus and is first to see the key, so this also shows that it
        // does not swallow Escape or Ctrl+W.
        controller->emailField()->setFocus();
        QTest::keyClicks(controller->emailField(), QStringLiteral("a@b.c"));
        ASSERT_TRUE(window->isVisible());
        QTest::keyClick(controller->emailField(), key.key(), key.keyboardModifiers());
        EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 5000)) << "the window stays open";
        closeLoginWindows();
    }
}

TEST_F(QMXLoginWindowTest, a_reader_names_each_field_by_what_it_asks_for)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    controller->tappedOtherOptions();
    const struct {
        QLineEdit* field;
        const char* name;
    } fields[] = { { controller->emailField(), "Email" }, { controller->passwordField(), "Password" } };
    for (const auto& field : fields) {
        // Asks Qt for the same interface that a screen reader gets; null would mean the field is
        // not exposed at all.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(field.field);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromLatin1(field.name));
    }
}

// Two attempts in one window: the first is refused and must leave the handler in place, the second
// succeeds and must call it exactly once.
TEST_F(QMXLoginWindowTest, a_failed_attempt_keeps_the_handler_for_the_successful_retry)
{
    QMXLoginWindowController* controller = showWithHandler();
    QPointer<platform::Window> window = controller->window();
    fillForm(*controller, QStringLiteral("ada@example.org"), QStringLiteral("wrong"));
    controller->clickedLoginWithPassword();
    // Set as soon as the action returns, before any answer from the server has been handled.
    EXPECT_TRUE(controller->loginInProgress());
    // The refresh the change scheduled, run now: the reply may come first.
    controller->updateUIState();
    EXPECT_TRUE(controller->progressContainer()->isVisible());
    EXPECT_EQ(controller->statusTextField()->text(), QStringLiteral("Signing in..."));
    // The other way to sign in is blocked while this attempt runs, so two attempts cannot overlap
    // from the window.
    EXPECT_FALSE(controller->appleIDLoginButton()->isEnabled());

    platform::Alert* alert = shownAlert(*controller);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Sign in failed"));
    EXPECT_FALSE(alert->informativeText().isEmpty());
    EXPECT_FALSE(controller->loginInProgress());
    EXPECT_TRUE(controller->hasSuccessfulLoginHandler());
    alert->buttons().constFirst()->click();
    ASSERT_TRUE(waitUntil([&] { return !alert->isVisible(); }));
    // Progress display and Apple button have to be back in their idle state, or the retry below
    // would start from a stuck window.
    EXPECT_FALSE(controller->progressContainer()->isVisible());
    EXPECT_TRUE(controller->appleIDLoginButton()->isEnabled());

    fillForm(*controller, QStringLiteral("ada@example.org"), QStringLiteral("secret"));
    controller->clickedLoginWithPassword();
    ASSERT_TRUE(waitUntil([&] { return !handled.isEmpty(); }));
    // A single entry shows both that the retry reached the handler and that the failed attempt did
    // not.
    EXPECT_EQ(handled, QStringList { QStringLiteral("U1") });
    // The window may be hidden or already deleted by now; the QPointer makes both cases readable.
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
    EXPECT_TRUE(fake.services->signedIn());
}

// Whatever way the login request fails, the user gets the same alert title, the window is free for
// another attempt, and neither the handler nor the signed-in state is touched.
TEST_F(QMXLoginWindowTest, server_failures_leave_the_window_idle_with_an_alert)
{
    using Fault = testsupport::QMFakeSyncServer::InjectedFault;
    for (const Fault fault : { Fault::invalidToken, Fault::deletedUser, Fault::serverError, Fault::dropped }) {
        SCOPED_TRACE(static_cast<int>(fault));
        QMXLoginWindowController* controller = showWithHandler();
        // Has to be in place before the action, as the request goes out with it. The address and
        // password are the ones that succeed elsewhere, so only the fault can cause the failure.
        fake.server.injectFault("/api/users/login", fault);
        fillForm(*controller, QStringLiteral("ada@example.org"), QStringLiteral("secret"));
        controller->clickedLoginWithPassword();
        platform::Alert* alert = shownAlert(*controller);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), QStringLiteral("Sign in failed"));
        EXPECT_FALSE(controller->loginInProgress());
        EXPECT_FALSE(fake.services->signedIn());
        alert->buttons().constFirst()->click();
        closeLoginWindows();
    }
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(QMXLoginWindowTest, an_existing_account_reply_offers_the_password_form)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    // Feeds the result in directly, so the window's reaction to a 409 is tested without a request.
    controller->handleLoginResult(QMError(QMWebErrorDomain, QMWebErrorCode(409)));
    platform::Alert* prompt = shownAlert(*controller);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->messageText(), QStringLiteral("Existing account found"));
    ASSERT_EQ(prompt->buttons().size(), 2);
    EXPECT_EQ(prompt->buttons().at(0)->text(), QStringLiteral("Sign in with password"));
    EXPECT_EQ(prompt->buttons().at(1)->text(), QStringLiteral("Cancel"));
    // The form must wait for the user's consent; the prompt alone does not open it.
    EXPECT_FALSE(controller->otherOptionsBody()->isVisible());
    prompt->buttons().constFirst()->click();
    ASSERT_TRUE(waitUntil([&] { return controller->otherOptionsBody()->isVisible(); }));
    EXPECT_TRUE(controller->showsOtherLoginOptions());
}

TEST_F(QMXLoginWindowTest, another_account_is_met_with_the_sign_out_question_and_cancel_keeps_everything)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    // Unlike the 409, a mismatch is put as a question even when the error is shown directly and
    // not passed through the result handling.
    controller->showLoginError(QMError(QMNetServicesErrorDomain, QMNetServicesErrorUserMismatch));
    platform::Alert* alert = shownAlert(*controller);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), QStringLiteral("Unexpected account"));
    ASSERT_EQ(alert->buttons().size(), 2);
    EXPECT_EQ(alert->buttons().at(0)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(alert->buttons().at(1)->text(), QStringLiteral("Sign Out"));
    // Cancel comes first here, so the first button is the one that changes nothing.
    alert->buttons().constFirst()->click();
    ASSERT_TRUE(waitUntil([&] { return !alert->isVisible(); }));
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(QMXLoginWindowTest, a_cancellation_shows_nothing)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    controller->handleLoginResult(QMError(QMCocoaErrorDomain, QMUserCancelledError));
    // The condition never holds, so this lets events run for the full 100 ms and gives a late
    // alert the time to appear before its absence is checked.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(controller->window()->findChildren<platform::Alert*>().isEmpty());
    EXPECT_FALSE(controller->loginInProgress());
}

TEST_F(QMXLoginWindowTest, the_server_line_names_a_server_other_than_production)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    EXPECT_TRUE(controller->serverTextField()->isVisible());
    // The fake server is not the production one, so its address is displayed as it stands.
    EXPECT_EQ(controller->serverTextField()->text(), fake.server.baseURL().toString());
    closeLoginWindows();
    // An empty address takes the custom server away. The window was closed first, so the next one
    // is set up under the changed preference.
    QMPrefs::shared().setServerURL(QUrl());
    controller = QMXLoginWindowController::showLoginWindow();
    EXPECT_FALSE(controller->serverTextField()->isVisible());
}

TEST_F(QMXLoginWindowTest, a_change_of_appearance_restyles_the_apple_button)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    const QPalette light = QApplication::palette();
    // The test needs a light starting palette; with a dark one the button would be white already
    // and the change below would prove nothing.
    ASSERT_GE(light.color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(controller->appleIDLoginButton()->backgroundColor(), QColor(Qt::black));
    QPalette dark = light;
    // The window colour has a lightness of (40 + 38) / 2 = 39, well under the 128 that the light
    // palette was checked against.
    dark.setColor(QPalette::Window, QColor(0x26, 0x26, 0x28));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    QApplication::setPalette(dark);
    // The result is kept, not asserted on the spot, because a failed assertion returns at once and
    // would leave the dark palette set for the tests that follow.
    const bool restyled
        = waitUntil([&] { return controller->appleIDLoginButton()->backgroundColor() == QColor(Qt::white); });
    QApplication::setPalette(light);
    ASSERT_TRUE(restyled);
    // Going back is checked as well, so the button must follow the palette in both directions.
    EXPECT_TRUE(waitUntil([&] { return controller->appleIDLoginButton()->backgroundColor() == QColor(Qt::black); }));
}

TEST_F(QMXLoginWindowTest, the_link_line_links_account_creation_password_reset_and_support)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    // The plain text shows what is read on the line, while the HTML below shows where its links
    // lead.
    const QString text = controller->bottomTextView()->textStorage()->string();
    EXPECT_EQ(text.trimmed(), QStringLiteral("Create new account \u2022 Forgot Password \u2022 Support"));
    const QString html = controller->bottomTextView()->HTML();
    EXPECT_TRUE(html.contains(QMWebConstants::createAccountURL().toString()));
    EXPECT_TRUE(html.contains(QMWebConstants::forgotPasswordURL().toString()));
    EXPECT_TRUE(html.contains(QStringLiteral("/support")));
    // "Learn more" opens the accounts page of the same site.
    BrowserRecorder browser;
    // The recorder takes the place of the browser, so the address is captured and no real page
    // opens.
    controller->tappedLearnMore();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.constFirst().host(), QStringLiteral("quillmark.app"));
}

// Plays the whole round trip, window to browser to returned address, once without a handler and
// once with one, since the two cases close the window by different routes.
TEST_F(QMXLoginWindowTest, sign_in_with_apple_goes_through_the_browser_and_returns_through_the_url_scheme)
{
    fake.server.setWebSignIn(QStringLiteral("apple-id-token"), QStringLiteral("Ada"));
    for (const bool withHandler : { false, true }) {
        SCOPED_TRACE(withHandler ? "withHandler" : "withoutHandler");
        // A new recorder for each pass, so that exactly one opened address can be expected each
        // time.
        BrowserRecorder browser;
        QMXLoginWindowController* controller
            = withHandler ? showWithHandler() : QMXLoginWindowController::showLoginWindow();
        QPointer<platform::Window> window = controller->window();
        controller->tappedAppleIDButton();
        ASSERT_EQ(browser.opened.size(), 1);
        EXPECT_EQ(browser.opened.constFirst().path(), QStringLiteral("/users/sign-in-with-apple/authorize"));
        // Handing over to the browser does not count as a running attempt: the window stays usable
        // if the user never comes back from it.
        EXPECT_FALSE(controller->loginInProgress());
        // The fake server acts the browser's part: it takes the address the window opened and
        // gives back the one that returns to the app.
        std::optional<QUrl> back = fake.server.authorizeInBrowser(browser.opened.constFirst());
        ASSERT_TRUE(back);

        std::optional<QMResult<QMWebUser>> outcome;
        QMXLoginWindowController::finishWebSignIn(*back, [&](const QMResult<QMWebUser>& user) { outcome = user; });
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        ASSERT_TRUE(outcome->ok()) << outcome->error().description().toStdString();
        EXPECT_TRUE(fake.services->signedIn());
        // Without a handler the signed-in state closes the window; with one
        // the result handling calls it and closes the window.
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
        // The list is shared by both passes, so the one without a handler has to come first; it
        // must leave the list empty for the second to end with just "U1".
        EXPECT_EQ(handled, withHandler ? QStringList { QStringLiteral("U1") } : QStringList());
    }
}

TEST_F(QMXLoginWindowTest, sign_in_with_apple_without_a_browser_says_so)
{
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    QList<QUrl> asked;
    // Returning false tells the controller that no browser opened; the list shows that it did try.
    QMXLoginWindowController::setBrowserOpener([&](const QUrl& url) {
        asked.append(url);
        return false;
    });
    controller->tappedAppleIDButton();
    // The opener refers to the local list, so it is taken out before the first assertion that
    // could end the test and destroy that list.
    QMXLoginWindowController::setBrowserOpener({});
    EXPECT_EQ(asked.size(), 1) << "the browser was tried";
    // Looked up without waiting: the alert has to exist by the time the tap returns.
    auto* alert = controller->window()->findChild<platform::Alert*>(QStringLiteral("QMXLoginAlert"));
    ASSERT_NE(alert, nullptr) << "a missing browser is explained, not silent";
    EXPECT_EQ(alert->messageText(), QStringLiteral("No web browser could be opened"));
    EXPECT_FALSE(controller->loginInProgress());
}

// A sign-in was really begun, so the refusal rests on the challenge not matching the one under
// way, and not on there being none.
TEST_F(QMXLoginWindowTest, a_return_with_another_challenge_is_refused_and_explained)
{
    BrowserRecorder browser;
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
    controller->tappedAppleIDButton();
    ASSERT_EQ(browser.opened.size(), 1);
    // The refusal is told in an application-modal alert: answered as the user would.
    QString told;
    // The alert may hold up the code that shows it until it is answered, so the answer has to come
    // from a timer that was started beforehand.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Tried every 20 ms; while no alert is active the cast gives null and nothing happens.
        if (auto* alert = qobject_cast<platform::Alert*>(QApplication::activeModalWidget())) {
            told = alert->messageText();
            alert->buttons().constFirst()->click();
        }
    });
    answer.start(20);
    std::optional<QMResult<QMWebUser>> outcome;
    // The returned address has the expected scheme and parameter, but its challenge is simply 64
    // times the letter a.
    QMXLoginWindowController::finishWebSignIn(
        QUrl(QStringLiteral("quillmark2://sign-in-with-apple?CC=") + QString(64, QLatin1Char('a'))),
        [&](const QMResult<QMWebUser>& user) { outcome = user; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().code(), QMURLErrorUnsupportedURL);
    // Also proves that the timer met the alert, as the text would be empty otherwise.
    EXPECT_EQ(told, QStringLiteral("Sign in failed"));
    EXPECT_FALSE(fake.services->signedIn());
    // The window stays open, so the user can start the sign-in again.
    EXPECT_TRUE(controller->window()->isVisible());
}

// Follows the offer from the refresher through its delegate to the window, then the web sign-in
// that adds a second sign-in method to the same account, and last a repeated request that must
// open nothing.
TEST_F(QMXLoginWindowTest, the_refreshers_offer_opens_the_upgrade_once_and_its_web_sign_in_links_the_account)
{
    auto delegate = std::make_shared<QMXUserRefresherDelegate>();
    fake.services->userRefresher()->setDelegate(delegate);
    // The preference lets the offer appear, so it must be on before the sign-in below sets the
    // refresh going. Making the offer turns it off.
    QMPrefs::shared().setShouldShowCloudkitUpgrade(true);
    fake.server.setWebSignIn(QStringLiteral("apple-id-token"), std::nullopt);
    fake.signInPlatformOnlyAccount();

    // Nothing here calls for the window; it has to come by itself once the account record has
    // arrived.
    ASSERT_TRUE(waitUntil([] { return QMXLoginWindowController::existingController() != nullptr; }))
        << "the account record of a platform-only account opened no offer";
    QMXLoginWindowController* controller = QMXLoginWindowController::existingController();
    QPointer<platform::Window> window = controller->window();
    EXPECT_EQ(controller->variant(), QMXLoginWindowController::Variant::upgradeToSignInWithApple);
    EXPECT_EQ(controller->headerTextField()->text(),
        QMXLoginWindowController::headerText(QMXLoginWindowController::Variant::upgradeToSignInWithApple));
    EXPECT_FALSE(controller->otherOptionsButton()->isVisible());
    EXPECT_FALSE(controller->otherOptionsBody()->isVisible());
    EXPECT_FALSE(QMPrefs::shared().shouldShowCloudkitUpgrade()) << "the offer is made once";
    EXPECT_TRUE(delegate->hasShownSignInWithApplePrompt());
    // The starting point for the check further down: before the web sign-in the stored user knows
    // one method only.
    EXPECT_EQ(fake.storedAuthTypes(), QStringList { QStringLiteral("Apple ID") });

    BrowserRecorder browser;
    controller->tappedAppleIDButton();
    ASSERT_EQ(browser.opened.size(), 1);
    std::optional<QUrl> back = fake.server.authorizeInBrowser(browser.opened.constFirst());
    ASSERT_TRUE(back);
    std::optional<QMResult<QMWebUser>> outcome;
    QMXLoginWindowController::finishWebSignIn(*back, [&](const QMResult<QMWebUser>& user) { outcome = user; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok()) << outcome->error().description().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !window || !window->isVisible(); })) << "the offer stayed open";
    // The stored user may be brought up to date after the outcome is reported, so this is waited
    // for and not read at once.
    EXPECT_TRUE(waitUntil([&] {
        return fake.storedAuthTypes() == QStringList { QStringLiteral("Apple ID"), QStringLiteral("SIWA") };
    })) << "the local user never learnt of its new sign-in";
    EXPECT_EQ(fake.services->authToken()->userID, QStringLiteral("U1")) << "still the same account";

    // Asked again in the same launch: no second window.
    delegate->userRefresherRequestsSignInWithAppleUpgrade(*fake.services->userRefresher());
    // Runs whatever the request has queued, so a second window would exist by the next line if one
    // had been asked for.
    platform::DispatchQueue::drainMainQueue();
    EXPECT_EQ(QMXLoginWindowController::existingController(), nullptr);
}

// Both rows get the same notice from the same kind of token; the variant alone decides whether the
// window closes.
TEST_F(QMXLoginWindowTest, the_signed_in_notice_closes_the_sign_in_window_but_not_the_upgrade_offer)
{
    using Variant = QMXLoginWindowController::Variant;
    const struct {
        const char* name;
        Variant variant;
        bool staysOpen;
    } cases[] = {
        { "signIn", Variant::defaultVariant, false },
        { "upgradeOffer", Variant::upgradeToSignInWithApple, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row signed out, so that setting the token below is a real change of state.
        // The drain uses up notices still queued, which could otherwise reach the window about to
        // open.
        fake.services->setAuthToken(std::nullopt);
        platform::DispatchQueue::drainMainQueue();
        QPointer<platform::Window> window = QMXLoginWindowController::showLogin(c.variant)->window();
        ASSERT_TRUE(window->isVisible());
        // Observed after the window's controller, on the same queue: it has
        // taken the notice in once this has.
        int notices = 0;
        // The returned token is kept for the whole pass so that the observation lasts, and the
        // counter it writes to is declared before it.
        const platform::ObserverToken observer
            = platform::NotificationCenter::defaultCenter().addObserver(QMNetServicesSignedInStateChanged, nullptr,
                platform::DispatchQueue::main().executor(), [&](const platform::Notification&) { ++notices; });
        // The launch's start with the stored token tells of the signed-in state.
        fake.services->setAuthToken(
            QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("held-token"), QStringLiteral("ada@example.org") });
        // That a window stays open cannot be waited for as a change, so this branch first makes
        // sure that the notice has been worked through. The closing branch just waits for the
        // window to go.
        if (c.staysOpen) {
            // Every hop of the notice is over before the window is looked at:
            // what the controller queued on taking it in runs before this.
            ASSERT_TRUE(waitUntil([&] { return notices > 0; }));
            // Goes further than seeing the notice: work that was queued in answer to it has to run
            // too, or a close still pending would go unnoticed.
            ASSERT_TRUE(platform::runMainQueueUntilCaughtUp(std::chrono::seconds(10)));
            EXPECT_TRUE(window && window->isVisible());
        } else {
            EXPECT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
        }
        closeLoginWindows();
    }
    // Leaves the services signed out once the last row is done.
    fake.services->setAuthToken(std::nullopt);
}

// Creating an account and resetting a forgotten password from the sign-in
// window on the offscreen platform, against the fake sync server: the
// requests each step sends, the sheet's next step, the sign-in that
// follows, and the refusals the sheet shows without moving on.

#include "QMXKit/Account/QMXEmailedCodeSheet.h"
#include "QMXKit/Account/tests/LoginWindowTestSupport.h"
#include "QMXKit/Controls/QMXButtons.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace loginwindowtest;
using platform::uitest::waitUntil;
using Purpose = QMXEmailedCodeSheet::Purpose;
using Step = QMXEmailedCodeSheet::Step;

namespace {

// Drives the sheet as a user would, with clicks and keys, and judges it by three things: the
// server's request log, the sheet's own step and texts, and the list filled by the window's login
// handler.
class QMXEmailedCodeSheetTest : public ::testing::Test {
protected:
    // An open sign-in window is reused by the next call that shows one, so it must be gone before
    // another test starts.
    void TearDown() override { closeLoginWindows(); }

    // The sign-in window with its form shown and `email` typed in, and the
    // sheet its button for `purpose` opened.
    QMXEmailedCodeSheet* openSheet(Purpose purpose, const QString& email)
    {
        // The handler adds an entry even when it gets no user or one without an ID, as an empty
        // string. An empty list therefore proves that it was not called at all.
        controller
            = QMXLoginWindowController::showLoginWindowWithLoginHandler([this](const std::optional<QMWebUser>& user) {
                  handled.append(user ? user->userID.value_or(QString()) : QString());
              });
        window = controller->window();
        // The account buttons and the e-mail field belong to the form behind the other options, so
        // that has to be opened first.
        QTest::mouseClick(controller->otherOptionsButton(), Qt::LeftButton);
        EXPECT_TRUE(controller->createAccountButton()->isVisible());
        // Typed before the button is pressed, because the sheet takes the form's address over when
        // it opens.
        QTest::keyClicks(controller->emailField(), email);
        QTest::mouseClick(
            purpose == Purpose::createAccount ? controller->createAccountButton() : controller->forgotPasswordButton(),
            Qt::LeftButton);
        // The sheet is looked up again on each turn of the wait, as it may appear only after the
        // click returns. If no sheet was created in time the result is null, which the callers
        // assert against.
        QMXEmailedCodeSheet* sheet = nullptr;
        waitUntil([&] {
            sheet = window->findChild<QMXEmailedCodeSheet*>();
            return sheet && sheet->isVisible();
        });
        return sheet;
    }

    // The last request to `path`, its body as JSON; null when none came.
    nlohmann::json lastBody(const QByteArray& method, const QByteArray& path)
    {
        // The loop runs to the end of the log, so a later match replaces an earlier one. With
        // exceptions turned off, a body that is not JSON gives a discarded value, not a throw.
        for (const testsupport::QMFakeRequest& request : fake.server.requests()) {
            if (request.method == method && request.path == path)
                found = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        }
        // Hands the body out and clears the member in one go; otherwise a later search without a
        // match would return the body of the previous one.
        return std::exchange(found, nlohmann::json());
    }
    int requestsTo(const QByteArray& prefix)
    {
        // Matches by prefix because the second step puts the code at the end of the path:
        // "/api/users/complete-signup" also counts "/api/users/complete-signup/su-42".
        int count = 0;
        for (const testsupport::QMFakeRequest& request : fake.server.requests())
            count += request.path.startsWith(prefix) ? 1 : 0;
        return count;
    }

    // Adds keys to whatever the fields hold, so it is meant for a sheet that has just reached the
    // code step.
    static void fillCodeStep(
        QMXEmailedCodeSheet& sheet, const QString& code, const QString& password, const QString& confirmation)
    {
        QTest::keyClicks(sheet.codeField(), code);
        QTest::keyClicks(sheet.passwordField(), password);
        QTest::keyClicks(sheet.confirmPasswordField(), confirmation);
    }

    SignInServer fake;
    QMXLoginWindowController* controller = nullptr;
    // Turns null when the window is deleted, so the waits can accept a destroyed window as well as
    // a hidden one.
    QPointer<platform::Window> window;
    QStringList handled;
    nlohmann::json found;
};

} // namespace

TEST_F(QMXEmailedCodeSheetTest, create_account_sends_the_code_request_creates_the_account_and_signs_in)
{
    QMXEmailedCodeSheet* sheet = openSheet(Purpose::createAccount, QStringLiteral("nia@example.org"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->emailField()->text(), QStringLiteral("nia@example.org")) << "the form's address is taken over";
    EXPECT_FALSE(sheet->codeField()->isVisible());
    EXPECT_FALSE(sheet->emailField()->accessibleName().isEmpty());

    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->step() == Step::enterCode; }));
    EXPECT_EQ(lastBody("POST", "/api/users/signup"), (nlohmann::json { { "email", "nia@example.org" } }));
    EXPECT_TRUE(sheet->codeField()->isVisible());
    EXPECT_TRUE(sheet->nameField()->isVisible());
    EXPECT_FALSE(sheet->primaryButton()->isEnabled()) << "nothing to send before the code and password";

    QTest::keyClicks(sheet->nameField(), QStringLiteral("Nia"));
    fillCodeStep(*sheet, QStringLiteral(" su-42 "), QStringLiteral("hunter22"), QStringLiteral("hunter22"));
    ASSERT_TRUE(sheet->primaryButton()->isEnabled());
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);

    // The handler comes last in the chain of completing the sign-up and logging in, so once it has
    // run both requests are in the log.
    ASSERT_TRUE(waitUntil([&] { return !handled.isEmpty(); }));
    const nlohmann::json created = lastBody("POST", "/api/users/complete-signup/su-42");
    // Had the spaces been kept, the path would differ and lastBody would give null. The check has
    // to stop the test here, since value() throws on JSON that is not an object.
    ASSERT_TRUE(created.is_object()) << "the pasted code is sent without its spaces";
    EXPECT_EQ(created.value("email", ""), "nia@example.org");
    EXPECT_EQ(created.value("password", ""), "hunter22");
    EXPECT_EQ(created.value("realName", ""), "Nia");
    // The login uses the address and password just entered in the sheet; the user does nothing
    // more after the one click.
    EXPECT_EQ(lastBody("POST", "/api/users/login"),
        (nlohmann::json { { "login", "nia@example.org" }, { "password", "hunter22" } }));
    EXPECT_EQ(handled, QStringList { QStringLiteral("U1") });
    EXPECT_TRUE(fake.services->signedIn());
    ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
}

TEST_F(QMXEmailedCodeSheetTest, forgot_password_sends_the_reset_request_sets_the_new_password_and_signs_in)
{
    QMXEmailedCodeSheet* sheet = openSheet(Purpose::resetPassword, QStringLiteral("ada@example.org"));
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->step() == Step::enterCode; }));
    EXPECT_EQ(lastBody("POST", "/api/users/recover-account"), (nlohmann::json { { "email", "ada@example.org" } }));
    EXPECT_FALSE(sheet->nameField()->isVisible()) << "a reset asks for no name";
    // The address is fixed once the code has been requested, and the login that follows the reset
    // uses that same address.
    EXPECT_TRUE(sheet->emailField()->isReadOnly());

    fillCodeStep(*sheet, QStringLiteral("r-7"), QStringLiteral("fresh-pass"), QStringLiteral("fresh-pass"));
    // Return in the last field does the work of the primary button, the path the sign-up test
    // covers with a click.
    QTest::keyClick(sheet->confirmPasswordField(), Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return !handled.isEmpty(); }));
    // The code travels in the path alone, so the body holds the password and nothing else.
    EXPECT_EQ(
        lastBody("POST", "/api/users/complete-password-reset/r-7"), (nlohmann::json { { "password", "fresh-pass" } }));
    EXPECT_EQ(lastBody("POST", "/api/users/login"),
        (nlohmann::json { { "login", "ada@example.org" }, { "password", "fresh-pass" } }));
    EXPECT_TRUE(fake.services->signedIn());
}

TEST_F(QMXEmailedCodeSheetTest, refusals_are_shown_in_the_sheet_which_stays_at_its_step)
{
    using Fault = testsupport::QMFakeSyncServer::InjectedFault;
    // One refusal per row. A row with codeRequestFault ends at the e-mail step; the others get a
    // code and fail at the second step.
    struct Case {
        const char* label;
        Purpose purpose;
        // Faults of the code request (empty: it succeeds).
        QByteArray codeRequestFault;
        QString code;
        QString password;
        QString confirmation;
        // The requests of the second step that reach the server.
        QByteArray secondStepPrefix;
        // Tells who refused: 0 means the sheet stopped the input itself, 1 means the request went
        // out and the server turned it down.
        int secondStepRequests;
        QString shownText; // the server's own words, or the sheet's; empty: any text
    };
    // The rows sit close to the limits: "hunter22" and "hunter23" differ in one character, and
    // "abcd" has 4 characters where 5 are asked for. In "r 1/../key" the slashes would split the
    // path into further segments.
    const QList<Case> cases {
        { "the server refuses to send a code", Purpose::createAccount, "/api/users/signup", {}, {}, {}, {}, 0,
            QStringLiteral("Injected server failure") },
        { "the passwords differ", Purpose::createAccount, {}, QStringLiteral("su-1"), QStringLiteral("hunter22"),
            QStringLiteral("hunter23"), "/api/users/complete-signup", 0,
            QStringLiteral("The two passwords are not the same.") },
        { "the password is too short", Purpose::resetPassword, {}, QStringLiteral("r-1"), QStringLiteral("abcd"),
            QStringLiteral("abcd"), "/api/users/complete-password-reset", 0,
            QStringLiteral("Choose a password of at least 5 characters.") },
        { "a code that cannot be a path segment", Purpose::resetPassword, {}, QStringLiteral("r 1/../key"),
            QStringLiteral("fresh-pass"), QStringLiteral("fresh-pass"), "/api/users/complete-password-reset", 0, {} },
        { "the server refuses the code", Purpose::resetPassword, {}, QStringLiteral("expired"),
            QStringLiteral("fresh-pass"), QStringLiteral("fresh-pass"), "/api/users/complete-password-reset", 1,
            QStringLiteral("Injected server failure") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.codeRequestFault.isEmpty())
            fake.server.injectFault(c.codeRequestFault, Fault::serverError);
        // The fault is tied to the full path with the row's code, here ".../expired". The prefix
        // is fixed because the one row that expects a request is a password reset.
        if (c.secondStepRequests > 0)
            fake.server.injectFault("/api/users/complete-password-reset/" + c.code.toUtf8(), Fault::serverError);
        const int before = requestsTo(c.secondStepPrefix.isEmpty() ? QByteArray("/none") : c.secondStepPrefix);
        QMXEmailedCodeSheet* sheet = openSheet(c.purpose, QStringLiteral("ada@example.org"));
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        if (!c.codeRequestFault.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return sheet->errorLabel()->isVisible(); }));
            EXPECT_EQ(sheet->step(), Step::enterEmail);
        } else {
            ASSERT_TRUE(waitUntil([&] { return sheet->step() == Step::enterCode; }));
            fillCodeStep(*sheet, c.code, c.password, c.confirmation);
            QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
            // A visible text alone is not enough: the button and the request count are checked
            // next, and both need the request to be over.
            ASSERT_TRUE(waitUntil([&] { return sheet->errorLabel()->isVisible() && !sheet->requestInProgress(); }));
            EXPECT_EQ(sheet->step(), Step::enterCode);
            EXPECT_EQ(requestsTo(c.secondStepPrefix) - before, c.secondStepRequests);
        }
        EXPECT_FALSE(sheet->errorLabel()->text().isEmpty());
        if (!c.shownText.isEmpty()) {
            EXPECT_EQ(sheet->errorLabel()->text(), c.shownText);
        }
        EXPECT_TRUE(sheet->isVisible()) << "the sheet stays for another try";
        EXPECT_TRUE(sheet->primaryButton()->isEnabled());
        EXPECT_FALSE(fake.services->signedIn());
        // Cancelling must close the sheet without calling the login handler, which the check after
        // the loop covers for all rows together.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
        closeLoginWindows();
    }
    EXPECT_TRUE(handled.isEmpty());
}

// The sign-in window in a real window on an X server: real clicks and keys
// (xdotool) reveal the form, type the e-mail and password and sign in
// against the fake sync server. The screenshot goes to
// docs/screenshots/main-window/sign-in.png.

#include "QMXKit/Account/tests/LoginWindowTestSupport.h"
#include "QMXKit/Controls/QMXButtons.h"

#include "platform/ui/testing/Screenshots.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using namespace loginwindowtest;
using namespace platform::uitest;

namespace {

bool xdotool(const QStringList& arguments) { return runTool(QStringLiteral("xdotool"), arguments).ok(); }

// A real click in the middle of the widget.
bool clickOn(QWidget* widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
               QString::number(centre.y()) })
        && xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

} // namespace

TEST(LoginWindow, typing_email_and_password_signs_in_against_the_server)
{
    QM_REQUIRE_XVFB();
    SignInServer fake;
    std::optional<QString> signedInUser;
    QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindowWithLoginHandler(
        [&](const std::optional<QMWebUser>& user) { signedInUser = user ? user->userID.value_or(QString()) : QString(); });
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

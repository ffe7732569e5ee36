// The quick-entry shortcut through the desktop portal, against a fake
// portal on the test's private session bus: the session and the binding it
// asks for, the activations it answers to (its own shortcut in its own
// session only), and the answers that leave it to the X11 grab (no portal,
// no global shortcuts in it, a refusal).

#include "AgentPortalShortcut.h"
#include "FakePortal.h"

#include "platform/testsupport/LetTimePass.h"

#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace agenttest;

std::optional<bool> bindAndWait(AgentPortalShortcut& portal, const AgentShortcut& shortcut)
{
    std::optional<bool> answer;
    portal.bind(shortcut, [&](bool bound) { answer = bound; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 10000); // no answer is the caller's finding
    return answer;
}

const AgentShortcut ctrlShiftQ { Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier };

} // namespace

TEST(AgentPortalShortcut, triggers_are_written_in_the_shortcuts_notation)
{
    const struct {
        AgentShortcut shortcut;
        const char* trigger;
    } cases[] = {
        { ctrlShiftQ, "CTRL+SHIFT+q" },
        { { Qt::Key_Space, Qt::AltModifier | Qt::MetaModifier }, "ALT+LOGO+space" },
        { { Qt::Key_F5, Qt::ControlModifier }, "CTRL+F5" },
        { { Qt::Key_7, {} }, "7" },
        { { Qt::Key_Period, Qt::ControlModifier | Qt::AltModifier }, "CTRL+ALT+period" },
        { { Qt::Key_unknown, Qt::ControlModifier }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentPortalShortcut::preferredTrigger(c.shortcut), QString::fromLatin1(c.trigger)) << c.trigger;
}

TEST(AgentPortalShortcut, binds_in_a_session_and_answers_only_its_own_activations)
{
    FakePortal fake(FakePortal::Mode::grants);
    ASSERT_TRUE(fake.isRunning());
    AgentPortalShortcut portal;
    int pressed = 0;
    portal.action = [&] { ++pressed; };

    ASSERT_EQ(bindAndWait(portal, ctrlShiftQ), std::optional<bool>(true));
    EXPECT_TRUE(portal.hasSession());
    EXPECT_FALSE(fake.session.isEmpty());
    EXPECT_EQ(fake.boundSession, fake.session) << "bound in the session it opened";
    ASSERT_EQ(fake.asked.size(), 1);
    EXPECT_EQ(fake.asked.first().id, QStringLiteral("quick-entry"));
    EXPECT_EQ(fake.asked.first().properties.value(QStringLiteral("preferred_trigger")).toString(),
        QStringLiteral("CTRL+SHIFT+q"));
    EXPECT_FALSE(fake.asked.first().properties.value(QStringLiteral("description")).toString().isEmpty());
    EXPECT_EQ(portal.boundTrigger(), QStringLiteral("Ctrl+Shift+Q"));

    fake.press(fake.session, QStringLiteral("quick-entry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed == 1; }, 10000));
    // Another shortcut, or ours in another session, is not ours.
    fake.press(fake.session, QStringLiteral("something-else"));
    fake.press(portalPath + QStringLiteral("/session/other/s9"), QStringLiteral("quick-entry"));
    fake.press(fake.session, QStringLiteral("quick-entry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed == 2; }, 10000));
    // A press counted wrongly shows only as one more, which nothing marks.
    testsupport::letTimePass(std::chrono::milliseconds(100));
    EXPECT_EQ(pressed, 2);

    // A new key is bound in the same session.
    const QString firstSession = fake.session;
    ASSERT_EQ(bindAndWait(portal, AgentShortcut { Qt::Key_J, Qt::MetaModifier }), std::optional<bool>(true));
    EXPECT_EQ(fake.session, firstSession);
    EXPECT_EQ(
        fake.asked.first().properties.value(QStringLiteral("preferred_trigger")).toString(), QStringLiteral("LOGO+j"));

    // Closed: presses reach nothing.
    portal.close();
    fake.press(firstSession, QStringLiteral("quick-entry"));
    testsupport::letTimePass(std::chrono::milliseconds(200));
    EXPECT_EQ(pressed, 2);
}

TEST(AgentPortalShortcut, without_global_shortcuts_the_binding_fails)
{
    const struct {
        const char* label;
        std::optional<FakePortal::Mode> portal;
    } cases[] = {
        { "no portal", std::nullopt },
        { "a portal without global shortcuts", FakePortal::Mode::lacksShortcuts },
        { "a portal that refuses", FakePortal::Mode::refuses },
    };
    for (const auto& c : cases) {
        std::unique_ptr<FakePortal> fake;
        if (c.portal)
            fake = std::make_unique<FakePortal>(*c.portal);
        AgentPortalShortcut portal;
        EXPECT_EQ(bindAndWait(portal, ctrlShiftQ), std::optional<bool>(false)) << c.label;
        EXPECT_FALSE(portal.hasSession()) << c.label;
    }
}

// A window's activation is told to readers only when it changes from what
// they last heard: repeats go untold (a menu opening and closing over the
// window), the window left for another and taken back again is told.
#include "platform/ui/accessibility/WindowActivation.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Whether readers would be told of `window`'s activation now.
bool activationToldNow(QWidget& window)
{
    QAccessible::State activation;
    activation.active = true;
    QAccessibleStateChangeEvent event(&window, activation);
    return !platform::windowactivation::isHeardAlready(&event);
}

bool activateAndWait(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

TEST(WindowActivation, only_a_change_of_the_windows_activation_is_told)
{
    QWidget journal;
    QWidget other;
    journal.resize(200, 100);
    other.resize(200, 100);
    journal.show();
    other.show();
    ASSERT_TRUE(activateAndWait(journal));

    const struct {
        const char* step;
        QWidget* activated; // null: the activation stays as it is
        QWidget* telling;
        bool told;
    } steps[] = {
        { "the first the window tells, as readers found it", nullptr, &journal, false },
        { "a menu opens over the window", nullptr, &journal, false },
        { "the menu closes", nullptr, &journal, false },
        { "another window comes over it", &other, &journal, true },
        { "told again, still left", nullptr, &journal, false },
        { "the window taken back", &journal, &journal, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.activated) {
            ASSERT_TRUE(activateAndWait(*step.activated));
        }
        EXPECT_EQ(activationToldNow(*step.telling), step.told);
    }

    // Any other change of state is no activation and is told.
    QAccessible::State focus;
    focus.focused = true;
    QAccessibleStateChangeEvent focused(&journal, focus);
    EXPECT_FALSE(platform::windowactivation::isHeardAlready(&focused));
}

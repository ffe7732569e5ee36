// The stand-alone progress window: its message, a busy bar while the wait
// has no measure, and the fraction once it has one, whether these were set
// before or after the window loaded.

#include "Quillmark/Migration/ProgressWindowController.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

TEST(ProgressWindowController, shows_its_message_and_a_busy_bar_or_the_fraction)
{
    for (const bool setBeforeLoading : { true, false }) {
        SCOPED_TRACE(setBeforeLoading ? "set before the window loads" : "set after");
        ProgressWindowController controller;
        if (setBeforeLoading)
            controller.setText(QStringLiteral("Copying photos…"));
        EXPECT_TRUE(controller.indeterminate()) << "busy until told otherwise";
        ASSERT_TRUE(controller.window());
        if (!setBeforeLoading)
            controller.setText(QStringLiteral("Copying photos…"));
        QProgressBar* bar = controller.progressIndicator();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 0) << "the busy bar";
        const QList<QLabel*> labels = controller.window()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.front()->text(), QStringLiteral("Copying photos…"));

        const struct {
            double fraction;
            int value;
        } steps[] = { { 0.25, 250 }, { 1.5, 1000 }, { -1, 0 }, { 0.5004, 500 } };
        controller.setIndeterminate(false);
        for (const auto& step : steps) {
            controller.setFractionCompleted(step.fraction);
            EXPECT_EQ(bar->maximum(), 1000) << step.fraction;
            EXPECT_EQ(bar->value(), step.value) << step.fraction;
        }
        controller.setIndeterminate(true);
        EXPECT_EQ(bar->maximum(), 0) << "busy again";
    }
}

} // namespace

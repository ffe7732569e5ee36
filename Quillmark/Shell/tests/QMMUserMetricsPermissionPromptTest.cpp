// The usage-statistics prompt: asked once, its check box becoming the consent however it closes.
#include "Quillmark/Launch/QMMUserMetricsPermissionPromptController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window comes once; its check box becomes the consent however it is
// closed, and the helper is restarted each time.
TEST(QMMUserMetricsPermissionPrompt, asks_once_and_its_check_box_becomes_the_consent_however_it_closes)
{
    // Done and Escape are both tried with the box ticked; the unticked case shows that closing can
    // also withdraw consent.
    const struct {
        const char* label;
        bool checked;
        bool withEscape;
    } cases[] = {
        { "ticked, Done", true, false },
        { "unticked, Done", false, false },
        { "ticked, Escape", true, true },
    };
    QMXPrefs& prefs = QMXPrefs::s();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        prefs.setHavePromptedForUsageTracking(false);
        // The consent starts as the opposite of the expected result, so the final check cannot
        // pass unless closing really wrote it.
        prefs.setReportUsageMetrics(!c.checked);
        int restarts = 0;
        QPointer<QMMUserMetricsPermissionPromptController> prompt
            = QMMUserMetricsPermissionPromptController::showPermissionsPromptIfNeeded(prefs, [&] { ++restarts; });
        ASSERT_TRUE(prompt);
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_TRUE(prefs.havePromptedForUsageTracking()) << "marked as asked once it is up";
        EXPECT_EQ(QMMUserMetricsPermissionPromptController::showPermissionsPromptIfNeeded(prefs, [] {}), nullptr)
            << "asked a second time";
        // Clicks only when the box differs from the case, so the test does not depend on the box's
        // initial state.
        if (prompt->usageAllowedCheckbox()->isChecked() != c.checked)
            QTest::mouseClick(prompt->usageAllowedCheckbox(), Qt::LeftButton);
        ASSERT_EQ(prompt->usageAllowedCheckbox()->isChecked(), c.checked);
        // Ticking alone must not store anything; the preference still holds its starting value
        // here.
        EXPECT_EQ(prefs.reportUsageMetrics(), !c.checked) << "the consent changed before the window closed";
        if (c.withEscape)
            QTest::keyClick(prompt, Qt::Key_Escape);
        else
            prompt->dismissPrompt();
        EXPECT_EQ(prefs.reportUsageMetrics(), c.checked);
        EXPECT_EQ(restarts, 1);
        // deleteLater only posts an event. Delivering the deferred deletions here lets the
        // QPointer show whether the window was really destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(prompt.isNull()) << "the window outlived its closing";
    }
    // The preferences are shared by the process, so the asked mark is cleared again for later
    // tests.
    prefs.setHavePromptedForUsageTracking(false);
}

} // namespace

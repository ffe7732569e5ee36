// The attachment limit alerts: lengths in seconds or minutes, and the video and PDF limits they
// name.
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"

#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/tests/SharedTestPrefs.h"

#include "platform/ui/Sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

namespace {

// The video limit is a preference shared by the whole process. The fixture keeps the value it
// finds and the destructor writes it back, also after a failed assertion has ended a test early.
class QMXAttachmentLimitAlertsTest : public ::testing::Test {
protected:
    QMXAttachmentLimitAlertsTest()
    {
        // Installed before the first use of QMPrefs::shared(), which the next line reads.
        prefs_test::installCorePrefsUnlessInstalled();
        saved = QMPrefs::shared().videoMaxLengthSeconds();
    }
    ~QMXAttachmentLimitAlertsTest() override { QMPrefs::shared().setVideoMaxLengthSeconds(saved); }
    qint64 saved = -1;
};

} // namespace

TEST_F(QMXAttachmentLimitAlertsTest, lengths_read_in_seconds_up_to_thirty_then_in_rounded_minutes)
{
    // 30 is the last value told in seconds. Above it the minutes are rounded with halves going up:
    // 31 / 60 is about 0.52 and gives 1, 90 / 60 = 1.5 gives 2, and 150 / 60 = 2.5 gives 3. One
    // second and one minute take the singular, and -1 means no limit.
    const struct {
        qint64 seconds;
        const char* title;
    } cases[] = {
        { -1, "No Limit" },
        { 1, "1 Second" },
        { 30, "30 Seconds" },
        { 31, "1 Minute" },
        { 90, "2 Minutes" },
        { 150, "3 Minutes" },
        { 600, "10 Minutes" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(QMXAttachmentLimitAlerts::titleForMaxLength(row.seconds), QString::fromUtf8(row.title))
            << row.seconds;
}

TEST_F(QMXAttachmentLimitAlertsTest, the_video_message_names_the_current_limit)
{
    // The limit's title goes into the sentence as it is, hence "length of No Limit" for -1.
    QMPrefs::shared().setVideoMaxLengthSeconds(-1);
    EXPECT_EQ(QMXAttachmentLimitAlerts::maxVideoLengthMessage(),
        QStringLiteral("Some videos could not be added because they exceed the maximum allowed length of No Limit"));
    // 300 / 60 = 5 minutes. The second call shows that the preference is read again for each
    // message.
    QMPrefs::shared().setVideoMaxLengthSeconds(300);
    EXPECT_TRUE(QMXAttachmentLimitAlerts::maxVideoLengthMessage().endsWith(QStringLiteral("of 5 Minutes")));
}

TEST_F(QMXAttachmentLimitAlertsTest, the_pdf_message_names_the_limit_the_size_test_enforces)
{
    EXPECT_TRUE(QMXAttachmentLimitAlerts::maxPDFSizeMessage().endsWith(QStringLiteral("size of 250 MB")));
}

TEST_F(QMXAttachmentLimitAlertsTest, a_visible_window_gets_a_sheet_listing_the_names_with_only_cancel)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    // QPointer does not own the alert and turns null once it is deleted.
    const QPointer<platform::Alert> alert
        = QMXAttachmentLimitAlerts::maxPDFSizeAlert(&window, { QStringLiteral("A.pdf"), QStringLiteral("B.pdf") });
    ASSERT_TRUE(alert);
    EXPECT_EQ(platform::SheetPresenter::attachedSheet(&window), alert.data());
    // Each name gets a dash and a line break, the last one included.
    EXPECT_EQ(alert->informativeText(), QStringLiteral("- A.pdf\n- B.pdf\n"));
    // first() needs a button in the list, so a wrong count has to stop the test here.
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("Cancel"));
    alert->buttons().first()->click();
    // Events run before the check that the window has lost its sheet.
    QApplication::processEvents();
    EXPECT_EQ(platform::SheetPresenter::attachedSheet(&window), nullptr);
}

TEST_F(QMXAttachmentLimitAlertsTest, no_window_shows_nothing_and_no_names_set_no_informative_text)
{
    // Without a window the result is null even though there is a name to report.
    EXPECT_FALSE(QMXAttachmentLimitAlerts::maxVideoLengthAlert(nullptr, { QStringLiteral("clip.mov") }));
    QWidget window;
    window.show();
    // An empty list still brings the alert; only the informative text is left out.
    const QPointer<platform::Alert> alert = QMXAttachmentLimitAlerts::maxVideoLengthAlert(&window, {});
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->informativeText().isEmpty());
}

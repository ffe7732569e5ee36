// The video recorder window on an X server: without a camera it says so;
// with a synthetic camera and microphone a real click (xdotool) on the
// record button records, Done ends it, and the store keeps the movie as a
// video of the entry with its length. Screenshots in docs/screenshots/media/.

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"
#include "QMXKit/MediaViews/QMXRecordButton.h"
#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"
#include "QMXKit/MediaViews/tests/SyntheticVideoRecorder.h"

#include "core/foundation/Preferences/tests/SharedTestPrefs.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/Alert.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

bool clickOnVideoRecorderControl(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

// Passes the entry through unchanged, declines to insert the recording and has an empty insert
// method, so a video found in the store at the end can't have been put there by this delegate.
class VideoRecorderWithoutDelegate : public QMXVideoRecorderViewControllerDelegate {
public:
    void videoRecorderWillClose() override { }
    QMEntry* entryForRecordedVideo(QMEntry* entry) override { return entry; }
    bool shouldInsertRecordedVideo(const QUrl&, QMEntry*) override { return false; }
    void insertRecordedVideo(const QUrl&, QMEntry*) override { }
};

} // namespace

TEST(VideoRecorderWindow, a_recording_made_with_the_mouse_is_kept_as_a_video_of_the_entry)
{
    QM_REQUIRE_XVFB();
    kittest::skipKitDataModelBackgroundWork();
    // The recording limits and the speech settings are read from them.
    prefs_test::installCorePrefsUnlessInstalled();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    QMManagedObjectContext& context = QMDataModel::sharedDataModel()->mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    // The entry must be saved before recording: the check at the end looks it up from another
    // context, by the identifier kept in the next lines.
    ASSERT_TRUE(context.save().ok());
    const QString uuid = entry->uuid();
    VideoRecorderWithoutDelegate delegate;

    // No camera: the record button stays off and an alert says why.
    SyntheticVideoRecorder::install({}, { { QStringLiteral("mic"), QStringLiteral("Built-in Microphone") } });
    {
        // This window never records, so nothing is kept that would make it go away. It is deleted
        // by hand at the end of the block, before other devices are installed for the second
        // window.
        QMXVideoRecorderViewController* window = QMXVideoRecorderViewController::makeWindow(&delegate, entry);
        window->move(100, 100);
        ASSERT_TRUE(showAndActivate(window));
        window->startSession();
        ASSERT_TRUE(waitUntil([&] { return window->visibleAlert() != nullptr; }));
        EXPECT_FALSE(window->recordButton()->isEnabled());
        const Screenshot shot
            = settledScreenshotOfWindow(window, QStringLiteral("media"), QStringLiteral("video-recorder-no-devices"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        delete window;
    }

    // Replaces the devices of the first part, now with two cameras and a microphone. It has to
    // come before the second window is made and its session started.
    SyntheticVideoRecorder::install({ { QStringLiteral("cam-1"), QStringLiteral("Built-in Camera") },
                                        { QStringLiteral("cam-2"), QStringLiteral("USB Camera") } },
        { { QStringLiteral("mic"), QStringLiteral("Built-in Microphone") } });
    QMXVideoRecorderViewController* window = QMXVideoRecorderViewController::makeWindow(&delegate, entry);
    // Turns null when the window is destroyed. The wait for the window to go can test this, where
    // the plain pointer would be left dangling.
    QPointer<QMXVideoRecorderViewController> alive(window);
    // Connected before the session starts, so that no signal sent by the recording can be missed.
    QSignalSpy inserted(window, &QMXVideoRecorderViewController::videoInserted);
    window->move(100, 100);
    ASSERT_TRUE(showAndActivate(window));
    window->startSession();
    // The session's start may take effect later, so the click waits until the button is enabled; a
    // disabled button would ignore it.
    ASSERT_TRUE(waitUntil([&] { return window->recordButton()->isEnabled(); }));
    ASSERT_TRUE(clickOnVideoRecorderControl(window->recordButton()));
    // The click arrives through the X server and is handled in the event loop. The synthetic time
    // may be moved on only once the recording has really begun.
    ASSERT_TRUE(waitUntil([&] { return window->recordButton()->buttonState() == QMXRecordButton::State::Recording; }));
    // Moves the synthetic recorder on by two seconds. This is the length expected of the stored
    // video below, so the two numbers must change together.
    SyntheticVideoRecorder::made->advance(2.0);
    const Screenshot recording
        = settledScreenshotOfWindow(window, QStringLiteral("media"), QStringLiteral("video-recorder"));
    EXPECT_TRUE(recording.ok()) << recording.problem.toStdString();

    ASSERT_TRUE(clickOnVideoRecorderControl(window->doneButton()));
    // Waits up to 60000 ms, a full minute, for the recording to be finished and inserted. Exactly
    // one signal is expected.
    ASSERT_TRUE(waitUntil([&] { return inserted.count() == 1; }, 60000));
    EXPECT_TRUE(inserted.first().first().toBool());
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the window goes once the video is kept";

    // What the store keeps, read afresh.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // The results leave the block below as plain values. The entry and its attachments belong to
    // the private-queue context and may be used only inside performAndWait.
    int videos = 0;
    bool hasData = false;
    double duration = 0;
    // Blocks until the block has run, which is why it can capture the locals by reference and they
    // can be read right after.
    fresh->performAndWait([&] {
        // If the entry isn't found, the count stays 0 and the check for one video fails, so a
        // missing entry needs no check of its own.
        if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, *fresh)) {
            for (QMAttachment* attachment : stored->attachments()) {
                if (attachment->momentType() == QLatin1String("video")) {
                    ++videos;
                    hasData = attachment->hasDataValue();
                    // A video stored without a length counts as 0 here, which the tolerance below
                    // rejects.
                    duration = attachment->duration().value_or(0);
                }
            }
        }
    });
    EXPECT_EQ(videos, 1);
    EXPECT_TRUE(hasData);
    // Accepts 1.85 to 2.15 seconds, as the stored length need not match the synthetic time
    // exactly.
    EXPECT_NEAR(duration, 2.0, 0.15);
    // The factory is global to the process; emptying it keeps the synthetic recorder out of later
    // tests.
    platform::VideoRecorder::setFactory({});
    kittest::releaseKitDataModel();
}

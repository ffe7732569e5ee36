// The video recorder over a synthetic camera and microphone: a recording
// made a video of the entry, the devices chosen, stored and hot-plugged,
// their names in the menu, the unavailable state, the maximum length, and
// closing while recording.

#include "QMXKit/MediaViews/QMXRecordButton.h"
#include "QMXKit/MediaViews/QMXVideoInputPickerMenuBuilder.h"
#include "QMXKit/MediaViews/QMXVideoPreviewView.h"
#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"
#include "QMXKit/MediaViews/tests/SyntheticVideoRecorder.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/text/Mnemonics.h"

#include <algorithm>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Each device has an ID, which the preferences store, and a name, which the menu shows. open()
// lists the built-in ones first by default, and the tests expect those two when no stored device
// applies.
const platform::CaptureDevice builtInCamera { QStringLiteral("cam-1"), QStringLiteral("Built-in Camera") };
const platform::CaptureDevice usbCamera { QStringLiteral("cam-2"), QStringLiteral("USB Camera") };
const platform::CaptureDevice builtInMicrophone { QStringLiteral("mic-1"), QStringLiteral("Built-in Microphone") };
const platform::CaptureDevice headset { QStringLiteral("mic-2"), QStringLiteral("Headset") };

// Records what the recorder tells its delegate. With insertsItself set, the recorder hands over
// the movie file and adds nothing to the entry; otherwise the recorder makes the video itself.
class VideoRecorderDelegateRecord : public QMXVideoRecorderViewControllerDelegate {
public:
    int willClose = 0;
    bool insertsItself = false;
    QList<QUrl> inserted;
    void videoRecorderWillClose() override { ++willClose; }
    // Hands back the entry the window was opened with, so a kept recording ends up where
    // videosOfEntry() looks.
    QMEntry* entryForRecordedVideo(QMEntry* entry) override { return entry; }
    bool shouldInsertRecordedVideo(const QUrl&, QMEntry*) override { return insertsItself; }
    void insertRecordedVideo(const QUrl& movie, QMEntry*) override { inserted.append(movie); }
};

class QMXVideoRecorderViewControllerTest : public MediaViewTest {
protected:
    // The preferences are shared by the whole process, so each test starts from known ones: no
    // stored device, the preview mirrored, and a limit of -1, which the time label shows as no
    // limit.
    QMXVideoRecorderViewControllerTest()
    {
        QMXPrefs& prefs = QMXPrefs::sharedPrefs();
        prefs.setVideoRecorderVideoDeviceID(QString());
        prefs.setVideoRecorderAudioDeviceID(QString());
        prefs.setVideoRecorderMirroringDisabled(false);
        // Has to be read before the next line overwrites it, since the destructor puts this value
        // back.
        savedLimit = QMXPrefs::sharedPrefs().videoMaxLengthSeconds();
        QMXPrefs::sharedPrefs().setVideoMaxLengthSeconds(-1);
    }
    ~QMXVideoRecorderViewControllerTest() override
    {
        // The window goes first, while the delegate, the recorder factory and the preferences it
        // works with are still there. If it has already closed, the pointer is null and the delete
        // does nothing.
        delete window.data();
        platform::VideoRecorder::setFactory({});
        QMXPrefs::sharedPrefs().setVideoMaxLengthSeconds(savedLimit);
    }
    // The synthetic recorder must be installed before the window is made, or the window would not
    // find these devices. The returned reference is good only until the window closes; after that,
    // ask the window member. A test that opens again must first have the old window gone, since
    // the member is overwritten.
    QMXVideoRecorderViewController& open(QList<platform::CaptureDevice> cameras = { builtInCamera, usbCamera },
        QList<platform::CaptureDevice> microphones = { builtInMicrophone, headset })
    {
        SyntheticVideoRecorder::install(std::move(cameras), std::move(microphones));
        window = QMXVideoRecorderViewController::makeWindow(&delegate, entry);
        window->show();
        window->startSession();
        settle();
        return *window;
    }
    // What the fake recorder and the controller queued, on the event loop or
    // the main queue and up to a few hops deep, has run: a turn of each queued
    // after it has come, three times over.
    static void settle()
    {
        for (int hop = 0; hop < 3; ++hop) {
            // Shared with both lambdas, because they may still be queued when a failed wait leaves
            // this function.
            const auto turned = std::make_shared<int>(0);
            QTimer::singleShot(0, [turned] { ++*turned; });
            platform::DispatchQueue::main().async([turned] { ++*turned; });
            // Both the timer and the main queue must have had their turn before the next hop. A
            // failure here returns from settle() alone and not from the test that called it.
            ASSERT_TRUE(waitFor([&] { return *turned == 2; }));
        }
    }
    static bool waitFor(const std::function<bool()>& condition)
    {
        // Also runs deferred deletions, so a closed window is seen gone.
        return QTest::qWaitFor(condition, 60000);
    }
    // Refers to the recorder made last, so it may be used only after open().
    SyntheticVideoRecorder& source() { return *SyntheticVideoRecorder::made; }
    QList<QMVideo*> videosOfEntry() const
    {
        QList<QMVideo*> videos;
        // An entry can hold other kinds of attachment, for which the cast gives null and which are
        // skipped.
        for (QMAttachment* attachment : entry->attachmentsArray())
            if (auto* video = dynamic_cast<QMVideo*>(attachment))
                videos.append(video);
        return videos;
    }
    // The button is a zero-based position in the alert's own list. The assertions return from this
    // helper only, so after a failure the calling test goes on without a click.
    static void answer(platform::Alert* alert, int button)
    {
        ASSERT_NE(alert, nullptr);
        ASSERT_LT(button, alert->buttons().size());
        alert->buttons()[button]->click();
    }

    VideoRecorderDelegateRecord delegate;
    // Turns null by itself when the window is destroyed, which is how the tests see that it has
    // closed.
    QPointer<QMXVideoRecorderViewController> window;
    qint64 savedLimit = -1;
};

} // namespace

TEST_F(QMXVideoRecorderViewControllerTest, a_recording_paused_resumed_and_done_becomes_a_video_of_the_entry)
{
    QMXVideoRecorderViewController& recorder = open();
    EXPECT_TRUE(recorder.recordButton()->isEnabled());
    EXPECT_TRUE(recorder.deviceButton()->isEnabled());
    EXPECT_FALSE(recorder.previewView()->frame().isNull()) << "the preview shows the camera";
    EXPECT_EQ(recorder.timestampLabel()->text(), QStringLiteral("00:00 / --:--"));

    QTest::mouseClick(recorder.recordButton(), Qt::LeftButton);
    // The click only asks for a recording. The synthetic recorder answers through the queues, so
    // Starting can be seen here and Recording only after settle().
    EXPECT_EQ(recorder.recordButton()->buttonState(), QMXRecordButton::State::Starting);
    settle();
    EXPECT_EQ(recorder.recordButton()->buttonState(), QMXRecordButton::State::Recording);
    ASSERT_TRUE(recorder.movieFileURL());
    EXPECT_TRUE(recorder.movieFileURL()->fileName().endsWith(QLatin1String(".mp4")));
    source().advance(1.2);
    QTest::mouseClick(recorder.recordButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.recordButton()->buttonState(), QMXRecordButton::State::Paused);
    source().advance(5); // paused: no time passes
    QTest::mouseClick(recorder.recordButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.recordButton()->buttonState(), QMXRecordButton::State::Recording);
    source().advance(1.3);
    // 1.2 and 1.3 seconds make 2.5, shown as 2 because the label drops the fraction. Had the 5
    // paused seconds counted, it would read 00:07.
    EXPECT_EQ(recorder.timestampLabel()->text(), QStringLiteral("00:02 / --:--"));
    EXPECT_EQ(source().records, 1) << "resuming goes on in the same file";

    // The spy and the usage listener are set up before Done is clicked, so neither the signal nor
    // the event can be missed.
    QSignalSpy inserted(&recorder, &QMXVideoRecorderViewController::videoInserted);
    const QMUsageEventListener usage;
    QTest::mouseClick(recorder.doneButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return inserted.count() > 0; }));
    // The first argument of the first signal: true when the recording became a video.
    EXPECT_TRUE(inserted.first().first().toBool());
    const QList<QMVideo*> videos = videosOfEntry();
    ASSERT_EQ(videos.size(), 1);
    // The added video is counted once, as the recorder's.
    const QList<QMUsageEventListener::Properties> added = usage.named(QStringLiteral("mac_attachment_add"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().value(QStringLiteral("attachment_type")), QStringLiteral("video"));
    EXPECT_EQ(added.first().value(QStringLiteral("attachment_source")), QStringLiteral("video_recorder"));
    ASSERT_TRUE(videos[0]->duration());
    // The file is made of whole frames, so its length need not be exact: anything from 2.35 to
    // 2.65 seconds passes.
    EXPECT_NEAR(*videos[0]->duration(), 2.5, 0.15);
    EXPECT_EQ(videos[0]->mediaSource(), QMLoggedMediaSource::videoRecorder());
    EXPECT_TRUE(videos[0]->hasDataValue());
    // The window closes some time after the signal. From here on the local reference must not be
    // used, only the fixture's members.
    ASSERT_TRUE(waitFor([&] { return window.isNull(); })) << "the window closes";
    EXPECT_EQ(delegate.willClose, 1);
}

TEST_F(QMXVideoRecorderViewControllerTest, a_delegate_that_inserts_itself_gets_the_movie)
{
    delegate.insertsItself = true;
    QMXVideoRecorderViewController& recorder = open();
    recorder.recordButtonClicked();
    settle();
    source().advance(1);
    recorder.doneClicked();
    ASSERT_TRUE(waitFor([&] { return !delegate.inserted.isEmpty(); }));
    EXPECT_EQ(delegate.inserted.first().fileName(), QStringLiteral("recording.mp4"));
    // The delegate took the movie, so the recorder must not add a second copy to the entry.
    EXPECT_TRUE(videosOfEntry().isEmpty());
}

// The limit the import keeps can differ from the one the recorder read
// when it opened (changed meanwhile, or another preferences object): the
// refused recording is then said so over the window behind, not dropped.
TEST_F(QMXVideoRecorderViewControllerTest, a_recording_the_entry_refuses_is_said_so_over_the_window_behind)
{
    // One row per outcome: the limit in force at import, the seconds recorded, whether the video
    // is kept, and a part of the message expected when it is not.
    struct Case {
        const char* name;
        qint64 importLimit;
        double seconds;
        bool kept;
        QString message;
    };
    const QList<Case> cases = {
        { "within the limit", 5, 2.5, true, QString() },
        { "over the limit", 1, 2.5, false, QStringLiteral("maximum allowed length") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown before the recorder opens, so that there is a window behind it to carry the alert.
        // It is made anew for each case, and an alert left on it goes with it.
        QWidget behind;
        behind.resize(400, 300);
        behind.show();
        QMXVideoRecorderViewController& recorder = open();
        QMPrefs& core = QMPrefs::shared();
        const qint64 saved = core.videoMaxLengthSeconds();
        // Changed only after open(), when the recorder has already taken its own limit of -1. With
        // 1 here, all 2.5 seconds are therefore recorded and the refusal comes from the import.
        core.setVideoMaxLengthSeconds(c.importLimit);
        recorder.recordButtonClicked();
        settle();
        source().advance(c.seconds);
        QSignalSpy inserted(&recorder, &QMXVideoRecorderViewController::videoInserted);
        recorder.doneClicked();
        ASSERT_TRUE(waitFor([&] { return inserted.count() > 0; }));
        EXPECT_EQ(inserted.first().first().toBool(), c.kept);
        // Searches again on each call, because the alert may appear later than the signal. Only
        // children of the window behind are looked at, so an alert on the recorder itself would
        // not count.
        const auto shownAlert = [&]() -> platform::Alert* {
            for (platform::Alert* alert : behind.findChildren<platform::Alert*>())
                if (alert->isVisible())
                    return alert;
            return nullptr;
        };
        if (c.kept) {
            EXPECT_EQ(videosOfEntry().size(), 1);
            EXPECT_EQ(shownAlert(), nullptr);
        } else {
            EXPECT_TRUE(videosOfEntry().isEmpty());
            ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; })) << "the refusal is not silent";
            EXPECT_TRUE(shownAlert()->messageText().contains(c.message)) << shownAlert()->messageText().toStdString();
            EXPECT_TRUE(shownAlert()->informativeText().contains(QStringLiteral("recording.mp4")));
        }
        ASSERT_TRUE(waitFor([&] { return window.isNull(); })) << "the recorder closes either way";
        core.setVideoMaxLengthSeconds(saved);
        // Both cases use the same entry, so the kept video is taken off it and the next case
        // counts from zero again.
        for (QMVideo* video : videosOfEntry())
            video->setEntry(nullptr);
    }
}

TEST_F(QMXVideoRecorderViewControllerTest, done_before_recording_just_closes)
{
    QMXVideoRecorderViewController& recorder = open();
    recorder.doneClicked();
    ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(videosOfEntry().isEmpty());
    // Closing with nothing recorded still tells the delegate, and does so once.
    EXPECT_EQ(delegate.willClose, 1);
}

TEST_F(QMXVideoRecorderViewControllerTest, without_a_camera_or_a_microphone_record_stays_off_and_one_alert_says_why)
{
    struct Case {
        const char* name;
        QList<platform::CaptureDevice> cameras;
        QList<platform::CaptureDevice> microphones;
    };
    const Case cases[] = {
        { "no camera", {}, { builtInMicrophone } },
        { "no microphone", { builtInCamera }, {} },
        { "nothing at all", {}, {} },
    };
    for (const Case& c : cases) {
        QMXVideoRecorderViewController& recorder = open(c.cameras, c.microphones);
        EXPECT_FALSE(recorder.recordButton()->isEnabled()) << c.name;
        // A burst of device news gives one alert.
        for (const platform::CaptureDevice& device : c.cameras + c.microphones)
            source().unplug(device);
        ASSERT_TRUE(waitFor([&] { return !recorder.findChildren<platform::Alert*>().isEmpty(); })) << c.name;
        // The first alert has been seen; these extra turns give a second one time to appear before
        // they are counted.
        settle();
        const QList<platform::Alert*> alerts = recorder.findChildren<platform::Alert*>();
        ASSERT_EQ(alerts.size(), 1) << c.name;
        EXPECT_EQ(alerts[0]->messageText(), QStringLiteral("No video or audio devices found")) << c.name;
        // Called directly, because the disabled button would swallow a click. The handler itself
        // has to refuse, so no file is begun.
        recorder.recordButtonClicked();
        EXPECT_FALSE(recorder.movieFileURL()) << c.name;
        answer(alerts[0], 0);
        // Takes the alert, its child, along, and clears the way for the next open().
        delete window.data();
    }
}

TEST_F(QMXVideoRecorderViewControllerTest, stored_devices_win_and_unplugging_switches_to_the_default)
{
    QMXPrefs::sharedPrefs().setVideoRecorderVideoDeviceID(usbCamera.uniqueID);
    // An ID that is in neither list, as if the microphone had been unplugged since it was stored.
    QMXPrefs::sharedPrefs().setVideoRecorderAudioDeviceID(QStringLiteral("gone-mic"));
    QMXVideoRecorderViewController& recorder = open();
    EXPECT_EQ(source().camera(), usbCamera);
    EXPECT_EQ(source().microphone(), builtInMicrophone) << "a stored device no longer there gives the default";

    source().unplug(usbCamera);
    EXPECT_EQ(source().camera(), builtInCamera);
    // The fallback is stored too: cam-2 gives way to cam-1, so plugging the USB camera in again
    // does not by itself make it the stored choice.
    EXPECT_EQ(QMXPrefs::sharedPrefs().videoRecorderVideoDeviceID(), builtInCamera.uniqueID);
    EXPECT_TRUE(recorder.recordButton()->isEnabled());

    // During a recording device news changes nothing.
    recorder.recordButtonClicked();
    settle();
    source().unplug(headset);
    source().plugIn(usbCamera, true);
    // The headset was not in use and the USB camera is no longer the stored one, so the recording
    // keeps its camera and no alert interrupts it.
    EXPECT_EQ(source().camera(), builtInCamera);
    EXPECT_EQ(recorder.findChildren<platform::Alert*>().size(), 0);
}

TEST_F(QMXVideoRecorderViewControllerTest, reaching_the_maximum_pauses_once_and_leaves_only_done)
{
    // Set before open(), because the recorder takes its limit while opening, as the label below
    // shows.
    QMXPrefs::sharedPrefs().setVideoMaxLengthSeconds(3);
    QMXVideoRecorderViewController& recorder = open();
    EXPECT_EQ(recorder.timestampLabel()->text(), QStringLiteral("00:00 / 00:03"));
    recorder.recordButtonClicked();
    settle();
    source().advance(2.9);
    EXPECT_TRUE(recorder.recordButton()->isEnabled());
    // 2.9 seconds stay under the limit of 3 and leave the button on; another 0.2 makes 3.1 and
    // passes it.
    source().advance(0.2);
    EXPECT_TRUE(source().isPaused());
    EXPECT_FALSE(recorder.recordButton()->isEnabled());
    // Resumed on the source itself, since the button is now off. Time then runs further past the
    // limit, which must not bring a second alert.
    source().resume();
    source().advance(0.5);
    EXPECT_EQ(recorder.findChildren<platform::Alert*>().size(), 1) << "the alert comes once";
    EXPECT_EQ(recorder.visibleAlert()->messageText(), QStringLiteral("Maximum duration reached"));
}

TEST_F(QMXVideoRecorderViewControllerTest, closing_while_recording_asks_keep_discard_or_cancel)
{
    // The values are the positions of the alert's buttons and are passed to answer() as they are.
    enum Answer { keep = 0, discard = 1, cancel = 2 };
    for (const Answer choice : { cancel, discard, keep }) {
        // A new entry for each answer, so the number of videos at the end belongs to that answer
        // alone.
        entry = QMEntry::insertInManagedObjectContext(&context());
        QMXVideoRecorderViewController& recorder = open();
        recorder.recordButtonClicked();
        settle();
        source().advance(1);
        QSignalSpy inserted(&recorder, &QMXVideoRecorderViewController::videoInserted);
        // The window refuses to close for now, pauses the recording and puts the question; the
        // answer decides what follows.
        EXPECT_FALSE(recorder.close()) << "asked first";
        EXPECT_TRUE(source().isPaused());
        platform::Alert* alert = recorder.visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Would you like to keep your current video recording?"));
        answer(alert, choice);
        if (choice == cancel) {
            // Gives a close set off by mistake the time to happen before the window is checked.
            settle();
            EXPECT_FALSE(window.isNull());
            EXPECT_TRUE(source().isPaused()) << "cancel leaves it paused";
            // After Cancel the window is still open, so the test removes it before the next round
            // opens another.
            delete window.data();
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return window.isNull(); })) << choice;
        // Lets work still queued after the window has gone run out, so that a discarded recording
        // added late would be counted.
        settle();
        EXPECT_EQ(videosOfEntry().size(), choice == keep ? 1 : 0) << choice;
    }
}

TEST_F(QMXVideoRecorderViewControllerTest, the_menu_lists_the_devices_checks_the_active_ones_and_switches)
{
    // Opened without microphones, so the menu also has to show what it puts in an empty section.
    QMXVideoRecorderViewController& recorder = open({ builtInCamera, usbCamera }, {});
    std::unique_ptr<QMenu> menu = recorder.inputPickerMenuBuilder().makeMenu();
    ASSERT_TRUE(menu);
    // Flattens the menu into one list: a dash for a separator, [on] for checked and [off] for
    // disabled. A single comparison then covers order, text and state; the active camera, for
    // instance, becomes "Built-in Camera [on]".
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-")
                                         : action->text() + (action->isChecked() ? QStringLiteral(" [on]") : QString())
                    + (action->isEnabled() ? QString() : QStringLiteral(" [off]")));
    EXPECT_EQ(titles,
        (QStringList { QStringLiteral("Camera [off]"), QStringLiteral("Built-in Camera [on]"),
            QStringLiteral("USB Camera"), QStringLiteral("-"), QStringLiteral("Microphone [off]"),
            QStringLiteral("No devices [off]"), QStringLiteral("-"), QStringLiteral("Options [off]"),
            QStringLiteral("Mirror preview video [on]") }));

    // Index 0 is the Camera heading, so 1 is the built-in camera and 2 the USB one.
    menu->actions()[1]->trigger(); // the active camera: nothing
    // The fixture cleared the stored ID, so one found here would mean that picking the active
    // camera had written it.
    EXPECT_TRUE(QMXPrefs::sharedPrefs().videoRecorderVideoDeviceID().isEmpty());
    menu->actions()[2]->trigger();
    EXPECT_EQ(source().camera(), usbCamera);
    EXPECT_EQ(QMXPrefs::sharedPrefs().videoRecorderVideoDeviceID(), usbCamera.uniqueID);

    EXPECT_TRUE(recorder.previewView()->isMirrored());
    // The option starts checked, and the preference holds the opposite sense: switching mirroring
    // off sets the disabled flag to true.
    menu->actions().last()->trigger();
    EXPECT_TRUE(QMXPrefs::sharedPrefs().videoRecorderMirroringDisabled());
    EXPECT_FALSE(recorder.previewView()->isMirrored());
}

// A camera named "R&D Cam" showed as "RD Cam" in the menu, with Alt+D on it.
TEST_F(QMXVideoRecorderViewControllerTest, device_names_with_an_ampersand_show_as_written_in_the_menu)
{
    // Qt reads a single & in a menu text as the mark of a shortcut letter and && as a plain &. So
    // "R&D Cam" has to become "R&&D Cam", and the microphone named "&&" needs four of them.
    const QList<platform::CaptureDevice> cameras { { QStringLiteral("cam-rd"), QStringLiteral("R&D Cam") },
        { QStringLiteral("cam-fb"), QStringLiteral("Front & Back") } };
    const QList<platform::CaptureDevice> microphones { { QStringLiteral("mic-amp"), QStringLiteral("&&") } };
    QMXVideoRecorderViewController& recorder = open(cameras, microphones);
    std::unique_ptr<QMenu> menu = recorder.inputPickerMenuBuilder().makeMenu();
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    for (const platform::CaptureDevice& device : cameras + microphones) {
        // Looked up by the device ID in the item's data, because the text is the very thing being
        // checked.
        const auto item = std::find_if(
            items.begin(), items.end(), [&device](const QAction* each) { return each->data() == device.uniqueID; });
        ASSERT_NE(item, items.end()) << device.uniqueID.toStdString();
        const QString text = (*item)->text();
        // Three checks on one text: it reads back as the device's own name, and neither the
        // platform's function nor Qt's finds a shortcut in it.
        EXPECT_EQ(platform::titleAsShown(text), device.localizedName) << text.toStdString();
        EXPECT_TRUE(platform::mnemonicOf(text).isNull()) << text.toStdString();
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
    }
}

TEST_F(QMXVideoRecorderViewControllerTest,
    during_a_recording_no_device_can_be_chosen_and_a_released_recorder_gives_no_menu)
{
    QMXVideoRecorderViewController& recorder = open();
    recorder.recordButtonClicked();
    settle();
    std::unique_ptr<QMenu> menu = recorder.inputPickerMenuBuilder().makeMenu();
    ASSERT_TRUE(menu);
    // The device items carry an ID as data. Items without data, such as the headings and the
    // mirroring option, are passed over.
    for (QAction* action : menu->actions())
        if (action->data().isValid()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    EXPECT_TRUE(menu->actions().last()->isEnabled()) << "mirroring stays available";

    // A builder without a recorder has no devices to list and gives a null menu, so callers must
    // check for one.
    QMXVideoInputPickerMenuBuilder orphan(nullptr);
    EXPECT_FALSE(orphan.makeMenu());
}

TEST(QMXVideoRecorderFormatting, durations_table)
{
    // Fractions are dropped, so 59.9 stays at 59 seconds. Minutes run on past an hour, so 3600 is
    // 60:00. A negative or NaN length has no time to show and gives dashes, as the -1 for no limit
    // does in the recorder's label.
    const std::pair<double, const char*> cases[] = {
        { 0, "00:00" },
        { 59.9, "00:59" },
        { 61, "01:01" },
        { 3600, "60:00" },
        { -1, "--:--" },
        { std::numeric_limits<double>::quiet_NaN(), "--:--" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(QMXVideoRecorderViewController::formattedDuration(seconds), QString::fromLatin1(text)) << seconds;
}

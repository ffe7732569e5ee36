// The audio recorder: a paused, resumed and stopped recording as the file, no microphone, and time
// formats.
#include "QMXKit/MediaViews/QMXAudioRecorderViewController.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"

#include "platform/capture/AudioRecorder.h"

#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Records from a synthetic source: on stop it writes a 440 Hz tone of the
// recorded length in the asked format, as the microphone's sound would be.
class ToneRecorder : public platform::AudioRecorder {
public:
    // The length of the sound is fixed here and has nothing to do with how long the test runs or
    // with currentTime().
    ToneRecorder(QUrl url, platform::AudioRecorderSettings settings, double seconds)
        : m_url(std::move(url))
        , m_settings(std::move(settings))
        , m_seconds(seconds)
    {
    }
    void record() override
    {
        m_recording = true;
        // Starting and resuming both come through here, so a recording paused once counts two.
        ++records;
    }
    void pause() override
    {
        m_recording = false;
        ++pauses;
    }
    // The file is complete and isRecording() is false before the signal goes out, so a receiver
    // can use the file at once. The signal carries whether writing succeeded.
    void stop() override
    {
        m_recording = false;
        const bool written = avfixtures::writeSound(m_url.toLocalFile(),
            avfixtures::tone(
                m_seconds, m_settings.sampleRate, m_settings.channelCount, m_settings.format.toStdString()));
        emit didFinishRecording(written);
    }
    bool isRecording() const override { return m_recording; }
    double currentTime() const override { return time; }
    QUrl url() const override { return m_url; }

    // Static because the controller gets its recorder from the factory and the test never holds
    // it. Through these the test sets the clock and reads the counts and settings;
    // installToneRecorder() resets the counts and the clock.
    inline static int records = 0;
    inline static int pauses = 0;
    inline static double time = 0;
    inline static platform::AudioRecorderSettings lastSettings;

private:
    QUrl m_url;
    platform::AudioRecorderSettings m_settings;
    double m_seconds;
    bool m_recording = false;
};

class CountingDelegate : public QMXAudioRecorderDelegate {
public:
    int began = 0;
    int finished = 0;
    void recorderDidBeginRecording(QMAudio*) override { ++began; }
    void recorderDidFinishRecording(QMAudio*) override { ++finished; }
};

class QMXAudioRecorderViewControllerTest : public MediaViewTest {
protected:
    // Call this before the controller is shown, as showing it already starts a recording. The
    // factory keeps seconds by value because it runs after this function has returned.
    void installToneRecorder(double seconds)
    {
        ToneRecorder::records = ToneRecorder::pauses = 0;
        ToneRecorder::time = 0;
        platform::AudioRecorder::setFactory(
            [seconds](const QUrl& url,
                const platform::AudioRecorderSettings& settings) -> QMResult<std::unique_ptr<platform::AudioRecorder>> {
                ToneRecorder::lastSettings = settings;
                return std::unique_ptr<platform::AudioRecorder>(new ToneRecorder(url, settings, seconds));
            });
        platform::AudioRecorder::setAvailability({});
    }
    // Factory and availability are set for the whole process, so they are cleared after each test,
    // even one that stopped early.
    ~QMXAudioRecorderViewControllerTest() override
    {
        platform::AudioRecorder::setFactory({});
        platform::AudioRecorder::setAvailability({});
    }
};

} // namespace

TEST_F(QMXAudioRecorderViewControllerTest, a_recording_paused_resumed_and_stopped_becomes_the_attachments_file)
{
    installToneRecorder(1.5);
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
    audio->setEntry(entry);
    CountingDelegate delegate;
    QMXAudioRecorderViewController recorder;
    recorder.setAudio(audio);
    recorder.setDelegate(&delegate);
    recorder.show();
    ASSERT_TRUE(recorder.isRecording()) << "recording starts when shown";
    EXPECT_EQ(delegate.began, 1);
    ASSERT_TRUE(recorder.recordingURL());
    EXPECT_EQ(QFileInfo(recorder.recordingURL()->toLocalFile()).suffix(), QStringLiteral("flac"));
    EXPECT_EQ(ToneRecorder::lastSettings.format, QStringLiteral("flac"));
    EXPECT_EQ(ToneRecorder::lastSettings.sampleRate, 16000);
    EXPECT_EQ(ToneRecorder::lastSettings.channelCount, 1);
    EXPECT_EQ(recorder.pauseRecordButton()->accessibleName(), QStringLiteral("Pause"));

    // 75.4 s is 1 minute and 15 seconds, with the fraction dropped. The label follows the clock by
    // itself, so the test runs the event loop until it has caught up.
    ToneRecorder::time = 75.4;
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.timeLabel()->text() == QStringLiteral("1:15"); }, 10000))
        << "the time shows every tenth of a second: " << recorder.timeLabel()->text().toStdString();

    recorder.pauseRecordButton()->click();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.pauseRecordButton()->accessibleName(), QStringLiteral("Record"));
    recorder.stopButtonClicked(); // while paused: nothing
    EXPECT_TRUE(recorder.isVisible());
    recorder.pauseRecordButton()->click();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(delegate.began, 2) << "resuming begins again";
    EXPECT_EQ(ToneRecorder::records, 2);

    // Set up before the click, so that an import ending during the click is not missed.
    QSignalSpy imported(&recorder, &QMXAudioRecorderViewController::finishedImporting);
    // The path is taken while the recording is still there; the last check needs it to see that
    // the file is gone.
    const QString file = recorder.recordingURL()->toLocalFile();
    recorder.stopButton()->click();
    EXPECT_FALSE(recorder.isVisible()) << "the window closes";
    // wait() looks only for a further signal and returns false if the one expected came during the
    // click. The count covers that case.
    ASSERT_TRUE(imported.wait(20000) || imported.count() == 1);
    EXPECT_TRUE(imported.first().first().toBool());
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_TRUE(audio->hasDataValue());
    // The duration is read from the stored file on a low-priority worker and
    // comes after the import's end whenever busier work holds the workers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return audio->duration().has_value(); }, 20000))
        << "the stored recording never got its duration";
    // The length of the written tone, read from the file, and not the 75.4 s set as the recorder's
    // clock.
    EXPECT_NEAR(*audio->duration(), 1.5, 0.1);
    EXPECT_EQ(audio->momentType(), QStringLiteral("audio"));
    EXPECT_TRUE(QFileInfo::exists(audio->dataURL().toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(file)) << "the temporary recording is removed";
}

TEST_F(QMXAudioRecorderViewControllerTest, without_a_microphone_the_view_says_so_and_records_nothing)
{
    installToneRecorder(1);
    // Has to follow installToneRecorder(), which clears the availability check.
    platform::AudioRecorder::setAvailability([] { return false; });
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
    QMXAudioRecorderViewController recorder;
    recorder.setAudio(audio);
    recorder.show();
    EXPECT_FALSE(recorder.isRecording());
    // The count shows that record() was never called, not merely that no recording is running now.
    EXPECT_EQ(ToneRecorder::records, 0);
    EXPECT_TRUE(recorder.unavailableLabel()->isVisible());
    EXPECT_FALSE(recorder.pauseRecordButton()->isEnabled());
    EXPECT_FALSE(recorder.stopButton()->isEnabled());
    EXPECT_EQ(recorder.timeLabel()->text(), QStringLiteral("0:00"));
}

TEST(QMXAudioRecorderViewController, time_format_table)
{
    // Fractions are cut off, so 9.9 reads 0:09. Minutes are not turned into hours: 3725 = 62 * 60
    // + 5 gives 62:05.
    const std::pair<double, const char*> cases[]
        = { { 0, "0:00" }, { 9.9, "0:09" }, { 60, "1:00" }, { 3725, "62:05" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(QMXAudioRecorderViewController::formattedTime(seconds), QString::fromLatin1(text)) << seconds;
}

// The audio recorder window on an X server: recording starts when it shows,
// a real click (xdotool) on the stop button ends it, and the store keeps the
// recording as the attachment's file. The sound comes from a synthetic
// source (a 440 Hz tone written as the recorder's file); a machine without
// a microphone sees the unavailable state. With a speech service in the
// settings (a fake on 127.0.0.1) the recording's words become the audio's
// transcription. Screenshots in docs/screenshots/media/.

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"
#include "QMXKit/MediaViews/QMXAudioRecorderViewController.h"

#include "core/foundation/Preferences/tests/SharedTestPrefs.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/capture/AudioRecorder.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QUrlQuery>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// A recorder without any sound hardware: recording is just a flag, and the file appears only when
// stop is called. It keeps the URL and settings given to the factory, so the tone lands where the
// window asked for it and in the format it asked for.
class WindowToneRecorder : public platform::AudioRecorder {
public:
    WindowToneRecorder(QUrl url, platform::AudioRecorderSettings settings)
        : m_url(std::move(url))
        , m_settings(std::move(settings))
    {
    }
    void record() override { m_recording = true; }
    void pause() override { m_recording = false; }
    void stop() override
    {
        m_recording = false;
        // The tone is always two seconds long, however briefly the window recorded, which lets the
        // tests check a fixed duration. The file is written before the signal goes out, and the
        // signal is emitted inside stop, so directly connected slots run before stop returns.
        emit didFinishRecording(avfixtures::writeSound(m_url.toLocalFile(),
            avfixtures::tone(2.0, m_settings.sampleRate, m_settings.channelCount, m_settings.format.toStdString())));
    }
    bool isRecording() const override { return m_recording; }
    // The time does not count up: it is 2.0 from the first moment of recording and 0 otherwise.
    // The time label can therefore be tested without waiting two real seconds.
    double currentTime() const override { return m_recording ? 2.0 : 0; }
    QUrl url() const override { return m_url; }

private:
    QUrl m_url;
    platform::AudioRecorderSettings m_settings;
    bool m_recording = false;
};

bool clickOnRecorderButton(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

// The speech service's settings, in effect until the end of the scope.
struct SpeechServiceKeys {
    // Writes the settings file with the given service address and has Secrets read it again. An
    // existing file at that path is overwritten. Create this before the window whose recording
    // should be transcribed, and check written before going on.
    explicit SpeechServiceKeys(const QUrl& service)
    {
        QFile keys(Secrets::settingsFilePath());
        // If the file cannot be opened, the write is skipped and written stays false.
        written = keys.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && keys.write(QStringLiteral(R"({"speechServiceURL": "%1", "googleTranscriptAPIKey": "test-key-1"})")
                              .arg(service.toString())
                              .toUtf8())
                > 0;
        // Closing flushes the buffered text to disk, which must happen before the reload reads the
        // file.
        keys.close();
        Secrets::reload();
    }
    // The file goes first and the reload follows, so the test key and address do not stay in
    // memory for later tests.
    ~SpeechServiceKeys()
    {
        QFile::remove(Secrets::settingsFilePath());
        Secrets::reload();
    }
    bool written = false;
};

// The entry's recording as stored, read on a fresh context.
struct StoredAudio {
    bool hasData = false;
    double duration = 0;
    QString transcription;
};

// Reads through a new context, so that the result shows what was saved and not what the main
// context merely holds in memory. If the entry is not found or has no audio, the defaults come
// back: no data, zero duration and empty text. With several audios the last one read would win;
// the tests here attach one.
StoredAudio storedAudio(const QString& uuid)
{
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    StoredAudio stored;
    // The call blocks until the block has run, so capturing the local variables by reference is
    // sound.
    fresh->performAndWait([&] {
        if (QMEntry* entry = QMEntryQueries::entryForUUID(uuid, *fresh)) {
            for (QMAttachment* attachment : entry->attachments()) {
                if (auto* audio = dynamic_cast<QMAudio*>(attachment)) {
                    stored.hasData = audio->hasDataValue();
                    stored.duration = audio->duration().value_or(0);
                    stored.transcription = audio->transcription();
                }
            }
        }
    });
    return stored;
}

} // namespace

// Covers the window twice with the same audio object: first with recording unavailable, then
// through a full recording. The second part follows the stages in order: the label shows the time,
// the click stops, the import reports success, the window goes away, the duration arrives, and a
// fresh context finds it all in the store.
TEST(AudioRecorderWindow, a_recording_stopped_with_the_mouse_is_kept_as_the_attachments_file)
{
    QM_REQUIRE_XVFB();
    kittest::skipKitDataModelBackgroundWork();
    // The recording limits and the speech settings are read from them.
    prefs_test::installCorePrefsUnlessInstalled();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    QMManagedObjectContext& context = QMDataModel::sharedDataModel()->mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    audio->setEntry(entry);
    // Saved before any window opens, because the fresh context at the end looks the entry up by
    // its uuid in the store.
    ASSERT_TRUE(context.save().ok());
    const QString uuid = entry->uuid();

    // No microphone: the window says so.
    platform::AudioRecorder::setFactory(
        [](const QUrl& url,
            const platform::AudioRecorderSettings& settings) -> QMResult<std::unique_ptr<platform::AudioRecorder>> {
            return std::unique_ptr<platform::AudioRecorder>(new WindowToneRecorder(url, settings));
        });
    // The factory is in place already, so it is this answer alone that puts the window in its
    // unavailable state.
    platform::AudioRecorder::setAvailability([] { return false; });
    {
        QWidget* window = QMXAudioRecorderViewController::makeWindow(audio);
        window->move(100, 100);
        ASSERT_TRUE(showAndActivate(window));
        auto* controller = qobject_cast<QMXAudioRecorderViewController*>(window);
        EXPECT_TRUE(controller->unavailableLabel()->isVisible());
        EXPECT_FALSE(controller->isRecording());
        const Screenshot shot
            = screenshotOfWindow(window, QStringLiteral("media"), QStringLiteral("audio-recorder-no-microphone"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        window->close();
    }

    // Replaces the predicate that answered false. It has to come before the next window is made,
    // since that one is expected to record as soon as it shows.
    platform::AudioRecorder::setAvailability({});
    QWidget* window = QMXAudioRecorderViewController::makeWindow(audio);
    auto* controller = qobject_cast<QMXAudioRecorderViewController*>(window);
    // The spy is attached before the window shows, so a finished import cannot slip past it.
    QSignalSpy imported(controller, &QMXAudioRecorderViewController::finishedImporting);
    // Becomes null when the window is destroyed. After that, window and controller dangle, so the
    // later checks use only the audio, the context and the store.
    QPointer<QWidget> alive(window);
    window->move(100, 100);
    ASSERT_TRUE(showAndActivate(window));
    ASSERT_TRUE(controller->isRecording());
    // Waits for the recorder's fixed 2.0 seconds to reach the label, so that the screenshot shows
    // a running recording.
    ASSERT_TRUE(waitUntil([&] { return controller->timeLabel()->text() == QLatin1String("0:02"); }));
    const Screenshot shot = screenshotOfWindow(window, QStringLiteral("media"), QStringLiteral("audio-recorder"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(clickOnRecorderButton(controller->stopButton()));
    // Importing goes on after the click, so the count is polled for up to 30 seconds. The signal's
    // first argument, checked next, tells whether the import succeeded.
    ASSERT_TRUE(waitUntil([&] { return imported.count() == 1; }, 30000));
    EXPECT_TRUE(imported.first().first().toBool());
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the window goes once the recording is kept";
    // The duration comes from the stored file after the import's end, and is
    // saved when it comes.
    ASSERT_TRUE(waitUntil([&] { return audio->duration().has_value(); }, 20000))
        << "the recording never got its duration";
    // The duration was set on the main context after the import. No pending changes here means
    // that it too went through a save.
    EXPECT_FALSE(context.hasChanges()) << "the recording was saved";

    // What the store keeps, read afresh.
    std::unique_ptr<QMManagedObjectContext> fresh = QMDataModel::sharedDataModel()->contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    bool hasData = false;
    double duration = 0;
    fresh->performAndWait([&] {
        if (QMEntry* stored = QMEntryQueries::entryForUUID(uuid, *fresh)) {
            for (QMAttachment* attachment : stored->attachments()) {
                // Picks the audio by its moment type and reads it through the general attachment
                // interface, where storedAudio casts to QMAudio instead.
                if (attachment->momentType() == QLatin1String("audio")) {
                    hasData = attachment->hasDataValue();
                    duration = attachment->duration().value_or(0);
                }
            }
        }
    });
    EXPECT_TRUE(hasData);
    // The tone lasts 2.0 seconds; a tenth either way leaves room for how the file's length is
    // measured.
    EXPECT_NEAR(duration, 2.0, 0.1);
    // The factory is static and would outlast this test, so it is cleared before the data model is
    // released.
    platform::AudioRecorder::setFactory({});
    kittest::releaseKitDataModel();
}

// Follows a recording from the stop button to a local speech service and back into the store, then
// inspects the request that the service received.
TEST(AudioRecorderWindow, a_stopped_recording_is_transcribed_by_the_speech_service_of_the_settings)
{
    QM_REQUIRE_XVFB();
    testsupport::FakeHTTPServer speech;
    speech.setHandler([](const testsupport::FakeHTTPRequest& request) {
        // Any other path gets a 404, so text can reach the store only through the expected
        // address.
        if (!request.target.startsWith("/v1/speech:recognize"))
            return testsupport::FakeHTTPReply { 404, "{}" };
        // The transcript comes in two results, the second with a leading space. Joined they read
        // "gulls over the pier at low tide", and the check below expects the same words with a
        // capital first letter.
        return testsupport::FakeHTTPReply { 200,
            R"({"results": [{"alternatives": [{"transcript": "gulls over the pier"}]},
                            {"alternatives": [{"transcript": " at low tide"}]}]})" };
    });
    // Needs the running server's address, so it is declared after it. Locals are destroyed in
    // reverse order, so the settings are withdrawn before the server goes.
    SpeechServiceKeys keys(speech.baseURL());
    ASSERT_TRUE(keys.written);

    kittest::skipKitDataModelBackgroundWork();
    // The recording limits and the speech settings are read from them.
    prefs_test::installCorePrefsUnlessInstalled();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    QMManagedObjectContext& context = QMDataModel::sharedDataModel()->mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    audio->setEntry(entry);
    ASSERT_TRUE(context.save().ok());
    const QString uuid = entry->uuid();
    platform::AudioRecorder::setFactory(
        [](const QUrl& url,
            const platform::AudioRecorderSettings& settings) -> QMResult<std::unique_ptr<platform::AudioRecorder>> {
            return std::unique_ptr<platform::AudioRecorder>(new WindowToneRecorder(url, settings));
        });
    // The tone recorder needs no microphone, whatever the machine has.
    platform::AudioRecorder::setAvailability({});

    QWidget* window = QMXAudioRecorderViewController::makeWindow(audio);
    auto* controller = qobject_cast<QMXAudioRecorderViewController*>(window);
    QPointer<QWidget> alive(window);
    window->move(100, 100);
    ASSERT_TRUE(showAndActivate(window));
    ASSERT_TRUE(controller->isRecording());
    // Read while the controller is certainly alive, because the window may be destroyed once the
    // recording has been stopped. The path is needed at the end to check that the file is gone.
    const QString recording = controller->recordingURL()->toLocalFile();
    ASSERT_TRUE(clickOnRecorderButton(controller->stopButton()));

    // The import and the transcription end in either order.
    StoredAudio stored;
    EXPECT_TRUE(
        waitUntil([&] { return !(stored = storedAudio(uuid)).transcription.isEmpty() && stored.hasData; }, 30000))
        << "no transcription reached the store, or the recording itself was not kept";
    EXPECT_EQ(stored.transcription, QStringLiteral("Gulls over the pier at low tide"));
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); })) << "the window goes once the recording is kept";

    // One short recognition: the key of the settings, the recording inline
    // as FLAC at the recorder's rate.
    const QList<testsupport::FakeHTTPRequest> requests = speech.requests();
    // An assertion and not an expectation, since the lines below take the first request from the
    // list. It also shows that one recording leads to a single call.
    ASSERT_EQ(requests.size(), 1);
    const QUrl asked(QString::fromUtf8(requests.first().target));
    EXPECT_EQ(asked.path(), QStringLiteral("/v1/speech:recognize"));
    EXPECT_EQ(QUrlQuery(asked).queryItemValue(QStringLiteral("key")), QStringLiteral("test-key-1"));
    const QJsonObject body = QJsonDocument::fromJson(requests.first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("config")).toObject().value(QStringLiteral("encoding")).toString(),
        QStringLiteral("FLAC"));
    EXPECT_EQ(body.value(QStringLiteral("config")).toObject().value(QStringLiteral("sampleRateHertz")).toInt(), 16000);
    // The content is text inside the JSON body. More than 1000 characters shows that real sound
    // data was sent and not just an empty header.
    EXPECT_GT(body.value(QStringLiteral("audio")).toObject().value(QStringLiteral("content")).toString().size(), 1000);
    // Removal of the temporary file may come after the text is stored, so it is waited for too.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(recording); }))
        << "the recording's temporary file stayed behind";

    platform::AudioRecorder::setFactory({});
    kittest::releaseKitDataModel();
}

// The same path with a service that refuses every request. The recording must be kept all the
// same, and the error reply must not end up as text.
TEST(AudioRecorderWindow, a_failed_transcription_stores_no_text_and_keeps_the_recording)
{
    QM_REQUIRE_XVFB();
    testsupport::FakeHTTPServer speech;
    speech.setHandler([](const testsupport::FakeHTTPRequest&) { return testsupport::FakeHTTPReply { 403, "{}" }; });
    SpeechServiceKeys keys(speech.baseURL());
    ASSERT_TRUE(keys.written);

    kittest::skipKitDataModelBackgroundWork();
    // The recording limits and the speech settings are read from them.
    prefs_test::installCorePrefsUnlessInstalled();
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true).ok());
    QMManagedObjectContext& context = QMDataModel::sharedDataModel()->mainContext();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    audio->setEntry(entry);
    ASSERT_TRUE(context.save().ok());
    const QString uuid = entry->uuid();
    platform::AudioRecorder::setFactory(
        [](const QUrl& url,
            const platform::AudioRecorderSettings& settings) -> QMResult<std::unique_ptr<platform::AudioRecorder>> {
            return std::unique_ptr<platform::AudioRecorder>(new WindowToneRecorder(url, settings));
        });
    // The tone recorder needs no microphone, whatever the machine has.
    platform::AudioRecorder::setAvailability({});
    QWidget* window = QMXAudioRecorderViewController::makeWindow(audio);
    auto* controller = qobject_cast<QMXAudioRecorderViewController*>(window);
    window->move(100, 100);
    ASSERT_TRUE(showAndActivate(window));
    const QString recording = controller->recordingURL()->toLocalFile();
    ASSERT_TRUE(clickOnRecorderButton(controller->stopButton()));
    // An empty transcription proves nothing until the service has been asked, so the test first
    // waits for a request to arrive and for the temporary file to go.
    ASSERT_TRUE(waitUntil([&] { return !speech.requests().isEmpty() && !QFileInfo::exists(recording); }, 30000))
        << "the service was not asked, or the temporary file stayed";
    // One reading is enough here, as the wait above has already passed. Polling for text that
    // should never come would only run into the timeout.
    const StoredAudio stored = storedAudio(uuid);
    EXPECT_TRUE(stored.hasData);
    EXPECT_TRUE(stored.transcription.isEmpty()) << stored.transcription.toStdString();
    platform::AudioRecorder::setFactory({});
    kittest::releaseKitDataModel();
}

// Sound files and bytes taken in as recordings: MPEG-4 audio copied as it
// is, other formats converted to mono 32 kHz AAC, every file named by the
// digest of what is stored, and each completion called exactly once.

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Video/QMMediaCreationDate.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "platform/av/AVEngine.h"
#include "platform/av/tests/AVFixtures.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/Files/AtomicFile.h"
#include "platform/testsupport/WaitUntil.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Most tests write a real sound file, import it into a QMAudio, then check both the attributes of
// the recording and the list of files in the storage folder. MPEG-4 audio is finished before the
// import call returns, while a conversion passes through the audio queue, so the conversion tests
// wait for the completion instead of checking straight after the call. Folder listings are
// compared as whole lists, so a leftover temporary or a second copy fails a test just as a missing
// file does. The write hooks are static state shared between tests and have to be cleared after
// use. The tests on titles, date parsing and recording devices need no sound file.
const QString kAudioFolder = QStringLiteral("QuillmarkAudios");

// A file that cannot be opened reads as an empty array, the same as an empty file. The stereo test
// therefore asserts that the stored bytes are not empty before it compares digests.
QByteArray audioFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every completion call an import makes.
struct AudioImportCalls {
    // Kept apart from the error, because a success leaves `error` empty and would otherwise look
    // the same as no call at all.
    int count = 0;
    // The error of the latest call, empty after a success.
    std::optional<QMError> error;
};

// Supplies recordings that already belong to an entry, and an import that blocks until its
// completion has run.
class QMAudioImportTest : public QMMediaTestBase {
protected:
    QMAudioImportTest()
        : QMMediaTestBase(QStringLiteral("audio-import"))
    {
    }
    // The hooks are static and would outlive the test. Clearing them here also covers a test that
    // ends while they are still set.
    ~QMAudioImportTest() override { platform::AtomicFile::setHooks({}); }

    // The context holds the inserted recording. The tests get a plain pointer and never delete it.
    QMAudio* newAudio()
    {
        QMAudio* audio = QMAudio::insertInManagedObjectContext(&context());
        audio->setEntry(newEntry());
        return audio;
    }

    // Imports `url` into `audio` and waits for the completion, then lets
    // everything the import queued run, so a second call would be seen.
    std::shared_ptr<AudioImportCalls> importAndWait(QMAudio* audio, const QUrl& url)
    {
        // Shared with the completion, so a call that arrives after this function has stopped
        // waiting still writes to live memory.
        auto calls = std::make_shared<AudioImportCalls>();
        audio->importDataFromURL(url, [calls](std::optional<QMError> error) {
            ++calls->count;
            calls->error = std::move(error);
        });
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a timeout the caller receives a count of 0.
        EXPECT_TRUE(waitFor([calls] { return calls->count > 0; }));
        // The audio queue is emptied before the main queue, since its work may post further blocks
        // there. In the other order a late second call could be missed.
        QMAudio::audioQueue().sync([] {});
        platform::DispatchQueue::drainMainQueue();
        return calls;
    }
};

} // namespace

// The source differs from the target in both respects, 44.1 kHz against 32 kHz and two channels
// against one, so neither step of the conversion can be skipped unnoticed.
TEST_F(QMAudioImportTest, stereo_wav_becomes_mono_32kHz_AAC_named_by_the_converted_bytes)
{
    const QString source = sourcePath(QStringLiteral("Stereo tone.wav"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(2.0, 44100, 2)));
    QMAudio* audio = newAudio();

    const auto calls = importAndWait(audio, QUrl::fromLocalFile(source));
    EXPECT_EQ(calls->count, 1);
    ASSERT_FALSE(calls->error) << calls->error->description().toStdString();

    const QByteArray stored = audioFileBytes(audio->dataURL().toLocalFile());
    ASSERT_FALSE(stored.isEmpty());
    // The digest has to be that of the converted bytes. The next line rules out the digest of the
    // source, which would also be a well-formed name.
    EXPECT_EQ(audio->md5(), qm_MD5(stored));
    EXPECT_NE(audio->md5(), qm_MD5(audioFileBytes(source)));
    EXPECT_EQ(filesIn(kAudioFolder), QStringList { audio->md5() + QStringLiteral(".m4a") });
    // hasData has three states in these tests: unset after a failed import, true once the bytes
    // are stored, and false in the create-missing-media mode.
    EXPECT_EQ(audio->hasData(), std::optional<bool>(true));

    // Reads the stored file itself. The attributes checked further down describe the source and
    // would not reveal a wrong conversion.
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(audio->dataURL().toLocalFile());
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->audioCodecName, QStringLiteral("aac"));
    EXPECT_EQ(info->sampleRate, 32000);
    EXPECT_EQ(info->channels, 1);

    // The facts of the source the user picked, and its name as the title.
    EXPECT_EQ(audio->sampleRate(), QStringLiteral("44.1 kHz"));
    EXPECT_EQ(audio->audioChannels(), QStringLiteral("Stereo"));
    // The codec of the wav source is recorded, although the stored file is AAC.
    EXPECT_EQ(audio->format(), QStringLiteral("lpcm"));
    EXPECT_EQ(audio->title(), QStringLiteral("Stereo tone"));
    // The duration may be filled in after the completion, so it is waited for. The tolerance
    // allows for a converted file that is not exactly 2 s long.
    EXPECT_TRUE(waitFor([audio] { return audio->durationValue() != 0; }));
    EXPECT_NEAR(audio->durationValue(), 2.0, 0.1);
    // Unlike the sample rate and the channels, the size is that of the stored file and not of the
    // source.
    EXPECT_EQ(audio->fileSizeValue(), stored.size());
}

// Relies on the conversion being repeatable byte for byte. If the encoder wrote something that
// changes from run to run, such as the current time, the two imports would get different digests
// and leave two files.
TEST_F(QMAudioImportTest, a_second_conversion_to_the_same_bytes_shares_the_file)
{
    const QString source = sourcePath(QStringLiteral("tone.flac.wav"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.5)));
    QMAudio* first = newAudio();
    QMAudio* second = newAudio();
    ASSERT_FALSE(importAndWait(first, QUrl::fromLocalFile(source))->error);
    const auto calls = importAndWait(second, QUrl::fromLocalFile(source));
    EXPECT_EQ(calls->count, 1);
    EXPECT_FALSE(calls->error);
    EXPECT_EQ(second->md5(), first->md5());
    EXPECT_EQ(second->hasData(), std::optional<bool>(true));
    EXPECT_EQ(filesIn(kAudioFolder), QStringList { first->md5() + QStringLiteral(".m4a") });
}

// Two different failures have to end in the same code: a file that exists but holds no sound, and
// a path with nothing behind it.
TEST_F(QMAudioImportTest, a_source_without_audio_fails_once_with_code_16)
{
    // A movie under an extension the import accepts, so the failure comes from the content and not
    // from the name.
    const QString movie = sourcePath(QStringLiteral("silent.mp3"));
    ASSERT_TRUE(avfixtures::writeMovie(movie, avfixtures::MovieRecipe {}));
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        { "no audio track", movie },
        { "missing file", sourcePath(QStringLiteral("gone.wav")) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A new recording for each row, so the checks below cannot see anything an earlier row
        // set.
        QMAudio* audio = newAudio();
        const auto calls = importAndWait(audio, QUrl::fromLocalFile(row.path));
        EXPECT_EQ(calls->count, 1);
        ASSERT_TRUE(calls->error);
        EXPECT_TRUE(calls->error->is(QMErrorDomain, QMErrorCode(16))) << calls->error->description().toStdString();
        // After a failure the digest stays empty and hasData stays unset. It does not become
        // false.
        EXPECT_TRUE(audio->md5().isEmpty());
        EXPECT_FALSE(audio->hasData().has_value());
    }
    // Checked after both rows, so a partly written conversion from either of them would show.
    EXPECT_TRUE(filesIn(kAudioFolder).isEmpty());
}

// The first import serves to find the target path. The same source converts to the same bytes, so
// the second import has to move its result to exactly that path.
TEST_F(QMAudioImportTest, a_failed_move_into_place_is_reported_and_leaves_no_data)
{
    const QString source = sourcePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.5)));
    QMAudio* first = newAudio();
    ASSERT_FALSE(importAndWait(first, QUrl::fromLocalFile(source))->error);
    // Something that is no file now stands where the converted bytes go.
    const QString target = first->dataURL().toLocalFile();
    // A plain file cannot be renamed over a directory, so putting a directory here makes the move
    // fail whatever rights the test runs with.
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QDir().mkpath(target));

    QMAudio* second = newAudio();
    const auto calls = importAndWait(second, QUrl::fromLocalFile(source));
    EXPECT_EQ(calls->count, 1);
    ASSERT_TRUE(calls->error);
    // The system's own error is passed on, not code 16, which stands for a source that could not
    // be taken in.
    EXPECT_EQ(calls->error->domain(), QMPOSIXErrorDomain);
    EXPECT_FALSE(second->hasData().has_value());
    EXPECT_TRUE(second->md5().isEmpty());
    // The one expected entry is the directory made above, so a leftover temporary would appear as
    // a second one.
    EXPECT_EQ(filesIn(kAudioFolder), QStringList { first->md5() + QStringLiteral(".m4a") })
        << "no temporary file is left behind";
}

// Calls the conversion directly on a private context, because the test has to decide when that
// context is destroyed. Two semaphores, one for the audio queue and one for the context's queue,
// fix the order of events.
TEST_F(QMAudioImportTest, the_completion_comes_once_when_the_context_goes_before_the_last_step)
{
    const QString source = sourcePath(QStringLiteral("orphan.wav"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.3)));
    std::unique_ptr<QMManagedObjectContext> privateContext = store.newPrivateContext();
    // Atomic, since the completion may run on another thread while this one polls the count.
    std::atomic<int> calls = 0;
    std::optional<QMError> reported;

    // Order the queues: the conversion waits until the context's queue is
    // busy, so its last step is queued behind a block that outlasts the
    // context's destruction and is dropped with it.
    platform::DispatchSemaphore conversionGate(0);
    // Keeps the context's queue occupied until the context no longer counts as alive.
    platform::DispatchSemaphore contextHold(0);
    // Has to be queued before the conversion is requested. Otherwise the conversion could finish
    // and its last step run before the context's queue is blocked, and the import would simply
    // succeed.
    QMAudio::audioQueue().async([&] { conversionGate.wait(); });
    // Returns as soon as the conversion is queued. The conversion itself is still waiting behind
    // the gate.
    privateContext->performAndWait([&] {
        QMAudio* audio = QMAudio::insertInManagedObjectContext(privateContext.get());
        audio->convertAudioFileToM4AFromSourceURL(QUrl::fromLocalFile(source), [&](std::optional<QMError> error) {
            // Stored before the count goes up, because the test thread reads the error once it has
            // seen the count change.
            reported = std::move(error);
            ++calls;
        });
    });
    // perform does not wait for its block, so the queue is now held while the test carries on.
    privateContext->perform([&] { contextHold.wait(); });
    conversionGate.signal();
    // Returns once the conversion has ended. By then its last step is waiting behind the held
    // block.
    QMAudio::audioQueue().sync([] {});

    // Taken while the context still exists, so that its end can be observed without touching the
    // context itself.
    const platform::ManagedObjectContext::WeakRef weak = privateContext->weakRef();
    // Destruction gets a thread of its own, because it may have to wait for the held block, and
    // this thread is the one that releases it.
    std::thread destroyer([&] { privateContext.reset(); });
    // The hold may be released only after this. Any sooner, the last step could still run on a
    // living context and the case would not be tested.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !weak.isAlive(); }));
    contextHold.signal();
    // Joined before the locals that the thread refers to go out of scope.
    destroyer.join();

    // The dropped block is let go on the context's own thread, maybe only now.
    EXPECT_TRUE(testsupport::waitUntil([&] { return calls.load() > 0; }));
    EXPECT_EQ(calls.load(), 1);
    ASSERT_TRUE(reported);
    // The dropped step still reports, and as a failure, although the conversion itself had
    // finished.
    EXPECT_TRUE(reported->is(QMErrorDomain, QMErrorCode(16)));
    EXPECT_TRUE(filesIn(kAudioFolder).isEmpty()) << "the converted file does not stay behind";
}

// The four names all hold the same valid MPEG-4 audio, so only the extension can cause the
// refusal. Upper case counts as a mismatch: M4A is refused although m4a is accepted.
TEST_F(QMAudioImportTest, extensions_are_matched_exactly)
{
    const QString tone = sourcePath(QStringLiteral("tone.m4a"));
    ASSERT_TRUE(avfixtures::writeSound(tone, avfixtures::tone(0.3, 44100, 1, "ipod")));
    for (const QString& name : { QStringLiteral("recording.MP3"), QStringLiteral("voice.M4A"),
             QStringLiteral("notes.ogg"), QStringLiteral("noextension") }) {
        SCOPED_TRACE(name.toStdString());
        const QString path = sourcePath(name);
        // QFile::copy does not overwrite, so a file already standing at this path would make the
        // copy fail.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(tone, path));
        QMAudio* audio = newAudio();
        int count = 0;
        std::optional<QMError> reported;
        // The completion may refer to locals of the loop body only because a refused extension is
        // reported before the call returns.
        audio->importDataFromURL(QUrl::fromLocalFile(path), [&](std::optional<QMError> error) {
            ++count;
            reported = error;
        });
        EXPECT_EQ(count, 1) << "called before returning";
        ASSERT_TRUE(reported);
        EXPECT_TRUE(reported->is(QMErrorDomain, QMErrorCode(16)));
        EXPECT_FALSE(audio->hasData().has_value());
    }
    EXPECT_TRUE(filesIn(kAudioFolder).isEmpty());
}

TEST_F(QMAudioImportTest, mpeg4_audio_is_copied_as_it_is_with_its_metadata)
{
    const QString source = sourcePath(QStringLiteral("Interview.m4a"));
    avfixtures::SoundRecipe recipe = avfixtures::tone(1.0, 44100, 1, "ipod");
    // Both items have to reach the recording. The title wins over the one set beforehand and over
    // the file name, and the creation time becomes 5:06:07 UTC on 4 March 2021.
    recipe.metadata = { { "title", "Morning notes" }, { "creation_time", "2021-03-04T05:06:07.000000Z" } };
    ASSERT_TRUE(avfixtures::writeSound(source, recipe));
    // Read before the import, so the later comparison is with the untouched source.
    const QByteArray bytes = audioFileBytes(source);
    QMAudio* audio = newAudio();
    audio->setTitle(QStringLiteral("Set before"));

    int count = 0;
    audio->importDataFromURL(QUrl::fromLocalFile(source), [&](std::optional<QMError> error) {
        ++count;
        EXPECT_FALSE(error);
    });
    EXPECT_EQ(count, 1) << "called before returning";
    EXPECT_EQ(audio->md5(), qm_MD5(bytes));
    // Equal byte for byte, so the sound was not encoded again and its metadata was not rewritten.
    EXPECT_EQ(audioFileBytes(audio->dataURL().toLocalFile()), bytes);
    EXPECT_TRUE(QFile::exists(source)) << "the source stays";
    EXPECT_EQ(audio->hasData(), std::optional<bool>(true));
    EXPECT_EQ(audio->title(), QStringLiteral("Morning notes")) << "a title item replaces the one set";
    EXPECT_EQ(audio->date(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(audio->format(), QStringLiteral("aac"));
    EXPECT_EQ(audio->sampleRate(), QStringLiteral("44.1 kHz"));
    EXPECT_EQ(audio->audioChannels(), QStringLiteral("Mono"));

    // The same bytes again, and the stored file itself: both succeed at once.
    for (const QUrl& url : { QUrl::fromLocalFile(source), audio->dataURL() }) {
        SCOPED_TRACE(url.toString().toStdString());
        QMAudio* again = newAudio();
        int calls = 0;
        // On the second pass the source and the target are the same path. The import must not fail
        // on that, nor lose the file.
        again->importDataFromURL(url, [&](std::optional<QMError> error) {
            ++calls;
            EXPECT_FALSE(error);
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(again->md5(), audio->md5());
        EXPECT_EQ(again->hasData(), std::optional<bool>(true));
    }
    // Three recordings now share this one file.
    EXPECT_EQ(filesIn(kAudioFolder), QStringList { audio->md5() + QStringLiteral(".m4a") });
}

TEST_F(QMAudioImportTest, a_copy_with_nowhere_to_store_it_is_an_error)
{
    const QString source = sourcePath(QStringLiteral("Nowhere.m4a"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.2, 44100, 1, "ipod")));
    // Without a context there is no storage folder.
    const auto detached = std::dynamic_pointer_cast<QMAudio>(newAudio()->copy());
    ASSERT_TRUE(detached);
    ASSERT_EQ(detached->managedObjectContext(), nullptr);
    int calls = 0;
    std::optional<QMError> reported;
    // The source is valid MPEG-4 audio, so the absent context is what makes this import fail.
    detached->importDataFromURL(QUrl::fromLocalFile(source), [&](std::optional<QMError> error) {
        ++calls;
        reported = std::move(error);
    });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(reported) << "nothing was stored";
    // Either unset or false will do here. Only a claim that the data exists is ruled out.
    EXPECT_NE(detached->hasData(), std::optional<bool>(true));
}

TEST_F(QMAudioImportTest, the_title_comes_from_the_file_name_unless_it_is_a_temporary_or_stored_file)
{
    // A name that ends in .tmp, or has .tmp just before its extension, gives no title. QString
    // compares null and empty as equal, so either would match the expected value.
    const struct {
        const char* name;
        QString expected;
    } cases[] = {
        { "Interview.m4a", QStringLiteral("Interview") },
        { "capture.tmp", QString() },
        { "upload.tmp.m4a", QString() },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = sourcePath(QString::fromLatin1(row.name));
        // The position of the row sets the length: indexes 0, 1 and 2 give 0.2, 0.3 and 0.4 s.
        // Different lengths mean different bytes and digests, so no row finds the file of an
        // earlier one already stored.
        ASSERT_TRUE(avfixtures::writeSound(path, avfixtures::tone(0.2 + 0.1 * (&row - cases), 44100, 1, "ipod")));
        QMAudio* audio = newAudio();
        ASSERT_TRUE(audio->importDataFromURL(QUrl::fromLocalFile(path)).ok());
        EXPECT_EQ(audio->title(), row.expected);
        EXPECT_EQ(audio->hasData(), std::optional<bool>(true));
    }
}

TEST_F(QMAudioImportTest, bytes_are_stored_under_their_digest_and_a_failed_write_leaves_no_data)
{
    const QString source = sourcePath(QStringLiteral("bytes.m4a"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.4, 44100, 1, "ipod")));
    const QByteArray bytes = audioFileBytes(source);

    QMAudio* failing = newAudio();
    // Makes the atomic write fail with EIO. The hook is cleared right after the import, before the
    // ASSERT that could end the test early.
    platform::AtomicFile::setHooks({ [](const QString&) { return EIO; } });
    const QMStatus failed = failing->importData(bytes);
    platform::AtomicFile::setHooks({});
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failing->hasData().has_value());
    EXPECT_TRUE(filesIn(kAudioFolder).isEmpty());

    // The same bytes once more with the hook gone, which shows that the write and not the content
    // made the first import fail.
    QMAudio* audio = newAudio();
    ASSERT_TRUE(audio->importData(bytes).ok());
    EXPECT_EQ(audio->md5(), qm_MD5(bytes));
    EXPECT_EQ(audio->hasData(), std::optional<bool>(true));
    EXPECT_EQ(audioFileBytes(audio->dataURL().toLocalFile()), bytes);
}

TEST_F(QMAudioImportTest, create_missing_media_mode_clears_hasData_and_keeps_the_shared_file)
{
    const QString source = sourcePath(QStringLiteral("shared.m4a"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.3, 44100, 1, "ipod")));
    QMAudio* owner = newAudio();
    ASSERT_TRUE(owner->importDataFromURL(QUrl::fromLocalFile(source)).ok());

    // Switched on only now, because the owner's import has to store its file in the normal way.
    QMTempPrefs::shared().setCreateMissingMedia(true);
    QMAudio* audio = newAudio();
    ASSERT_TRUE(audio->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    // False and not unset: the digest is known, but the recording is marked as having no data.
    EXPECT_EQ(audio->hasData(), std::optional<bool>(false));
    EXPECT_EQ(audio->md5(), owner->md5());
    EXPECT_TRUE(QFile::exists(owner->dataURL().toLocalFile())) << "another recording still uses the file";
}

// The limit counts characters as a reader sees them, not UTF-16 units, and a title of exactly 50
// is left alone.
TEST(QMAudioTitleTest, keeps_at_most_50_characters)
{
    QMTestStore store;
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&store.mainContext());
    // Three emoji held together by two zero-width joiners: one visible character, but 3 x 2 + 2 =
    // 8 UTF-16 units. A cut at 50 units would fall inside the seventh family, whereas 50 whole
    // families take 400 units.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        { QString(60, QLatin1Char('a')), QString(50, QLatin1Char('a')) },
        { QString(50, QLatin1Char('b')), QString(50, QLatin1Char('b')) },
        { family.repeated(51), family.repeated(50) },
        { QStringLiteral("short"), QStringLiteral("short") },
    };
    for (const auto& row : cases) {
        // The recording is the same for all rows, so each call also has to replace the title left
        // by the row before.
        audio->addTitleFrom(row.text);
        EXPECT_EQ(audio->title(), row.expected);
    }
}

// The T alone is not enough. A time without a zone is refused as well, since it does not name one
// instant.
TEST(QMMediaCreationDateTest, reads_only_dates_with_the_T)
{
    const QDateTime expected(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    // 07:06:07 at +02:00 is 05:06:07 UTC, so the accepted rows all name the same instant.
    const struct {
        const char* text;
        std::optional<QDateTime> date;
    } cases[] = {
        { "2021-03-04T05:06:07+0000", expected },
        { "2021-03-04T05:06:07Z", expected },
        { "2021-03-04T05:06:07.000000Z", expected },
        { "2021-03-04T07:06:07+02:00", expected },
        { "2021-03-04 05:06:07", std::nullopt },
        { "2021-03-04T05:06:07", std::nullopt },
        { "yesterday", std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<QDateTime> date = QMDateFromMediaCreationTime(QString::fromLatin1(row.text));
        // Ends the test when only one side has a date, because the comparison below dereferences
        // both.
        ASSERT_EQ(date.has_value(), row.date.has_value());
        if (date) {
            EXPECT_EQ(date->toUTC(), *row.date);
        }
    }
}

TEST(QMAudioRecordingTest, a_recording_is_stamped_with_its_start_and_devices)
{
    QMTestStore store;
    // A null host name is replaced here, so the expected value is never null.
    const QString host = QMHostName().isNull() ? QStringLiteral("") : QMHostName();
    // Without a device name the host name takes its place.
    const struct {
        std::optional<QString> device;
        QString expected;
    } cases[] = {
        { QStringLiteral("Desk microphone"), QStringLiteral("Desk microphone") },
        { std::nullopt, host },
    };
    for (const auto& row : cases) {
        QMAudio* audio = QMAudio::insertInManagedObjectContext(&store.mainContext());
        // The stamp has to lie between a clock reading before the call and one after it, so no
        // tolerance is needed.
        const QDateTime before = QDateTime::currentDateTime();
        audio->didBeginRecordingFromRecordingDevice(row.device);
        EXPECT_GE(audio->date(), before);
        EXPECT_LE(audio->date(), QDateTime::currentDateTime());
        EXPECT_EQ(audio->recordingDevice(), row.expected);
        // Checked separately because QString treats null and empty as equal, so the comparison
        // above would let a null pass.
        EXPECT_FALSE(audio->recordingDevice().isNull());
        // The creation device is the host in both rows. Only the recording device follows the
        // argument.
        EXPECT_EQ(audio->creationDevice(), host);
    }
}

TEST_F(QMAudioImportTest, a_file_placed_by_the_entry_importer_is_taken_in)
{
    const QString source = sourcePath(QStringLiteral("exported.m4a"));
    ASSERT_TRUE(avfixtures::writeSound(source, avfixtures::tone(0.5, 44100, 1, "ipod")));
    const QByteArray bytes = audioFileBytes(source);
    QMAudio* audio = newAudio();
    // Gives the path where bytes with this digest belong, so the file can be put there before the
    // recording knows its own digest.
    const QUrl placed = audio->dataURLForMD5(qm_MD5(bytes));
    ASSERT_TRUE(QFile::copy(source, placed.toLocalFile()));

    audio->processFileDataFromJSONImportWithURL(placed);
    EXPECT_EQ(audio->md5(), qm_MD5(bytes));
    EXPECT_EQ(audio->hasData(), std::optional<bool>(true));
    EXPECT_EQ(audio->format(), QStringLiteral("aac"));
    // Still one file under the same name: it was taken in where it stood and not copied.
    EXPECT_EQ(filesIn(kAudioFolder), QStringList { placed.fileName() });

    QMAudio* missing = newAudio();
    // With no file at the URL there is nothing to take in, and hasData staying unset is what shows
    // it.
    missing->processFileDataFromJSONImportWithURL(QUrl::fromLocalFile(sourcePath(QStringLiteral("gone.m4a"))));
    EXPECT_FALSE(missing->hasData().has_value());
}

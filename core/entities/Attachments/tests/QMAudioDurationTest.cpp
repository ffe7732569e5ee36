// Movie-header durations of well-formed, truncated and hostile files, and audio duration handlers
// answered exactly once.
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Video/QMMP4MovieHeader.h"

#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <future>

namespace {

// Builds small MP4 files byte by byte and checks the duration read from their movie header, first
// directly and then through QMAudio's handler. The helpers nest: integers go into boxes, and an
// mvhd box goes into a moov box behind a common ftyp. The direct tests tell kinds of error apart
// by code, whereas the handler reports any failure as zero seconds. Handler results pass through a
// future, because the answer may arrive after the call has returned.
QByteArray be32(quint32 value)
{
    // MP4 integers are big-endian on every platform: 1000 becomes 00 00 03 E8.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray be64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray box(const char* type, const QByteArray& content)
{
    // A box's size counts its own 8 header bytes, so 5 bytes of content give a size of 13. Exactly
    // four characters of the type are taken, without the terminating zero.
    return be32(quint32(8 + content.size())) + QByteArray(type, 4) + content;
}

// A movie header of `version` with the given time scale and duration.
QByteArray mvhd(int version, quint32 timescale, quint64 duration)
{
    QByteArray content(1, char(version));
    content += QByteArray(3, '\0'); // flags
    // Version 1 widens the two times and the duration to 64 bits but keeps a 32-bit time scale.
    // With the trailing 80 bytes the content is 112 bytes long, against 100 in the other layout,
    // which also serves for unknown versions.
    if (version == 1)
        content += be64(0) + be64(0) + be32(timescale) + be64(duration);
    else
        content += be32(0) + be32(0) + be32(timescale) + be32(quint32(duration));
    content += QByteArray(80, '\0'); // rate, volume, matrix, next track id
    return box("mvhd", content);
}

// 16 bytes of content make a 24-byte box, so whatever is appended starts at offset 24.
const QByteArray kFtyp = box("ftyp", QByteArray("M4A ") + be32(0) + QByteArray("M4A isom"));

QMResult<double> durationOf(const QByteArray& bytes)
{
    // QBuffer works on the array it points to, so the copy has to outlive it; both last until the
    // duration is returned.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QMMP4MovieDuration(buffer);
}

} // namespace

TEST(QMMP4MovieHeaderTest, reads_the_duration_of_well_formed_files)
{
    // A 32-bit size of 1 announces a 64-bit size after the type. The header is then 16 bytes long,
    // and with 5 bytes of content the box measures 21.
    const QByteArray largeMdat = be32(1) + QByteArray("mdat") + be64(16 + 5) + QByteArray(5, 'a');
    const struct {
        const char* name;
        QByteArray file;
        // Expected seconds are the duration divided by the time scale: 90500 / 1000 = 90.5, and 25
        // / 10 = 2.5.
        double seconds;
    } cases[] = {
        { "version 0", kFtyp + box("moov", mvhd(0, 1000, 90500)), 90.5 },
        { "version 1", kFtyp + box("moov", mvhd(1, 44100, 44100ull * 3)), 3.0 },
        { "moov after mdat with 64-bit size", kFtyp + largeMdat + box("moov", mvhd(0, 600, 1200)), 2.0 },
        { "mvhd after another child", kFtyp + box("moov", box("udta", QByteArray(12, 'u')) + mvhd(0, 10, 25)), 2.5 },
        { "moov running to the end (size 0)", kFtyp + be32(0) + QByteArray("moov") + mvhd(0, 1, 7), 7.0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QMResult<double> duration = durationOf(row.file);
        ASSERT_TRUE(duration.ok()) << duration.error().description().toStdString();
        EXPECT_DOUBLE_EQ(*duration, row.seconds);
    }
}

TEST(QMMP4MovieHeaderTest, refuses_truncated_and_hostile_files)
{
    // A complete 140-byte file. Cutting 50 bytes leaves a moov that claims to reach past the end.
    // Put behind a box with a bad size, it is bait: a reader that skipped the bad box would find a
    // valid duration instead of failing.
    const QByteArray good = kFtyp + box("moov", mvhd(0, 1000, 5000));
    const struct {
        const char* name;
        QByteArray file;
        // The codes separate a file without a movie header, a broken structure, and a sound header
        // that gives no usable duration, such as a zero time scale or the all-ones value for
        // unknown.
        int code;
    } cases[] = {
        { "empty file", {}, QMMP4MovieHeaderErrorNoHeader },
        { "no moov", kFtyp + box("free", QByteArray(16, '\0')), QMMP4MovieHeaderErrorNoHeader },
        { "moov without mvhd", kFtyp + box("moov", box("trak", QByteArray(8, '\0'))), QMMP4MovieHeaderErrorNoHeader },
        { "truncated in the middle", good.left(good.size() - 50), QMMP4MovieHeaderErrorMalformed },
        { "header cut short", kFtyp + QByteArray("\0\0", 2), QMMP4MovieHeaderErrorMalformed },
        { "size smaller than its header", kFtyp + be32(4) + QByteArray("free") + good, QMMP4MovieHeaderErrorMalformed },
        { "64-bit size beyond the file", kFtyp + be32(1) + QByteArray("mdat") + be64(quint64(1) << 62) + good,
            QMMP4MovieHeaderErrorMalformed },
        { "64-bit size below its header", kFtyp + be32(1) + QByteArray("mdat") + be64(8) + good,
            QMMP4MovieHeaderErrorMalformed },
        { "mvhd too short for its version",
            kFtyp + box("moov", box("mvhd", QByteArray(1, '\1') + QByteArray(10, '\0'))),
            QMMP4MovieHeaderErrorMalformed },
        { "unknown version", kFtyp + box("moov", mvhd(2, 1000, 5000)), QMMP4MovieHeaderErrorMalformed },
        { "zero time scale", kFtyp + box("moov", mvhd(0, 0, 5000)), QMMP4MovieHeaderErrorNoDuration },
        { "unknown duration", kFtyp + box("moov", mvhd(0, 1000, 0xFFFFFFFFu)), QMMP4MovieHeaderErrorNoDuration },
        { "child larger than moov", kFtyp + box("moov", be32(4000) + QByteArray("mvhd") + QByteArray(20, '\0')),
            QMMP4MovieHeaderErrorMalformed },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QMResult<double> duration = durationOf(row.file);
        // Must stop the test on success, since the lines below read the error.
        ASSERT_FALSE(duration.ok());
        EXPECT_EQ(duration.error().domain(), QMMP4MovieHeaderErrorDomain);
        EXPECT_EQ(duration.error().code(), row.code);
    }
}

namespace {

struct HandlerResult {
    std::future<double> seconds;
    // Shared with the handler, which may still run after loadDuration has returned, and atomic
    // because it may run on another thread.
    std::shared_ptr<std::atomic<int>> calls;
};

HandlerResult loadDuration(QMAudio& audio)
{
    // A std::promise cannot be copied; holding it by shared_ptr keeps the lambda copyable and the
    // promise alive until the last copy of the handler is gone.
    auto promise = std::make_shared<std::promise<double>>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    HandlerResult result { promise->get_future(), calls };
    audio.loadDurationWithHandler([promise, calls](double seconds) {
        // fetch_add answers the count before the call, so only the first call sets the promise.
        // Setting it twice would throw, while the counter still records the extra call.
        if (calls->fetch_add(1) == 0)
            promise->set_value(seconds);
    });
    return result;
}

} // namespace

TEST(QMAudioDurationTest, handler_gets_the_file_duration_or_zero_exactly_once)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("audio-duration"));
    QMTestStore store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
    auto& context = store.mainContext();

    const struct {
        const char* name;
        // Set independently of the file: the last row writes a readable 90.5-second file, yet must
        // answer zero because the flag says there is no data.
        bool hasData;
        std::optional<QByteArray> file; // none: no file written
        double seconds;
    } cases[] = {
        { "readable file", true, kFtyp + box("moov", mvhd(0, 1000, 90500)), 90.5 },
        { "hostile file", true, kFtyp + be32(3) + QByteArray("moov"), 0.0 },
        { "missing file", true, std::nullopt, 0.0 },
        { "no data", false, kFtyp + box("moov", mvhd(0, 1000, 90500)), 0.0 },
    };
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
        // Pads the index to 32 digits, so row 1 gets 31 zeros and a 1. Distinct digests keep the
        // rows from sharing a data file, and the digest must be set before dataURL is asked for.
        audio->setMd5(QStringLiteral("%1").arg(++index, 32, 10, QLatin1Char('0')));
        audio->setHasDataValue(row.hasData);
        if (row.file) {
            // The file closes at the end of this block, so its bytes are written out before the
            // duration is loaded.
            QFile file(audio->dataURL().toLocalFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*row.file);
        }
        HandlerResult result = loadDuration(*audio);
        // Generous bound: only guards against a hang.
        ASSERT_EQ(result.seconds.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_DOUBLE_EQ(result.seconds.get(), row.seconds);
        EXPECT_EQ(result.calls->load(), 1);
    }
}

TEST(QMAudioDurationTest, audio_without_digest_answers_zero_before_returning)
{
    QMTestStore store;
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&store.mainContext());
    // The flag promises data, so the missing digest is what leaves no file to open.
    audio->setHasDataValue(true);
    HandlerResult result = loadDuration(*audio);
    // A wait of zero seconds succeeds only if the handler already ran inside the call.
    ASSERT_EQ(result.seconds.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_DOUBLE_EQ(result.seconds.get(), 0.0);
}

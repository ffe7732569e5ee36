// Movie files and bytes taken in as videos: the length limit, the type from
// the extension, digest-named files shared between videos, attributes and
// the thumbnail made from the first frame.

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMMediaMetadataLocation.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/foundation/Files/AtomicFile.h"

#include <QFile>
#include <QImage>

#include <cerrno>

namespace {

const QString kVideoFolder = QStringLiteral("QuillmarkVideos");

QByteArray videoFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

avfixtures::MovieRecipe videoSpec(int frames, int framesPerSecond = 10, int rotation = 0)
{
    avfixtures::MovieRecipe recipe;
    recipe.width = 32;
    recipe.height = 16;
    recipe.frames = frames;
    recipe.framesPerSecond = framesPerSecond;
    recipe.rotationDegrees = rotation;
    return recipe;
}

class QMVideoImportTest : public QMMediaTestBase {
protected:
    QMVideoImportTest()
        : QMMediaTestBase(QStringLiteral("video-import"))
    {
        savedLimit = QMPrefs::shared().videoMaxLengthSeconds();
    }
    ~QMVideoImportTest() override
    {
        QMPrefs::shared().setVideoMaxLengthSeconds(savedLimit);
        platform::AtomicFile::setHooks({});
    }

    QMVideo* newVideo(const QString& otherCreator = {})
    {
        QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
        video->setEntry(newEntry(otherCreator));
        return video;
    }
    QString movie(const QString& name, const avfixtures::MovieRecipe& recipe)
    {
        const QString path = sourcePath(name);
        EXPECT_TRUE(avfixtures::writeMovie(path, recipe));
        return path;
    }
    static bool hasThumbnailWithData(QMVideo* video)
    {
        return video->thumbnail() && video->thumbnail()->hasThumbnailDataValue();
    }

    qint64 savedLimit = -1;
};

} // namespace

TEST_F(QMVideoImportTest, the_length_limit_counts_whole_seconds)
{
    const struct {
        qint64 limit;
        double seconds;
        bool permitted;
    } cases[] = {
        { 60, 60.9, true },
        { 60, 61.0, false },
        { 60, 0, true },
        { -1, 100000, true },
        { 0, 0.5, true },
        { 0, 1.0, false },
        { 10, 10.99, true },
        { 10, 11, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.limit << " " << row.seconds);
        QMPrefs::shared().setVideoMaxLengthSeconds(row.limit);
        EXPECT_EQ(QMVideo::videoLengthPermittedForDuration(row.seconds), row.permitted);
    }
}

TEST_F(QMVideoImportTest, a_file_just_over_the_limit_is_refused_and_one_just_under_is_taken)
{
    QMPrefs::shared().setVideoMaxLengthSeconds(60);
    const QString under = movie(QStringLiteral("under.mp4"), videoSpec(609));
    const QString over = movie(QStringLiteral("over.mp4"), videoSpec(610));

    QMVideo* refused = newVideo();
    const QMStatus tooLong = refused->importDataFromURL(QUrl::fromLocalFile(over));
    ASSERT_FALSE(tooLong.ok());
    EXPECT_TRUE(tooLong.error().is(QMErrorDomain, QMErrorCode(14)));
    EXPECT_TRUE(refused->md5().isEmpty());
    EXPECT_FALSE(refused->hasData().has_value());
    EXPECT_TRUE(filesIn(kVideoFolder).isEmpty());

    QMVideo* taken = newVideo();
    const QMStatus imported = taken->importDataFromURL(QUrl::fromLocalFile(under));
    ASSERT_TRUE(imported.ok()) << imported.error().description().toStdString();
    EXPECT_EQ(taken->hasData(), std::optional<bool>(true));
    EXPECT_NEAR(taken->durationValue(), 60.9, 0.05);
}

TEST_F(QMVideoImportTest, a_file_is_copied_under_its_digest_with_its_attributes_and_a_thumbnail)
{
    const QString source = movie(QStringLiteral("Clip.MOV"), videoSpec(15, 10, 90));
    const QByteArray bytes = videoFileBytes(source);
    QMVideo* video = newVideo();
    int calls = 0;
    video->importDataFromURL(QUrl::fromLocalFile(source), [&](std::optional<QMError> error) {
        ++calls;
        EXPECT_FALSE(error);
    });
    EXPECT_EQ(calls, 1) << "called before returning";
    EXPECT_EQ(video->type(), QStringLiteral("mov"));
    EXPECT_EQ(video->md5(), qm_MD5(bytes));
    EXPECT_EQ(filesIn(kVideoFolder), QStringList { qm_MD5(bytes) + QStringLiteral(".mov") });
    EXPECT_EQ(videoFileBytes(video->dataURL().toLocalFile()), bytes);
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(video->hasData(), std::optional<bool>(true));
    EXPECT_EQ(video->fileSizeValue(), bytes.size());
    EXPECT_NEAR(video->durationValue(), 1.5, 0.05);
    EXPECT_EQ(video->size(), QSizeF(16, 32)) << "the size as shown, turned upright";

    ASSERT_TRUE(waitFor([video] { return hasThumbnailWithData(video); }));
    EXPECT_EQ(QSize(video->thumbnail()->widthValue(), video->thumbnail()->heightValue()), QSize(14, 30))
        << "thumbnails lose one pixel on every side";
    EXPECT_FALSE(QImage(video->thumbnail()->dataURL().toLocalFile()).isNull());
}

TEST_F(QMVideoImportTest, the_type_comes_from_the_extension_only_when_unset)
{
    const struct {
        const char* name;
        QString typeBefore;
        QString typeAfter;
        const char* storedExtension;
    } cases[] = {
        { "a.mp4", QString(), QStringLiteral("mp4"), "mp4" },
        { "b.m4v", QString(), QString(), "mov" },
        { "c.mov", QStringLiteral("mp4"), QStringLiteral("mp4"), "mp4" },
    };
    int frames = 3;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString source = movie(QString::fromLatin1(row.name), videoSpec(frames++));
        QMVideo* video = newVideo();
        if (!row.typeBefore.isNull())
            video->setType(row.typeBefore);
        ASSERT_TRUE(video->importDataFromURL(QUrl::fromLocalFile(source)).ok());
        EXPECT_EQ(video->type(), row.typeAfter);
        EXPECT_EQ(video->dataURL().fileName(), video->md5() + QLatin1Char('.') + QLatin1String(row.storedExtension));
        EXPECT_TRUE(QFile::exists(video->dataURL().toLocalFile()));
    }
}

TEST_F(QMVideoImportTest, equal_files_share_one_file_and_the_stored_file_imports_in_place)
{
    const QString source = movie(QStringLiteral("same.mp4"), videoSpec(4));
    QMVideo* first = newVideo();
    ASSERT_TRUE(first->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    QMVideo* second = newVideo();
    ASSERT_TRUE(second->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    QMVideo* inPlace = newVideo();
    inPlace->setType(QStringLiteral("mp4"));
    ASSERT_TRUE(inPlace->importDataFromURL(first->dataURL()).ok());
    for (QMVideo* video : { second, inPlace }) {
        EXPECT_EQ(video->md5(), first->md5());
        EXPECT_EQ(video->hasData(), std::optional<bool>(true));
    }
    EXPECT_EQ(filesIn(kVideoFolder), QStringList { first->md5() + QStringLiteral(".mp4") });
    EXPECT_TRUE(waitFor([inPlace] { return hasThumbnailWithData(inPlace); }));
}

TEST_F(QMVideoImportTest, another_writers_entry_gets_no_thumbnail_from_a_file_but_does_from_bytes)
{
    const QString source = movie(QStringLiteral("theirs.mp4"), videoSpec(5));
    QMVideo* fromFile = newVideo(QStringLiteral("someone else"));
    QMVideo* fromBytes = newVideo(QStringLiteral("someone else"));
    ASSERT_TRUE(fromFile->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    ASSERT_TRUE(fromBytes->importData(videoFileBytes(source)).ok());
    EXPECT_EQ(fromBytes->type(), QStringLiteral("mp4"));
    ASSERT_TRUE(waitFor([fromBytes] { return hasThumbnailWithData(fromBytes); }));
    EXPECT_EQ(fromFile->thumbnail(), nullptr);
    EXPECT_EQ(fromFile->hasData(), std::optional<bool>(true));
}

TEST_F(QMVideoImportTest, bytes_always_take_type_mp4_and_a_failed_write_leaves_no_data)
{
    const QByteArray bytes = videoFileBytes(movie(QStringLiteral("bytes.mov"), videoSpec(3)));
    QMVideo* failing = newVideo();
    platform::AtomicFile::setHooks({ [](const QString&) { return EIO; } });
    const QMStatus failed = failing->importVideoData(bytes, false);
    platform::AtomicFile::setHooks({});
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failing->hasData().has_value());
    EXPECT_TRUE(failing->md5().isEmpty());
    EXPECT_TRUE(filesIn(kVideoFolder).isEmpty());

    QMVideo* video = newVideo();
    video->setType(QStringLiteral("mov"));
    ASSERT_TRUE(video->importVideoData(bytes, false).ok());
    EXPECT_EQ(video->type(), QStringLiteral("mp4"));
    EXPECT_EQ(video->hasData(), std::optional<bool>(true));
    EXPECT_EQ(video->dataURL().fileName(), qm_MD5(bytes) + QStringLiteral(".mp4"));
}

TEST_F(QMVideoImportTest, bytes_over_the_limit_keep_the_file_but_not_the_data_flag)
{
    QMPrefs::shared().setVideoMaxLengthSeconds(1);
    const QByteArray bytes = videoFileBytes(movie(QStringLiteral("long.mp4"), videoSpec(25)));
    QMVideo* video = newVideo();
    const QMStatus status = video->importVideoData(bytes, false);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().is(QMErrorDomain, QMErrorCode(14)));
    EXPECT_FALSE(video->hasData().has_value());
    EXPECT_EQ(filesIn(kVideoFolder), QStringList { qm_MD5(bytes) + QStringLiteral(".mp4") });
}

TEST_F(QMVideoImportTest, create_missing_media_mode_clears_hasData_and_keeps_the_shared_file)
{
    const QString source = movie(QStringLiteral("shared.mp4"), videoSpec(3));
    QMVideo* owner = newVideo();
    ASSERT_TRUE(owner->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    QMTempPrefs::shared().setCreateMissingMedia(true);
    QMVideo* video = newVideo();
    ASSERT_TRUE(video->importDataFromURL(QUrl::fromLocalFile(source)).ok());
    EXPECT_EQ(video->hasData(), std::optional<bool>(false));
    EXPECT_TRUE(QFile::exists(owner->dataURL().toLocalFile()));
}

TEST_F(QMVideoImportTest, only_a_thumbnail_known_to_lack_data_is_made_anew)
{
    const QString source = movie(QStringLiteral("thumbs.mp4"), videoSpec(3));
    const struct {
        const char* name;
        std::optional<bool> hasThumbnailData;
        bool remade;
    } cases[] = {
        { "no data", false, true },
        { "promised (unset)", std::nullopt, false },
        { "has data", true, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QMVideo* video = newVideo();
        ASSERT_TRUE(video->importVideoData(videoFileBytes(source), false).ok());
        QMPhotoThumbnail* old = QMPhotoThumbnail::insertInManagedObjectContext(&context());
        old->setHasThumbnailData(row.hasThumbnailData);
        video->setThumbnail(old);
        bool done = false;
        int calls = 0;
        video->generateThumbnailIfNeeded([&] {
            ++calls;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
        platform::DispatchQueue::drainMainQueue();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(video->thumbnail() != old, row.remade);
        if (row.remade) {
            EXPECT_TRUE(hasThumbnailWithData(video));
        }
    }
}

TEST_F(QMVideoImportTest, a_file_placed_by_the_entry_importer_is_processed_in_place)
{
    const QString source = movie(QStringLiteral("exported.mp4"), videoSpec(12));
    const QByteArray bytes = videoFileBytes(source);
    QMVideo* video = newVideo();
    video->setType(QStringLiteral("mp4"));
    video->setMd5(qm_MD5(bytes));
    ASSERT_TRUE(QFile::copy(source, video->dataURL().toLocalFile()));

    video->processFileDataFromJSONImportWithURL(video->dataURL());
    EXPECT_EQ(video->hasData(), std::optional<bool>(true));
    EXPECT_NEAR(video->durationValue(), 1.2, 0.05);
    EXPECT_EQ(video->size(), QSizeF(32, 16));
    EXPECT_TRUE(waitFor([video] { return hasThumbnailWithData(video); }));
}

TEST_F(QMVideoImportTest, a_failed_copy_is_reported_and_leaves_no_data)
{
    const QString source = movie(QStringLiteral("blocked.mp4"), videoSpec(3));
    QMVideo* video = newVideo();
    video->setType(QStringLiteral("mp4"));
    // Something that is no file stands where the copy goes.
    ASSERT_TRUE(QDir().mkpath(video->dataURLForMD5(qm_MD5(videoFileBytes(source))).toLocalFile()));

    const QMStatus status = video->importDataFromURL(QUrl::fromLocalFile(source));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain(), QMPOSIXErrorDomain);
    EXPECT_FALSE(video->hasData().has_value());
    EXPECT_TRUE(video->md5().isEmpty());
    EXPECT_EQ(filesIn(kVideoFolder).size(), 1) << "only the obstacle; no temporary file stays";
}

TEST(QMMediaMetadataLocationTest, latitude_and_longitude_are_read_at_fixed_positions)
{
    const struct {
        const char* text;
        std::optional<QMLocationCoordinate2D> place;
    } cases[] = {
        { "+48.8584+002.2945", QMLocationCoordinate2D { 48.8584, 2.2945 } },
        { "+48.8584+002.2945/", QMLocationCoordinate2D { 48.8584, 2.2945 } },
        { "+48.8584+002.2945+035.000/", QMLocationCoordinate2D { 48.8584, 2.2945 } },
        { "-33.8568+151.2153/", QMLocationCoordinate2D { -33.8568, 151.2153 } },
        // A fifth decimal of the longitude lies past its span.
        { "+48.8584+002.29456/", QMLocationCoordinate2D { 48.8584, 2.2945 } },
        // Out of range is not this reader's business.
        { "+98.0000+202.0000/", QMLocationCoordinate2D { 98.0, 202.0 } },
        // A fifth decimal of the latitude pushes a digit into the longitude.
        { "+48.85841+002.2945/", std::nullopt },
        { "+48.8584+002.294", std::nullopt },
        { "", std::nullopt },
        { "+48.8584 002.2945/", std::nullopt },
        { "north of the river", std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<QMLocationFix> fix = QMLocationFixFromISO6709(QString::fromUtf8(row.text));
        ASSERT_EQ(fix.has_value(), row.place.has_value());
        if (!fix)
            continue;
        EXPECT_DOUBLE_EQ(fix->coordinate.latitude, row.place->latitude);
        EXPECT_DOUBLE_EQ(fix->coordinate.longitude, row.place->longitude);
    }
    // A span that would end inside a character (a pair of UTF-16 halves).
    EXPECT_FALSE(QMLocationFixFromISO6709(
        QStringLiteral("+48.858") + QString::fromUcs4(U"\U0001F30D") + QStringLiteral("02.2945/")));
}

TEST_F(QMVideoImportTest, the_place_a_movie_states_becomes_its_location_even_over_one_set_before)
{
    avfixtures::MovieRecipe placed = videoSpec(5);
    placed.metadata = { { "location", "+48.8584+002.2945+035.000/" } };
    const QString source = movie(QStringLiteral("Placed.mp4"), placed);
    const QString plain = movie(QStringLiteral("Unplaced.mp4"), videoSpec(5));

    QMVideo* video = newVideo();
    video->assignLocation(QMLocationFix::withCoordinate(10, 20));
    QMVideo* unplaced = newVideo();
    unplaced->assignLocation(QMLocationFix::withCoordinate(10, 20));
    for (auto [attachment, path] : { std::pair { video, source }, std::pair { unplaced, plain } }) {
        int calls = 0;
        attachment->importDataFromURL(QUrl::fromLocalFile(path), [&](std::optional<QMError> error) {
            ++calls;
            EXPECT_FALSE(error);
        });
        EXPECT_EQ(calls, 1);
    }
    ASSERT_TRUE(video->location());
    EXPECT_NEAR(video->location()->coordinate().latitude, 48.8584, 1e-9);
    EXPECT_NEAR(video->location()->coordinate().longitude, 2.2945, 1e-9);
    EXPECT_FALSE(video->location()->timeZoneName().isEmpty());
    // Its own file again, as after a download: the same place, so the
    // location stays the object it was.
    QMLocation* stated = video->location();
    video->importAttributesIfNeededFromAsset(video->dataURL());
    EXPECT_EQ(video->location(), stated);
    ASSERT_TRUE(unplaced->location());
    EXPECT_EQ(unplaced->location()->coordinate(), (QMLocationCoordinate2D { 10, 20 }))
        << "a file without a place keeps it";
}

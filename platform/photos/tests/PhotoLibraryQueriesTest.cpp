// Fetching by date window and type, cloud identifiers across devices, the
// authorisation status, favourites, movies' facts, pictures and exports.

#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QThread>

namespace {

// Tests the photo library against files on disk: SetUp writes four pictures and a movie into a new
// scratch folder, and the tests open libraries over that folder through index paths they choose.
// Two index paths stand for two devices that see the same pictures. The capture times lie within
// about a second of each other, right at the edges of the second that starts at 12:00:00, and the
// window tests lean on that. Helpers reduce results to file names and look up mappings so that an
// absent key fails the test instead of being dereferenced.
QDateTime at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, ms));
}

// Gives each test its own files and two unused index paths. A failed ASSERT in SetUp keeps the
// test body from running on half a folder.
class PhotoLibraryQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir scratch(testsupport::makeScratchDirectory(QStringLiteral("photo-queries")));
        folder = scratch.filePath(QStringLiteral("Pictures"));
        index = scratch.filePath(QStringLiteral("device-a/index.json"));
        otherIndex = scratch.filePath(QStringLiteral("device-b/index.json"));
        const QDir pictures(folder);
        // In order of time the pictures are d (11:59:59.999), a (12:00:00.000), b (12:00:00.700)
        // and c (12:00:01.000), so name order and time order differ. The last argument for b and c
        // is the star rating; a and d have none.
        ASSERT_TRUE(photofixtures::writePicture(
            pictures.filePath(QStringLiteral("a.jpg")), photofixtures::capturedAt(at(12, 0, 0, 0))));
        ASSERT_TRUE(photofixtures::writePicture(
            pictures.filePath(QStringLiteral("b.jpg")), photofixtures::capturedAt(at(12, 0, 0, 700), 5)));
        ASSERT_TRUE(photofixtures::writePicture(
            pictures.filePath(QStringLiteral("c.jpg")), photofixtures::capturedAt(at(12, 0, 1, 0), 4)));
        ASSERT_TRUE(photofixtures::writePicture(
            pictures.filePath(QStringLiteral("d.jpg")), photofixtures::capturedAt(at(11, 59, 59, 999))));
        // Lies in a subfolder, so the tests that expect it also show that the scan goes below the
        // top folder.
        ASSERT_TRUE(photofixtures::writeMovie(pictures.filePath(QStringLiteral("clips/m.mp4")), 25));
    }

    QString folder;
    QString index;
    QString otherIndex;
};

// The result refers into `mappings`, so the caller must keep the hash in a variable for as long as
// it uses the result.
template <typename Key, typename Value>
const QMResult<Value>& mappingOf(const QHash<Key, QMResult<Value>>& mappings, const Key& key)
{
    const auto found = mappings.constFind(key);
    EXPECT_NE(found, mappings.constEnd());
    // Static because a reference to it is returned. An absent key records a failure and then
    // yields this error, so the test can go on.
    static const QMResult<Value> missing
        = QMError::fromRecord(QStringLiteral("test"), -1, { { QMLocalizedDescriptionKey, QStringLiteral("absent") } });
    return found == mappings.constEnd() ? missing : *found;
}

// Keeps the order of the assets, so comparing the names checks sorting as well as membership.
QStringList namesOf(const QList<platform::PhotoAsset>& assets)
{
    QStringList names;
    for (const platform::PhotoAsset& asset : assets)
        names.append(asset.originalFilename());
    return names;
}

} // namespace

TEST_F(PhotoLibraryQueriesTest, a_date_window_is_half_open_and_sorted_by_capture_time_to_the_millisecond)
{
    const platform::PhotoLibrary library(folder, index);
    platform::PhotoFetchOptions second;
    // The window is 12:00:00.000 up to but not including 12:00:01.000: a sits on the lower bound
    // and is in, c sits on the upper one and is out, d is a millisecond too early.
    second.createdFrom = at(12, 0, 0);
    second.createdBefore = at(12, 0, 1);
    EXPECT_EQ(namesOf(library.fetchAssets(second)), (QStringList { "a.jpg", "b.jpg" }));

    // The limit has to apply after filtering and sorting; cut earlier, the one asset left could be
    // b or none.
    second.fetchLimit = 1;
    EXPECT_EQ(namesOf(library.fetchAssets(second)), QStringList { "a.jpg" }) << "the earliest of the second";

    // Bounds are instants: the same window in UTC, from the kept scan.
    platform::PhotoFetchOptions utc;
    // From .500 to 1.001: a is now too early, b at .700 stays, and c at 1.000 comes in because the
    // end lies one millisecond after it.
    utc.createdFrom = at(12, 0, 0, 500).toUTC();
    utc.createdBefore = at(12, 0, 1, 1).toUTC();
    EXPECT_EQ(namesOf(library.fetchAssets(utc)), (QStringList { "b.jpg", "c.jpg" }));

    // With no dates set, the type alone decides.
    platform::PhotoFetchOptions movies;
    movies.mediaType = platform::PhotoMediaType::Video;
    EXPECT_EQ(namesOf(library.fetchAssets(movies)), QStringList { "m.mp4" });

    platform::PhotoFetchOptions before;
    // An unset start leaves the window open to the past. The end excludes a, taken exactly then,
    // and the type keeps the movie out whatever its date.
    before.createdBefore = at(12, 0, 0);
    before.mediaType = platform::PhotoMediaType::Image;
    EXPECT_EQ(namesOf(library.fetchAssets(before)), QStringList { "d.jpg" });
}

TEST_F(PhotoLibraryQueriesTest, a_fetch_sees_a_file_added_after_the_last_scan)
{
    const platform::PhotoLibrary library(folder, index);
    platform::PhotoFetchOptions window;
    window.createdFrom = at(13, 0, 0);
    window.createdBefore = at(14, 0, 0);
    // This first fetch makes the library scan the folder before the new file exists.
    EXPECT_TRUE(library.fetchAssets(window).isEmpty());
    // The file goes into an existing subfolder, which leaves the top folder's own modification
    // time as it was; a check of that time alone would miss it.
    ASSERT_TRUE(photofixtures::writePicture(
        QDir(folder).filePath(QStringLiteral("clips/late.jpg")), photofixtures::capturedAt(at(13, 30, 0))));
    EXPECT_EQ(namesOf(library.fetchAssets(window)), QStringList { "late.jpg" });
}

TEST_F(PhotoLibraryQueriesTest, cloud_identifiers_are_the_same_on_another_device_and_map_back_to_its_local_ones)
{
    const platform::PhotoLibrary here(folder, index);
    const platform::PhotoLibrary there(folder, otherIndex);
    const QList<platform::PhotoAsset> assets = here.allAssets();
    QStringList locals;
    for (const platform::PhotoAsset& asset : assets)
        locals.append(asset.localIdentifier);
    // An identifier from no library, to see that one bad entry gets its own error and the others
    // still map.
    locals.append(QStringLiteral("NOT-GIVEN-OUT"));

    const auto clouds = here.cloudIdentifierMappings(locals);
    ASSERT_EQ(clouds.size(), locals.size());
    EXPECT_FALSE(mappingOf(clouds, QStringLiteral("NOT-GIVEN-OUT")).ok());
    EXPECT_EQ(mappingOf(clouds, QStringLiteral("NOT-GIVEN-OUT")).error().code(),
        platform::PhotoLibraryErrorIdentifierNotFound);

    // Built in the order of `assets`, so the same index means the same picture in both lists
    // below; the unknown identifier goes last, outside that range.
    QList<platform::PhotoCloudIdentifier> cloudList;
    for (const platform::PhotoAsset& asset : assets)
        cloudList.append(mappingOf(clouds, asset.localIdentifier).value());
    cloudList.append(platform::PhotoCloudIdentifier { QStringLiteral("UNKNOWN") });

    // The other device never listed the folder: the mapping lists it.
    const auto mappedThere = there.localIdentifierMappings(cloudList);
    const QList<platform::PhotoAsset> thereAssets = there.allAssets();
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const QString localThere = mappingOf(mappedThere, cloudList[i]).value();
        EXPECT_NE(localThere, assets[i].localIdentifier) << "local identifiers are the device's own";
        // Both libraries read the same folder, so the path shows that the identifier came back to
        // the same picture.
        EXPECT_EQ(there.fetchAsset(localThere)->filePath, assets[i].filePath);
    }
    EXPECT_EQ(mappingOf(mappedThere, cloudList.last()).error().code(), platform::PhotoLibraryErrorIdentifierNotFound);
}

TEST_F(PhotoLibraryQueriesTest, the_library_is_denied_without_its_folder)
{
    EXPECT_EQ(
        platform::PhotoLibrary(folder, index).authorizationStatus(), platform::PhotoAuthorizationStatus::Authorized);
    // The index path is a usable one; the folder is what is missing.
    const platform::PhotoLibrary gone(folder + QStringLiteral("/none"), index);
    EXPECT_EQ(gone.authorizationStatus(), platform::PhotoAuthorizationStatus::Denied);
    EXPECT_TRUE(gone.fetchAssets(platform::PhotoFetchOptions {}).isEmpty());
    const auto mapped = gone.localIdentifierMappings({ platform::PhotoCloudIdentifier { QStringLiteral("X") } });
    // The error is "not authorised" rather than "not found", so a caller can tell a closed library
    // from an unknown identifier.
    EXPECT_EQ(mappingOf(mapped, platform::PhotoCloudIdentifier { QStringLiteral("X") }).error().code(),
        platform::PhotoLibraryErrorNotAuthorized);
}

TEST_F(PhotoLibraryQueriesTest, five_stars_make_a_favourite_and_movies_know_their_length_size_and_first_frame)
{
    const platform::PhotoLibrary library(folder, index);
    QHash<QString, platform::PhotoAsset> byName;
    for (const platform::PhotoAsset& asset : library.allAssets())
        byName.insert(asset.originalFilename(), asset);
    EXPECT_TRUE(byName.value(QStringLiteral("b.jpg")).isFavorite);
    EXPECT_FALSE(byName.value(QStringLiteral("c.jpg")).isFavorite) << "four stars";
    EXPECT_FALSE(byName.value(QStringLiteral("a.jpg")).isFavorite);

    const platform::PhotoAsset movie = byName.value(QStringLiteral("m.mp4"));
    // The movie was written with 25, which comes out as about 2.5 seconds; the tolerance leaves
    // room for the container's rounding.
    EXPECT_NEAR(movie.durationSeconds, 2.5, 0.05);
    EXPECT_EQ(movie.pixelSize, QSize(64, 32));
    const QByteArray still = library.imageDataForAsset(movie).value();
    EXPECT_EQ(QImage::fromData(still).size(), QSize(64, 32));
    // For a picture the image data is the file's own bytes, with no second encoding; for the movie
    // above it is a still.
    EXPECT_EQ(library.imageDataForAsset(byName.value(QStringLiteral("a.jpg"))).value(),
        library.dataForAsset(byName.value(QStringLiteral("a.jpg"))).value());

    const QString exported = QDir(folder).filePath(QStringLiteral("../exported.mov"));
    // A file already stands at the target, so the export must overwrite it in full: bytes left
    // over from it would break the comparison below.
    ASSERT_TRUE(photofixtures::writeFile(exported, QByteArray(100000, 'x')));
    ASSERT_TRUE(library.exportVideo(movie, exported).ok());
    QFile copy(exported);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), library.dataForAsset(movie).value()) << "the export replaces what was there";
}

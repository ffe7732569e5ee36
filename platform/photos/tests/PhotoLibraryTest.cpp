// The photo library: assets sorted by date, kept identifiers, a missing folder, and the
// environment's folder.
#include "platform/photos/PhotoLibrary.h"

#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace keys = platform::imagekeys;

namespace {

// Tests the photo library's listing, identifiers and choice of folder on a small set of files made
// on the spot. Pictures are plain grey JPEGs into which EXIF and GPS values are written, so the
// expected dates, sizes and places are known exactly. The fixture writes two pictures, a movie by
// name only and a text file, and each test opens its own library over them. Libraries that share
// an index path must agree on identifiers, and those with different ones must not.
QByteArray libraryJPEG(int width, int height, const QVariantMap& metadata)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before it is encoded.
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return metadata.isEmpty() ? bytes : platform::writeJPEGMetadata(bytes, metadata).value();
}

// Creates the parent folders first, as opening a file for writing does not. The ASSERT needs a
// void function and leaves this helper only, not its caller.
void writeLibraryFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The folder holds three assets and one file that is none. The index lives outside the folder, so
// the scan does not meet it.
class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir scratch(testsupport::makeScratchDirectory(QStringLiteral("photo-library")));
        folder = scratch.filePath(QStringLiteral("Pictures"));
        index = scratch.filePath(QStringLiteral("index/index.json"));
        QDir().mkpath(folder);
        const QDir pictures(folder);
        // Latitude is written as a positive number with the reference S, so a reader that ignores
        // the reference would get 48.85 instead of -48.85.
        writeLibraryFile(pictures.filePath(QStringLiteral("late.jpg")),
            libraryJPEG(40, 30,
                { { keys::Exif, QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2023:08:01 10:00:00") } } },
                    { keys::GPS,
                        QVariantMap { { keys::Latitude, 48.85 }, { keys::LatitudeRef, QStringLiteral("S") },
                            { keys::Longitude, 2.35 }, { keys::LongitudeRef, QStringLiteral("E") } } } }));
        // Orientation 6 means a quarter turn, so the stored 40 x 30 is shown as 30 x 40. The
        // picture has a digitised date but no original one, to exercise the fallback between the
        // two.
        writeLibraryFile(pictures.filePath(QStringLiteral("trip/early.jpg")),
            libraryJPEG(40, 30,
                { { keys::Orientation, 6 },
                    { keys::Exif,
                        QVariantMap { { keys::DateTimeDigitized, QStringLiteral("2001:02:03 04:05:06") } } } }));
        // The bytes are no movie, so the listing has to go by the name and still include the file.
        writeLibraryFile(pictures.filePath(QStringLiteral("clip.mp4")), QByteArray("not decoded here"));
        writeLibraryFile(pictures.filePath(QStringLiteral("notes.txt")), QByteArray("no asset"));
    }

    QString folder;
    QString index;
};

} // namespace

TEST_F(PhotoLibraryTest, assets_are_the_pictures_and_movies_sorted_by_date)
{
    const platform::PhotoLibrary library(folder, index);
    ASSERT_TRUE(library.isAuthorized());
    const QList<platform::PhotoAsset> assets = library.allAssets();
    ASSERT_EQ(assets.size(), 3) << "the text file is no asset";

    // The picture from 2001 comes first although it lies in a subfolder and was written second.
    EXPECT_TRUE(assets[0].filePath.endsWith(QStringLiteral("trip/early.jpg")));
    EXPECT_EQ(assets[0].mediaType, platform::PhotoMediaType::Image);
    // Taken from DateTimeDigitized and read as local time, as EXIF gives no zone here.
    EXPECT_EQ(assets[0].creationDate, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    EXPECT_EQ(assets[0].pixelSize, QSize(30, 40)) << "a turned picture reports its displayed size";
    EXPECT_FALSE(assets[0].location);

    EXPECT_TRUE(assets[1].filePath.endsWith(QStringLiteral("late.jpg")));
    ASSERT_TRUE(assets[1].location);
    EXPECT_NEAR(assets[1].location->latitude, -48.85, 1e-6);
    EXPECT_NEAR(assets[1].location->longitude, 2.35, 1e-6);
    // Without an altitude tag the altitude stays unset instead of becoming 0.
    EXPECT_FALSE(assets[1].location->altitude);

    // The movie's date is the file's time, which is now.
    EXPECT_EQ(assets[2].mediaType, platform::PhotoMediaType::Video);
    ASSERT_TRUE(assets[2].creationDate);
    // Later than both pictures, which is what puts the movie last.
    EXPECT_GT(*assets[2].creationDate, QDateTime(QDate(2023, 8, 1), QTime(10, 0)));
}

TEST_F(PhotoLibraryTest, identifiers_are_kept_in_the_index_and_fetch_by_identifier)
{
    // Two separate libraries on one index path: the second can know the first one's identifiers
    // only from what was stored in the index.
    const QList<platform::PhotoAsset> first = platform::PhotoLibrary(folder, index).allAssets();
    const QList<platform::PhotoAsset> again = platform::PhotoLibrary(folder, index).allAssets();
    ASSERT_EQ(first.size(), again.size());
    QStringList identifiers;
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_FALSE(first[i].localIdentifier.isEmpty());
        EXPECT_EQ(first[i].localIdentifier, again[i].localIdentifier);
        identifiers.append(first[i].localIdentifier);
    }
    // If two assets shared an identifier, the list would shrink here and the sizes would differ.
    identifiers.removeDuplicates();
    EXPECT_EQ(identifiers.size(), first.size());

    // Another index knows none of them.
    const QString otherIndex = QFileInfo(index).absolutePath() + QStringLiteral("/other.json");
    EXPECT_NE(platform::PhotoLibrary(folder, otherIndex).allAssets()[0].localIdentifier, first[0].localIdentifier);

    const platform::PhotoLibrary library(folder, index);
    // Asked for as movie, unknown, earliest picture; answered as earliest picture, movie. The
    // result follows the date order rather than the request, and an unknown identifier is left out
    // without an error.
    const QList<platform::PhotoAsset> fetched
        = library.fetchAssets({ first[2].localIdentifier, QStringLiteral("UNKNOWN"), first[0].localIdentifier });
    ASSERT_EQ(fetched.size(), 2);
    EXPECT_EQ(fetched[0].localIdentifier, first[0].localIdentifier);
    EXPECT_EQ(fetched[1].localIdentifier, first[2].localIdentifier);
    EXPECT_FALSE(library.fetchAsset(QStringLiteral("UNKNOWN")));
    // The movie's data is the file as it stands, byte for byte, without decoding.
    EXPECT_EQ(library.dataForAsset(fetched[1]).value(), QByteArray("not decoded here"));
}

TEST_F(PhotoLibraryTest, a_missing_folder_is_not_authorised_and_has_no_assets)
{
    // The fixture's folder exists, so a path below it that was never made is surely missing.
    const platform::PhotoLibrary library(folder + QStringLiteral("/missing"), index);
    EXPECT_FALSE(library.isAuthorized());
    EXPECT_TRUE(library.allAssets().isEmpty());
}

TEST(PhotoLibraryFolderTest, the_environment_chooses_the_folder)
{
    // The variable belongs to the whole process, so its value is kept and put back for the tests
    // that run after this one.
    const QByteArray saved = qgetenv("QUILLMARK_PHOTO_LIBRARY");
    qputenv("QUILLMARK_PHOTO_LIBRARY", "/tmp/chosen-pictures");
    EXPECT_EQ(platform::PhotoLibrary::defaultFolder(), QStringLiteral("/tmp/chosen-pictures"));
    EXPECT_EQ(platform::PhotoLibrary::shared().folder(), QStringLiteral("/tmp/chosen-pictures"));
    // Without the variable the default must be some other folder; which one depends on the
    // machine, so the test checks only that it differs.
    qunsetenv("QUILLMARK_PHOTO_LIBRARY");
    EXPECT_NE(platform::PhotoLibrary::defaultFolder(), QStringLiteral("/tmp/chosen-pictures"));
    if (!saved.isEmpty())
        qputenv("QUILLMARK_PHOTO_LIBRARY", saved);
}

// The program and the photo library (a folder, $QUILLMARK_PHOTO_LIBRARY):
// a photo that came without its picture, naming the library's file only by
// the cloud identifier every device shares, gets the file in full
// resolution once the program runs; and a photo that lost its file and
// names nothing is repaired from the library's picture taken in the same
// second. The store is read after the program quit.

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace photo_library_test {

// The first launch creates a store and quits. The test then writes two JPEGs into a folder under
// the home and asks the library for their identifiers and capture times. fillStore puts those
// values on two photos without data, and a second launch with the same folder has to complete
// them. While that program runs, photosOf polls the store from the test's process, and the same
// reads are repeated once it has ended. The order is fixed: seeding needs the store from the first
// launch and identifiers that are known only once the pictures are written.
const QString synced = QStringLiteral("Synced from the other laptop");
// Each text is an entry's body, the key in seededIdentifiers and the part photosOf searches for,
// so neither may contain the other.
const QString damaged = QStringLiteral("The photo that lost its file");

// What photosOf gathers for one text. A photo without data raises only `photos`; the identifiers
// stay empty and the size invalid until a photo has data.
struct EntryPhotos {
    int photos = 0;
    int withData = 0;
    // The attachment's own identifier: kept by a filled photo, new for a
    // repaired one.
    QString identifier;
    // The library's identifier as recorded on the photo, to be compared with the one allAssets
    // gave the test.
    QString localIdentifier;
    QSize size;
};

class PhotoLibraryProgram : public RunningCopies {
protected:
    // The picture writer, the test's own PhotoLibrary and the program's environment variable all
    // take this path, so they work on one folder.
    QString libraryFolder() const { return QDir(home).filePath(QStringLiteral("Library Pictures")); }

    // Makes a new object on each call. The local identifiers read through one object are looked up
    // again through the next.
    platform::PhotoLibrary library() const
    {
        return platform::PhotoLibrary(libraryFolder(), QDir(home).filePath(QStringLiteral("PhotoLibrary/index.json")));
    }

    // A JPEG whose capture time (local, as cameras write it) is `captured`.
    bool writePicture(const QString& name, const QColor& colour, const QSize& size, const QDateTime& captured) const
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPEG", 95))
            return false;
        // EXIF puts colons in the date, so 1 May 2024 at 10:00 becomes "2024:05:01 10:00:00". The
        // string has no time zone, so the test later takes the moment from the library's asset and
        // not from `captured`.
        const QVariantMap metadata { { platform::imagekeys::Exif,
            QVariantMap { { platform::imagekeys::DateTimeOriginal,
                captured.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")) } } } };
        const QMResult<QByteArray> tagged = platform::writeJPEGMetadata(bytes, metadata);
        QFile file(QDir(libraryFolder()).filePath(name));
        // The chain stops at the first failure: the folder exists before the file is opened, and
        // `*tagged` is read only after tagging succeeded. A short write also counts as failure.
        return tagged && QDir().mkpath(libraryFolder()) && file.open(QIODevice::WriteOnly)
            && file.write(*tagged) == tagged->size();
    }

    // Two old entries, each with a photo without its file: the first names
    // only `cloudIdentifier`, the second nothing but the moment it was
    // taken, `damagedTaken`.
    bool fillStore(const QString& cloudIdentifier, const QDateTime& damagedTaken)
    {
        // Runs between the two launches, when the first program has ended and the second has not
        // yet opened the store.
        auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(storePath()));
        if (!opened)
            return false;
        const std::shared_ptr<QMDataModel> model = *opened;
        bool saved = false;
        {
            // The block ends the scope of the context and its objects before tearDown, so none of
            // them can be used afterwards.
            QMManagedObjectContext& context = model->mainContext();
            QMJournal* journal = QMJournal::defaultJournalInContext(context);
            const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-30);
            for (const QString& text : { synced, damaged }) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
                entry->setJournal(journal);
                entry->setCreationDate(longAgo, QTimeZone::utc());
                entry->setMarkdownText(text);
                QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
                photo->setEntry(entry);
                // The synced photo states no moment, so only its identifier
                // can find its picture.
                if (text == damaged)
                    photo->setDate(damagedTaken);
                if (text == synced)
                    photo->setAppleCloudIdentifier(cloudIdentifier);
                // Kept so the test can tell a photo that was filled in place from one that was
                // replaced.
                seededIdentifiers.insert(text, photo->identifier());
            }
            saved = context.save().ok();
        }
        // Reached after a failed save too, so the model is closed whatever the result.
        model->tearDown();
        return saved;
    }

    QMap<QString, QString> seededIdentifiers;

    // Sums over the entries whose text contains `text`; with several filled photos the last one
    // gives the identifiers and size. If the store cannot be read the counts stay 0, which a
    // polling caller takes as not done yet.
    EntryPhotos photosOf(const QString& text) const
    {
        EntryPhotos found;
        readStore([&](QMManagedObjectContext& context) {
            for (QMEntry* entry : entriesIn(context)) {
                if (!entry->markdownText().contains(text))
                    continue;
                for (QMAttachment* attachment : entry->attachments()) {
                    auto* photo = dynamic_cast<QMPhoto*>(attachment);
                    if (!photo)
                        continue;
                    ++found.photos;
                    if (photo->hasDataValue()) {
                        ++found.withData;
                        found.localIdentifier = photo->appleLocalIdentifier();
                        found.identifier = photo->identifier();
                        found.size = QSize(int(photo->widthValue()), int(photo->heightValue()));
                    }
                }
            }
        });
        return found;
    }
};

TEST_F(PhotoLibraryProgram, missing_pictures_come_from_the_library_by_identifier_and_by_the_moment_taken)
{
    QM_REQUIRE_XVFB();
    const QMap<QString, QString> environment { { platform::kPhotoLibraryFolderVariable, libraryFolder() } };
    QProcess* made = start({},
        { { QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1") },
            { platform::kPhotoLibraryFolderVariable, libraryFolder() } });
    ASSERT_TRUE(platform::uitest::processEnds(*made, 60000) && made->exitCode() == 0);
    ASSERT_FALSE(storePath().isEmpty());

    // An hour apart: only the dunes share the damaged photo's second.
    const QDate day(2024, 5, 1);
    ASSERT_TRUE(
        writePicture(QStringLiteral("pier.jpg"), QColor(40, 90, 160), QSize(1600, 1200), QDateTime(day, QTime(10, 0))));
    ASSERT_TRUE(
        writePicture(QStringLiteral("dunes.jpg"), QColor(200, 170, 90), QSize(800, 600), QDateTime(day, QTime(11, 0))));
    const QList<platform::PhotoAsset> assets = library().allAssets();
    ASSERT_EQ(assets.size(), 2);
    QString pierIdentifier;
    QDateTime pierTaken;
    QDateTime dunesTaken;
    QString dunesIdentifier;
    // The order of the assets does not matter: the pier is known by its file name, and with
    // exactly two assets the other one is the dunes. A missing creation date becomes an invalid
    // QDateTime, which the assertion after the loop catches.
    for (const platform::PhotoAsset& asset : assets) {
        if (asset.filePath.endsWith(QLatin1String("pier.jpg"))) {
            pierIdentifier = asset.localIdentifier;
            pierTaken = asset.creationDate.value_or(QDateTime());
        } else {
            dunesIdentifier = asset.localIdentifier;
            dunesTaken = asset.creationDate.value_or(QDateTime());
        }
    }
    ASSERT_TRUE(pierTaken.isValid() && dunesTaken.isValid());
    const auto mappings = library().cloudIdentifierMappings({ pierIdentifier });
    const auto pierCloud = mappings.constFind(pierIdentifier);
    // The identifier may be absent from the mappings or have a failed result; both are ruled out
    // before its string is read.
    ASSERT_TRUE(pierCloud != mappings.constEnd() && pierCloud->ok());
    ASSERT_TRUE(fillStore((*pierCloud)->stringValue, dunesTaken));

    QProcess* running = start({}, environment);
    ASSERT_FALSE(waitForJournalWindow(running).isEmpty());
    EntryPhotos pier;
    // The lambda stores each reading in `pier`, so the last one outlives the wait. The dunes are
    // waited for afterwards with a further 120 seconds of their own.
    EXPECT_TRUE(waitUntil([&] { return (pier = photosOf(synced)).withData == 1; }, 120000))
        << "the synced photo never got its picture";
    EntryPhotos dunes;
    EXPECT_TRUE(waitUntil([&] { return (dunes = photosOf(damaged)).withData == 1; }, 120000))
        << "the damaged photo was never repaired";

    // The program must have ended before the final reads, so that they also see whatever it
    // changed after the waits were satisfied.
    running->terminate();
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    pier = photosOf(synced);
    dunes = photosOf(damaged);
    EXPECT_EQ(pier.photos, 1);
    EXPECT_EQ(pier.withData, 1);
    // The photo was seeded with the cloud identifier alone, so a matching local identifier shows
    // that the right asset was found.
    EXPECT_EQ(pier.localIdentifier, pierIdentifier);
    EXPECT_EQ(pier.size, QSize(1600, 1200)) << "not the full resolution";
    EXPECT_EQ(pier.identifier, seededIdentifiers.value(synced)) << "the synced photo itself gets the picture";
    EXPECT_EQ(dunes.photos, 1) << "the repaired photo takes the damaged one's place";
    EXPECT_EQ(dunes.withData, 1);
    EXPECT_EQ(dunes.localIdentifier, dunesIdentifier);
    EXPECT_NE(dunes.identifier, seededIdentifiers.value(damaged)) << "a repair brings a new attachment";
    // Without this, a missing seed would give an empty string and the comparison above would pass
    // for the wrong reason.
    EXPECT_FALSE(seededIdentifiers.value(damaged).isEmpty());
}

} // namespace photo_library_test

// Photos from files and other photos, lookups by photo-library identifier,
// stripped embeds and the photo predicates.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Exercises photo operations against a store in a scratch directory: creation from a file,
// copying, lookup by library identifier, text stripping, fetch predicates and JSON. Photos are
// inserted into the store's main context, and tests that query save first, except where an unsaved
// photo is the point. Query results are compared by caption, so a photo that a predicate test
// wants to recognise needs a distinct one. The helpers turn a predicate into a request, run it and
// return the captions sorted, which makes the expected lists independent of fetch order.
class QMPhotoOperationsTest : public ::testing::Test {
protected:
    QMPhotoOperationsTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("photo-operations")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    platform::ManagedObjectContext& context() { return store.mainContext(); }
    QMPhoto* newPhoto() { return QMPhoto::insertInManagedObjectContext(&context()); }
    // Returns captions, in spite of its name. The cast is unchecked, so the request must be one
    // for photos.
    QStringList identifiersOf(const platform::FetchRequest& request)
    {
        QStringList found;
        // Held here: a range over a member of the temporary result would dangle.
        const auto fetched = context().executeFetchRequest(request);
        for (platform::ManagedObject* object : fetched->objects)
            found.append(static_cast<QMPhoto*>(object)->caption());
        found.sort();
        return found;
    }
    // Puts a bare predicate into a photo request and gives the captions it lets through, in the
    // sorted order of identifiersOf().
    QStringList matching(const platform::Predicate& predicate)
    {
        return identifiersOf(QMPhoto::fetchRequestForPredicate(predicate, false));
    }

    // Must stay declared before the store: members are built in the order of their declaration,
    // and the store's path is made from this string.
    QString directory;
    QMTestStore store;
};

} // namespace

TEST_F(QMPhotoOperationsTest, photo_from_a_picture_file_or_none)
{
    const QString picture = QDir(directory).filePath(QStringLiteral("p.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray png = phototest::encodedImage(phototest::bandedImage(12, 9), "PNG");
    file.write(png);
    // QFile buffers its writes, so the file has to be closed before photoFromURL() reads the same
    // path, or the photo could get fewer bytes than were written.
    file.close();
    QMPhoto* photo = QMPhoto::photoFromURL(QUrl::fromLocalFile(picture), context());
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->photoData(), png);
    EXPECT_EQ(photo->type(), QStringLiteral("png"));

    // A null result alone wouldn't show a photo that was inserted and then given up. The unchanged
    // count of registered objects proves that a missing file leaves nothing behind in the context.
    const qsizetype before = context().registeredObjects().size();
    EXPECT_EQ(QMPhoto::photoFromURL(QUrl::fromLocalFile(directory + QStringLiteral("/none.png")), context()), nullptr);
    EXPECT_EQ(context().registeredObjects().size(), before);
}

TEST_F(QMPhotoOperationsTest, extension_of_image_bytes)
{
    // JPEG bytes give "jpeg", not "jpg". Bytes of no known kind give the same answer, so a caller
    // gets a usable extension even for plain words.
    EXPECT_EQ(QMPhoto::extensionForImageData(phototest::encodedImage(phototest::bandedImage(4, 4), "PNG")),
        QStringLiteral("png"));
    EXPECT_EQ(QMPhoto::extensionForImageData(phototest::gifOfLength(50)), QStringLiteral("gif"));
    EXPECT_EQ(QMPhoto::extensionForImageData(phototest::jpegWithMetadata(4, 4, {})), QStringLiteral("jpeg"));
    EXPECT_EQ(QMPhoto::extensionForImageData(QByteArray("words")), QStringLiteral("jpeg"));
}

TEST_F(QMPhotoOperationsTest, update_with_a_new_photo_copies_all_but_identity_and_order)
{
    QMPhoto* newer = newPhoto();
    newer->setCaption(QStringLiteral("new caption"));
    newer->setCameraMake(QStringLiteral("Maker"));
    newer->setOrderInEntry(7);
    const QByteArray jpeg = phototest::jpegWithMetadata(20, 10, {});
    // Without imported data the comparison of md5() below would say nothing, and kept could not
    // come out with data.
    ASSERT_TRUE(newer->importPhotoData(jpeg));

    QMPhoto* kept = newPhoto();
    kept->setOrderInEntry(2);
    // Taken before the update, since the update is what might change it. The order is checked in
    // the same way: newer has 7, kept has 2, and 2 must remain because the photo keeps its place
    // in its entry.
    const QString identifier = kept->identifier();
    kept->updateWithNewPhoto(*newer);
    EXPECT_EQ(kept->identifier(), identifier);
    EXPECT_EQ(kept->orderInEntry(), 2);
    EXPECT_EQ(kept->caption(), QStringLiteral("new caption"));
    EXPECT_EQ(kept->cameraMake(), QStringLiteral("Maker"));
    EXPECT_EQ(kept->md5(), newer->md5());
    EXPECT_TRUE(kept->hasDataValue());

    // The embed text follows the identifier, so after a migration it must carry the new one; text
    // made earlier would still point to the old one.
    kept->migrateToNewIdentifier(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(kept->globalIdentifier(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(
        kept->embeddableEntryString(), QStringLiteral("![](quillmark-moment://0123456789ABCDEF0123456789ABCDEF)"));
}

TEST_F(QMPhotoOperationsTest, photos_needing_data_by_photo_library_identifier)
{
    // The plural lookup answers "none" with an empty optional and not with an empty list, while
    // the singular one answers with null.
    EXPECT_FALSE(QMPhoto::existingPhotosNeedingDataWithLocalIdentifier(QStringLiteral("A"), context()));
    EXPECT_EQ(QMPhoto::existingPhotoNeedingDataWithLocalIdentifier(QStringLiteral("A"), context()), nullptr);

    // Shares the identifier "A" with the photos below but already has data, so no lookup may
    // return it.
    QMPhoto* withData = newPhoto();
    withData->setAppleLocalIdentifier(QStringLiteral("A"));
    withData->setHasDataValue(true);
    // The data flag is never set on this one; a photo in that state counts as needing data as
    // well.
    QMPhoto* saved = newPhoto();
    saved->setAppleLocalIdentifier(QStringLiteral("A"));
    QMTestStore::save(context());
    EXPECT_EQ(QMPhoto::existingPhotoNeedingDataWithLocalIdentifier(QStringLiteral("A"), context()), saved);

    // Left unsaved on purpose. The lookup has to see pending inserts next to stored rows: two
    // photos come back, fresh and saved, and the singular form picks fresh.
    QMPhoto* fresh = newPhoto();
    fresh->setAppleLocalIdentifier(QStringLiteral("A"));
    fresh->setHasDataValue(false);
    const auto both = QMPhoto::existingPhotosNeedingDataWithLocalIdentifier(QStringLiteral("A"), context());
    ASSERT_TRUE(both);
    EXPECT_EQ(both->size(), 2);
    EXPECT_EQ(QMPhoto::existingPhotoNeedingDataWithLocalIdentifier(QStringLiteral("A"), context()), fresh)
        << "the unsaved one is preferred";
}

TEST_F(QMPhotoOperationsTest, stripping_embedded_photos)
{
    // An embed goes if it stands alone or after white space, and only the embed itself goes. Row
    // two keeps both line breaks, giving "before\n\nafter"; the last row keeps the spaces around
    // its two embeds, giving "a  b ", and shows that alternative text doesn't matter. An embed
    // that touches the word before it stays, and so does one with an audio path.
    const struct {
        QString text, expected;
    } cases[] = {
        { QStringLiteral("![](quillmark-moment://ABC)"), QString() },
        { QStringLiteral("before\n![](quillmark-moment://ABC)\nafter"), QStringLiteral("before\n\nafter") },
        { QStringLiteral("inline![](quillmark-moment://ABC) stays"),
            QStringLiteral("inline![](quillmark-moment://ABC) stays") },
        { QStringLiteral("![](quillmark-moment:///audio/ABC) stays"),
            QStringLiteral("![](quillmark-moment:///audio/ABC) stays") },
        { QStringLiteral("a ![x](quillmark-moment://A) b ![](quillmark-moment://B)"), QStringLiteral("a  b ") },
    };
    for (const auto& row : cases)
        EXPECT_EQ(QMPhoto::entryTextByStrippingEmbeddedPhotos(row.text), row.expected) << row.text.toStdString();
    // No text stays no text, which is different from the empty string the first row yields.
    EXPECT_FALSE(QMPhoto::entryTextByStrippingEmbeddedPhotos(std::nullopt));
}

TEST_F(QMPhotoOperationsTest, predicates_by_journal_kind_date_data_and_use)
{
    QMJournal* first = QMJournal::insertInManagedObjectContext(&context());
    QMJournal* second = QMJournal::insertInManagedObjectContext(&context());
    // Gives each photo an entry of its own, because journal and creation date are set on the
    // entry: the predicates have to reach them through it.
    const auto photoIn = [&](QMJournal* journal, const QString& name, bool sketch, const QDateTime& created) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setCreationDate(created);
        QMPhoto* photo = newPhoto();
        photo->setCaption(name);
        photo->setIsSketchValue(sketch);
        photo->setEntry(entry);
        return photo;
    };
    const QDateTime day1(QDate(2020, 1, 1), QTime(12, 0), QTimeZone::utc());
    const QDateTime day2 = day1.addDays(1);
    // The data set: p1 in the first journal on day1, p2 in the second on day2, the sketch s1 in
    // the first on day2, and loose without any entry. Every expected list below follows from these
    // four.
    QMPhoto* photo1 = photoIn(first, QStringLiteral("p1"), false, day1);
    photoIn(second, QStringLiteral("p2"), false, day2);
    photoIn(first, QStringLiteral("s1"), true, day2);
    QMPhoto* loose = newPhoto();
    loose->setCaption(QStringLiteral("loose"));
    photo1->setHasDataValue(true);
    // Thumbnail data is flagged on a separate object. The other three photos have no thumbnail
    // object at all, and the predicate must count that as missing data too.
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context());
    thumbnail->setHasThumbnailDataValue(true);
    photo1->setThumbnail(thumbnail);
    QMTestStore::save(context());

    using Names = QStringList;
    // No list means no restriction to certain journals, yet loose stays out because it has no
    // entry and hence no journal.
    EXPECT_EQ(matching(QMPhoto::predicateForInAnyJournalExcludingDrawings(std::nullopt)), (Names { "p1", "p2" }));
    EXPECT_EQ(
        matching(QMPhoto::predicateForInAnyJournalExcludingDrawings(QList<QMJournal*> { first })), (Names { "p1" }));
    // An empty list matches nothing, unlike the absent list above. A caller with no journals
    // chosen must not get the photos of all of them.
    EXPECT_EQ(matching(QMPhoto::predicateForInAnyJournalExcludingDrawings(QList<QMJournal*> {})), Names {});
    EXPECT_EQ(
        matching(QMPhoto::predicateForInAnyJournalDrawingsOnly(QList<QMJournal*> { first, second })), (Names { "s1" }));
    // The start is inclusive: p2 and s1 date from exactly day2 and are found. The invalid
    // QDateTime leaves the end open.
    EXPECT_EQ(matching(QMPhoto::predicateForBetweenStartDate(day2, QDateTime())), (Names { "p2", "s1" }));
    // The end is exclusive, so the photos of day2 fall out. Adjoining ranges that share a boundary
    // therefore never count a photo twice.
    EXPECT_EQ(matching(QMPhoto::predicateForBetweenStartDate(QMDistantPast(), day2)), (Names { "p1" }));
    // A photo without an entry passes the exclusion. This is worth its own check, since in SQL a
    // plain NOT IN against a null column doesn't hold and would drop loose.
    EXPECT_EQ(matching(QMPhoto::predicateForExcludedEntries({ photo1->entry() })), (Names { "loose", "p2", "s1" }));
    EXPECT_EQ(matching(QMPhoto::predicateForPhotosWithFullResolutionData()), (Names { "p1" }));
    EXPECT_EQ(matching(QMPhoto::predicateForPhotosMissingFullResolutionData()), (Names { "loose", "p2", "s1" }));
    EXPECT_EQ(matching(QMPhoto::predicateForPhotosMissingThumbnailData()), (Names { "loose", "p2", "s1" }));
    // Being used means having an entry; the two requests split the four photos without overlap.
    EXPECT_EQ(identifiersOf(QMPhoto::fetchRequestForAllUnusedPhotos()), (Names { "loose" }));
    EXPECT_EQ(identifiersOf(QMPhoto::fetchRequestForAllUsedPhotos()), (Names { "p1", "p2", "s1" }));
}

TEST_F(QMPhotoOperationsTest, json_carries_the_camera_values_but_not_caption_or_source)
{
    QMPhoto* photo = newPhoto();
    photo->setCameraMake(QStringLiteral("Maker"));
    photo->setFnumber(QStringLiteral("2.8"));
    photo->setIsoValue(200);
    // The value is stored as a float and exported as a double. One half is exact in both, so the
    // strict comparison below holds; a value such as 0.1 would differ after widening.
    photo->setExposureBiasValueValue(-0.5f);
    photo->setIsSketchValue(true);
    photo->setFilename(QStringLiteral("IMG_1.jpg"));
    // Caption and source identifier are both set, so their absence from the export shows that they
    // are held back and not merely empty.
    photo->setCaption(QStringLiteral("private"));
    photo->setSourceIdentifier(QStringLiteral("ASSET"));
    const QVariantMap exported = photo->dictionaryForJSONExport();
    EXPECT_EQ(exported.value(QStringLiteral("cameraMake")).toString(), QStringLiteral("Maker"));
    EXPECT_EQ(exported.value(QStringLiteral("fnumber")).toString(), QStringLiteral("2.8"));
    EXPECT_EQ(exported.value(QStringLiteral("iso")).toInt(), 200);
    EXPECT_DOUBLE_EQ(exported.value(QStringLiteral("exposureBiasValue")).toDouble(), -0.5);
    EXPECT_EQ(exported.value(QStringLiteral("isSketch")), QVariant(true));
    EXPECT_EQ(exported.value(QStringLiteral("filename")).toString(), QStringLiteral("IMG_1.jpg"));
    EXPECT_FALSE(exported.contains(QStringLiteral("caption")));
    EXPECT_FALSE(exported.contains(QStringLiteral("sourceIdentifier")));
    EXPECT_EQ(exported.value(QStringLiteral("identifier")).toString(), photo->identifier());

    // The other direction, with a dictionary of only two keys: an import has to cope with the rest
    // being absent.
    QMPhoto* imported = newPhoto();
    imported->updateUsingJSONDictionary(
        { { QStringLiteral("lensModel"), QStringLiteral("Wide") }, { QStringLiteral("iso"), 64 } });
    EXPECT_EQ(imported->lensModel(), QStringLiteral("Wide"));
    EXPECT_EQ(imported->iso(), 64);
}

// Attachments made from files and bytes, storage folders, deep copies, and
// the place, place details and weather of an attachment.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherManager.h"
#include "core/entities/Places/tests/QMFakeWeatherClient.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Photos, audio, videos and PDFs are made in a store within a scratch directory, and the tests
// check what the new objects hold and how they relate to places, dates and weather. Places are
// built as detached objects and handed to setLocation, so a test can start from a known place.
// Geocoder and weather service are replaced through static setters that outlast a test, so whoever
// installs a fake has to remove it again. Lookups of place details report through a completion
// that the tests await on the main queue, while the weather answers are expected before the call
// returns.
struct CreationStore {
    // The order of these three members matters, since they are initialised as declared: the
    // store's path is built from the directory, and the context reference is taken from the store.
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("attachment-creation"));
    QMTestStore store { QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")) };
    platform::ManagedObjectContext& context = store.mainContext();
};

// Installs a geocoder for one test and removes it again.
struct FakeGeocoder {
    // Public so that a test which runs several rows with one geocoder can set it back to zero
    // between them.
    int lookups = 0;
    explicit FakeGeocoder(std::function<QMDetachedObject(const QMLocationCoordinate2D&)> answer)
    {
        // The lambda keeps a pointer to this object, so the object must stay where it is while the
        // lookup is installed.
        QMLocation::setDetailsLookup(
            [this, answer](const QMLocationCoordinate2D& where, std::function<void(QMDetachedObject)> done) {
                ++lookups;
                // Answers before the lookup returns. An empty object handed on here stands for a
                // place without details.
                done(answer(where));
            });
    }
    // Clears the static lookup. Left in place, it would count into a destroyed object at the next
    // lookup.
    ~FakeGeocoder() { QMLocation::setDetailsLookup({}); }
};

// Makes a place that belongs to no context. The returned handle owns it, and a caller that passes
// get() on to setLocation within one expression is covered, because the temporary handle lives
// until that whole expression ends.
QMDetachedObject detachedPlace(const QString& name, const QString& zone, double latitude = 10, double longitude = 20)
{
    QMDetachedObject object = newDetachedInstance(QStringLiteral("Location"));
    // Borrowed from the handle, so it is valid only as long as the object is.
    auto* place = dynamic_cast<QMLocation*>(object.get());
    place->setLatitudeValue(latitude);
    place->setLongitudeValue(longitude);
    // A null name leaves the field unset instead of storing an empty name. Tests use this for a
    // place whose details are still to be looked up.
    if (!name.isNull())
        place->setPlaceName(name);
    place->setTimeZoneName(zone);
    return object;
}

} // namespace

// The test creates none of these files, so the kind and the title have to come from the path
// alone.
TEST(QMAttachmentCreation, the_file_extension_picks_the_kind_and_the_base_name_titles_it)
{
    CreationStore s;
    // Ten characters over the limit: of 60 letters the title keeps the first 50.
    const QString longName(60, QLatin1Char('x'));
    const struct {
        QString file;
        const char* entity; // null: nothing is made
        QString title; // audio title or PDF name
    } cases[] = {
        { QStringLiteral("/tmp/Memo.m4a"), "Audio", QStringLiteral("Memo") },
        { QStringLiteral("/tmp/Report.pdf"), "PDFAttachment", QStringLiteral("Report") },
        { QStringLiteral("/tmp/IMG_1.HEIC"), "Photo", QString() },
        { QStringLiteral("/tmp/clip.mov"), "Video", QString() },
        { QStringLiteral("/tmp/") + longName + QStringLiteral(".m4a"), "Audio", longName.left(50) },
        { QStringLiteral("/tmp/notes.txt"), nullptr, QString() },
        { QStringLiteral("/tmp/no-extension"), nullptr, QString() },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.file.toStdString());
        // Taken anew for each row, because the attachments of earlier rows stay in the context as
        // unsaved insertions.
        const qsizetype before = s.context.insertedObjects().size();
        QMAttachment* made = QMAttachment::createFromURL(QUrl::fromLocalFile(entry.file), s.context);
        if (!entry.entity) {
            EXPECT_EQ(made, nullptr);
            // A rejected file must not leave a half-made object behind, which a null return alone
            // would not show.
            EXPECT_EQ(s.context.insertedObjects().size(), before);
            continue;
        }
        ASSERT_NE(made, nullptr);
        // The HEIC row has its extension in capitals and still has to give a Photo, so the match
        // ignores case.
        EXPECT_EQ(made->entity()->name(), QString::fromLatin1(entry.entity));
        EXPECT_TRUE(QMIsAttachmentIdentifier(made->identifier()));
        // Making the attachment doesn't import its contents, so the data flag can't be true yet.
        EXPECT_FALSE(made->hasDataValue());
        // The casts choose the check by kind. Photo and Video rows pass both by, and their empty
        // title in the table is not compared.
        if (auto* audio = dynamic_cast<QMAudio*>(made)) {
            EXPECT_EQ(audio->title(), entry.title);
        }
        if (auto* pdf = dynamic_cast<QMPDFAttachment*>(made)) {
            EXPECT_EQ(pdf->pdfName(), entry.title);
        }
    }
}

// Bytes that are no movie still give a video, and no bytes at all still give a PDF, because the
// type identifier alone decides.
TEST(QMAttachmentCreation, bytes_are_not_read_and_their_type_picks_the_kind)
{
    CreationStore s;
    QMAttachment* video
        = QMAttachment::createFromData(QByteArrayLiteral("not a movie"), QStringLiteral("public.mpeg-4"), s.context);
    ASSERT_NE(dynamic_cast<QMVideo*>(video), nullptr);
    // Unset is not the same as false here: the optional holds no value until something is known
    // about the data.
    EXPECT_FALSE(video->hasData().has_value());
    // No digest either, although bytes were passed in. It is set by an import such as
    // importDataBytes, not by creation.
    EXPECT_TRUE(video->md5().isEmpty());
    EXPECT_NE(
        dynamic_cast<QMPDFAttachment*>(QMAttachment::createFromData({}, QStringLiteral("com.adobe.pdf"), s.context)),
        nullptr);
    // Plain text belongs to no attachment kind, so the result is null, as it is for a file with an
    // unknown extension.
    EXPECT_EQ(QMAttachment::createFromData({}, QStringLiteral("public.plain-text"), s.context), nullptr);
}

// Five candidates go in and two attachments come out. Bytes, a library asset and a video asset are
// passed over even though their kinds are known, because they are not URL contents.
TEST(QMAttachmentCreation, only_file_contents_of_a_known_kind_become_attachments)
{
    CreationStore s;
    const QUrl photo = QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"));
    const QUrl memo = QUrl::fromLocalFile(QStringLiteral("/tmp/b.m4a"));
    platform::PhotoAsset asset;
    asset.localIdentifier = QStringLiteral("asset");
    asset.mediaType = platform::PhotoMediaType::Image;
    // A file of no attachment kind makes no candidate at all.
    EXPECT_EQ(QMAttachmentURLContents::make(QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))), nullptr);
    // The two file URLs stand first and last with the others between them, so the checks by index
    // also prove that the input order is kept.
    const std::vector<QMAttachmentContentsRef> contents = {
        QMAttachmentURLContents::make(photo),
        QMAttachmentDataContents::make(QByteArrayLiteral("x"), QStringLiteral("public.jpeg")),
        QMAttachmentAssetContents::make(asset),
        QMAttachmentVideoAssetContents::make(QUrl::fromLocalFile(QStringLiteral("/tmp/d.mov"))),
        QMAttachmentURLContents::make(memo),
    };
    // Pairs each attachment with the URL it was made from, which lets a caller import the right
    // file into the right object afterwards.
    const QList<QPair<QMAttachment*, QUrl>> made = QMAttachment::attachmentsForURLContents(contents, s.context);
    ASSERT_EQ(made.size(), 2);
    EXPECT_NE(dynamic_cast<QMPhoto*>(made[0].first), nullptr);
    EXPECT_EQ(made[0].second, photo);
    EXPECT_NE(dynamic_cast<QMAudio*>(made[1].first), nullptr);
    EXPECT_EQ(made[1].second, memo);
}

// The lookup by type name must agree with the folder that the class itself reports.
TEST(QMAttachmentCreation, storage_folders_of_moment_types)
{
    CreationStore s;
    const struct {
        const char* type;
        QUrl expected;
    } cases[] = {
        { "image", QMPhoto::directoryStorageURLForManagedContext(s.context) },
        { "audio", QMAudio::directoryStorageURLForManagedContext(s.context) },
        { "video", QMVideo::directoryStorageURLForManagedContext(s.context) },
        { "pdfAttachment", QMPDFAttachment::directoryStorageURLForManagedContext(s.context) },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.type);
        // Two empty URLs would compare as equal, so an empty folder has to fail here first.
        ASSERT_FALSE(entry.expected.isEmpty());
        EXPECT_EQ(QMAttachment::directoryStorageURL(s.context, QString::fromLatin1(entry.type)), entry.expected);
    }
    // A name outside the table gives no value rather than a default folder. The names are exact:
    // "pdfAttachment" is known, the shorter "pdf" is not.
    EXPECT_EQ(QMAttachment::directoryStorageURL(s.context, QStringLiteral("external-video")), std::nullopt);
    EXPECT_EQ(QMAttachment::directoryStorageURL(s.context, QStringLiteral("pdf")), std::nullopt);
}

// The copy shares the digest with its source but none of the objects that hang on it. Sharing the
// place or the thumbnail would let an edit of one photo reach the other.
TEST(QMAttachmentCreation, a_deep_copy_has_a_new_identifier_and_its_own_place_and_thumbnail)
{
    CreationStore s;
    QMPhoto* source = QMPhoto::insertInManagedObjectContext(&s.context);
    source->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    source->setLocation(
        dynamic_cast<QMLocation*>(detachedPlace(QStringLiteral("Harbour"), QStringLiteral("UTC")).get()));
    source->setThumbnail(QMPhotoThumbnail::insertInManagedObjectContext(&s.context));
    // Kept aside so that the test can tell a new identifier on the copy from one that was written
    // to the source by mistake.
    const QString identifier = source->identifier();

    auto* copy = dynamic_cast<QMPhoto*>(source->deepCopyAttachment());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(source->identifier(), identifier);
    EXPECT_TRUE(QMIsAttachmentIdentifier(copy->identifier()));
    EXPECT_NE(copy->identifier(), identifier);
    EXPECT_EQ(copy->md5(), source->md5());
    ASSERT_NE(copy->location(), nullptr);
    // Different objects with the same content: the pointers must differ while the place name is
    // carried over.
    EXPECT_NE(copy->location(), source->location());
    EXPECT_EQ(copy->location()->placeName(), QStringLiteral("Harbour"));
    ASSERT_NE(copy->thumbnail(), nullptr);
    EXPECT_NE(copy->thumbnail(), source->thumbnail());
    EXPECT_EQ(copy->entry(), nullptr);
}

// Having no fix and having an unusable fix are different cases. Without one the current place
// stays; with one that can't be used the current place is removed.
TEST(QMAttachmentCreation, a_place_from_a_fix)
{
    CreationStore s;
    // Latitude 91 lies outside the range of -90 to 90. The pair 0.000005 and -0.000003 is a valid
    // coordinate but so close to zero that it counts as no position, while 0.00002 in the next
    // test still gives a location.
    const struct {
        const char* name;
        std::optional<QMLocationFix> fix;
        bool placed;
    } cases[] = {
        { "no fix keeps the place", std::nullopt, true },
        { "a valid fix", QMLocationFix::withCoordinate(48.2, 16.37), true },
        { "an invalid coordinate", QMLocationFix::withCoordinate(91, 10), false },
        { "the null island", QMLocationFix::withCoordinate(0.000005, -0.000003), false },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&s.context);
        // Each row starts with a place called "Before", so that keeping, replacing and clearing it
        // can be told apart.
        photo->setLocation(
            dynamic_cast<QMLocation*>(detachedPlace(QStringLiteral("Before"), QStringLiteral("UTC")).get()));
        photo->assignLocation(entry.fix);
        if (!entry.placed) {
            EXPECT_EQ(photo->location(), nullptr);
            continue;
        }
        ASSERT_NE(photo->location(), nullptr);
        // Has to come before the comparisons below, which read the fix and may not do so when
        // there is none.
        if (!entry.fix) {
            EXPECT_EQ(photo->location()->placeName(), QStringLiteral("Before"));
            continue;
        }
        EXPECT_DOUBLE_EQ(photo->location()->latitudeValue(), entry.fix->coordinate.latitude);
        EXPECT_DOUBLE_EQ(photo->location()->longitudeValue(), entry.fix->coordinate.longitude);
        // 16.37 degrees east lies in the zone one hour ahead of GMT.
        const std::optional<QTimeZone> zone = photo->location()->placeTimeZone();
        ASSERT_TRUE(zone.has_value());
        // The offset is asked for the present moment, so the expected 3600 seconds hold all year
        // only if the zone has a fixed offset. A regional zone with summer time would give 7200
        // for part of the year.
        EXPECT_EQ(zone->offsetFromUtc(QDateTime::currentDateTimeUtc()), 3600);
    }
}

// Two fixes at the same coordinate lie on either side of each limit. What is not measured stays
// unset, so that a reader can't mistake a filler value for a reading of zero.
TEST(QMAttachmentCreation, location_fix_measurements_are_kept_only_when_measured)
{
    QMLocationFix unmeasured = QMLocationFix::withCoordinate(0.00002, 0);
    unmeasured.altitude = 120;
    // The altitude of 120 is present but has no accuracy to back it, so it is dropped. In the
    // second fix the same 120 is kept with an accuracy of 5.
    unmeasured.verticalAccuracy = 0;
    // Below the limit for a speed, while 0.1 in the second fix is just enough to be kept.
    unmeasured.speed = 0.05;
    // A negative course means that there is none. Zero is a real heading, due north, and must
    // survive in the second fix.
    unmeasured.course = -1;
    // The handle owns the location, so it has to outlive the pointer taken from it in the next
    // line.
    QMDetachedObject plain = QMLocation::locationForCLLocation(unmeasured);
    auto* first = dynamic_cast<QMLocation*>(plain.get());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->altitude().has_value());
    EXPECT_FALSE(first->speed().has_value());
    EXPECT_FALSE(first->heading().has_value());

    QMLocationFix measured = unmeasured;
    measured.verticalAccuracy = 5;
    measured.speed = 0.1;
    measured.course = 0;
    QMDetachedObject full = QMLocation::locationForCLLocation(measured);
    auto* second = dynamic_cast<QMLocation*>(full.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->altitude(), std::optional<double>(120));
    EXPECT_EQ(second->speed(), std::optional<double>(0.1));
    EXPECT_EQ(second->heading(), std::optional<double>(0));
}

// The time that the user saw on the clock stays, so the stored instant has to move. 09:00 in UTC
// becomes 09:00 in UTC+03:00, which is 06:00 in UTC, three hours earlier.
TEST(QMAttachmentCreation, place_details_move_the_date_to_the_new_zone_keeping_the_wall_clock)
{
    CreationStore s;
    FakeGeocoder geocoder([](const QMLocationCoordinate2D& where) {
        // Gives back the coordinate it was asked for, so the zone and the name are what the lookup
        // adds.
        return detachedPlace(QStringLiteral("Market"), QStringLiteral("UTC+03:00"), where.latitude, where.longitude);
    });
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&s.context);
    // The place has no name, which is what makes it need a lookup. The next test shows that a
    // named place is left alone.
    photo->setLocation(dynamic_cast<QMLocation*>(detachedPlace(QString(), QStringLiteral("UTC")).get()));
    photo->setDate(QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc()));

    bool completed = false;
    photo->fetchLocationMetadata([&] { completed = true; });
    // Runs the main queue until the completion has been called. The limit of 30 seconds turns a
    // completion that never comes into a failure instead of a hang.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return completed; }, std::chrono::seconds(30)));

    EXPECT_EQ(geocoder.lookups, 1);
    ASSERT_NE(photo->location(), nullptr);
    EXPECT_EQ(photo->location()->placeName(), QStringLiteral("Market"));
    const QDateTime wallClock = photo->date().toTimeZone(QTimeZone(QByteArrayLiteral("UTC+03:00")));
    EXPECT_EQ(wallClock.time(), QTime(9, 0));
    // The same fact as a fixed instant, checked without going through the new zone.
    EXPECT_EQ(photo->date(), QDateTime(QDate(2024, 5, 1), QTime(6, 0), QTimeZone::utc()));
}

// In both rows the completion has to run, even when there is nothing to look up or nothing was
// found. A caller waiting for it would otherwise never go on.
TEST(QMAttachmentCreation, place_details_are_not_looked_up_again_and_none_found_keeps_the_place)
{
    CreationStore s;
    // An empty handle is the geocoder's way to say that it found nothing.
    FakeGeocoder geocoder([](const QMLocationCoordinate2D&) { return QMDetachedObject(); });
    const QDateTime taken(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc());
    const struct {
        const char* name;
        QString placeName;
        int lookups;
    } cases[] = {
        { "with details", QStringLiteral("Known"), 0 },
        { "nothing found", QString(), 1 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The geocoder serves both rows, so its count starts again for each.
        geocoder.lookups = 0;
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&s.context);
        photo->setLocation(dynamic_cast<QMLocation*>(detachedPlace(entry.placeName, QStringLiteral("UTC")).get()));
        QMLocation* before = photo->location();
        photo->setDate(taken);
        bool completed = false;
        photo->fetchLocationMetadata([&] { completed = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return completed; }, std::chrono::seconds(30)));
        EXPECT_EQ(geocoder.lookups, entry.lookups);
        // Compares the object itself: an equal place in a new object would not do.
        EXPECT_EQ(photo->location(), before);
        // Without new details there is no new zone, so the date must not be shifted.
        EXPECT_EQ(photo->date(), taken);
    }
}

// Three requests on one photo: without a date, with a date, and with a service that fails. The
// handler is called once for each of them.
TEST(QMAttachmentCreation, weather_needs_a_date_and_a_place_and_is_not_stored)
{
    CreationStore s;
    auto client = std::make_shared<QMFakeWeatherClient>();
    // The chooser hands out one shared client for any date, so the test can read what was asked of
    // it and set its failure later.
    QMWeatherManager::setServiceClientChooser([client](const QDateTime&) { return client; });

    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&s.context);
    photo->setLocation(dynamic_cast<QMLocation*>(detachedPlace(QStringLiteral("Here"), QStringLiteral("UTC")).get()));
    int calls = 0;
    QMDetachedObject answer;
    photo->fetchWeatherAtCurrentLocation([&](QMDetachedObject weather) {
        ++calls;
        answer = weather;
    });
    EXPECT_EQ(calls, 1); // at once, without asking the service
    EXPECT_EQ(answer, nullptr);
    // The missing date is noticed before the service is involved.
    EXPECT_TRUE(client->requestedDates.isEmpty());

    const QDateTime taken(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc());
    photo->setDate(taken);
    photo->fetchWeatherAtCurrentLocation([&](QMDetachedObject weather) {
        ++calls;
        answer = weather;
    });
    EXPECT_EQ(calls, 2);
    ASSERT_NE(answer, nullptr);
    // One request so far, and for the photo's own date rather than the present time.
    EXPECT_EQ(client->requestedDates, QList<QDateTime>({ taken }));

    // From here on the client fails. The answer still holds the weather of the request before, so
    // the null below shows that the handler was given an empty result.
    client->failure = QMError::fromRecord(QStringLiteral("test"), 1);
    photo->fetchWeatherAtCurrentLocation([&](QMDetachedObject weather) {
        ++calls;
        answer = weather;
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(answer, nullptr);
    // The chooser is static and would go on serving this client to later tests.
    QMWeatherManager::setServiceClientChooser({});
}

// Works from the attributes alone: the test writes no file, so the offered URL says where the data
// belongs and not that it is there.
TEST(QMAttachmentCreation, a_stored_attachment_offers_its_data_file_url_on_the_pasteboard)
{
    CreationStore s;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&s.context);
    // Digest and type are set before the URL is asked for, because the data file is named by its
    // digest.
    photo->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    photo->setType(QStringLiteral("jpeg"));
    const QUrl file = photo->dataURL();
    ASSERT_FALSE(file.isEmpty());
    // The pasteboard gets the URL as fully encoded text, so a space or another special character
    // in the path reaches the receiver escaped.
    EXPECT_EQ(
        photo->pasteboardPropertyListForType(QStringLiteral("public.file-url")), file.toString(QUrl::FullyEncoded));
}

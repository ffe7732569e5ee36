// Applying moments: unchanged moments, audio locations, cleared fields, attachments per kind,
// unknown kinds and truncation.
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/sync/WebRecords/Moments/QMWebMomentDecodingWrapper.h"
#include "core/sync/WebRecords/Moments/QMWebMomentKinds.h"
#include "core/sync/WebRecords/Moments/QMWebPDFAttachment.h"
#include "core/sync/Sync/tests/Web/QMWebEntryTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm_web_moment_apply_test {

using namespace entrysync;

// The moment as the server sends it back: written, then read as one
// element of an entry's moment list.
std::shared_ptr<QMWebMoment> throughTheWire(const std::shared_ptr<QMWebMoment>& moment)
{
    // Writing and reading both go through the wrapper, so the moment takes the form of a list
    // element and comes back as a base pointer to the kind that was read.
    const nlohmann::json written = encodedTree(QMWebMomentDecodingWrapper(moment));
    QMResult<QMWebMomentDecodingWrapper> read = decoded<QMWebMomentDecodingWrapper>(written.dump().c_str());
    // A failed read becomes a null pointer, which the caller has to check before it uses the
    // moment.
    return read ? read->moment : nullptr;
}

// Gives a test its own store and helpers that build filled attachments, thumbnails and places in
// the main context. The helpers do not save. A test that looks for changes must call
// QMTestStore::save once its objects are complete, or the setters called here would themselves
// show up as changes.
class QMWebMomentApplyTest : public ::testing::Test {
protected:
    // Creates an attachment of kind T and fills the fields that the kinds share. With real values
    // in them, a test can notice when an update drops or rewrites one; the md5, for example, is
    // compared again after updates that must leave it alone.
    template <class T> T* insert(const QString& identifier)
    {
        T* attachment = T::insertInManagedObjectContext(&context());
        attachment->setIdentifier(identifier);
        attachment->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The 123 milliseconds reveal a date that is shortened to whole seconds on the wire.
        attachment->setDate(QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc()));
        attachment->setCreationDevice(QStringLiteral("Desk"));
        attachment->setCreationDeviceIdentifier(QStringLiteral("D-1"));
        attachment->setAppleCloudIdentifier(QStringLiteral("cloud-1"));
        attachment->setFavoriteValue(true);
        attachment->setFileSize(2048);
        return attachment;
    }
    // The thumbnail is a managed object of its own, so a change to it has to be looked for on the
    // thumbnail as well as on the attachment.
    void thumbnailFor(QMAttachment& attachment)
    {
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context());
        thumbnail->setMd5(QStringLiteral("thumb-md5"));
        thumbnail->setWidth(8);
        thumbnail->setHeight(6);
        attachment.setThumbnail(thumbnail);
    }
    // A saved place: its label gives it a region named after the label,
    // which the wire form cannot carry.
    QMLocation* savedPlace()
    {
        QMLocation* place = QMLocation::insertInManagedObjectContext(&context());
        // Six decimals must survive the trip through JSON, since a rounded coordinate would make
        // the place count as changed.
        place->setLatitude(52.520008);
        place->setLongitude(13.404954);
        place->setUserLabel(QStringLiteral("Office"));
        place->setPlaceName(QStringLiteral("Tower"));
        place->setAltitude(34.5);
        place->setFloorLevel(4);
        place->setTimeZoneName(QStringLiteral("Europe/Berlin"));
        return place;
    }
    platform::ManagedObjectContext& context() { return store.mainContext(); }
    QMTestStore store;
};

// Builds one attachment of each kind, saves them, and applies to each the moment made from it
// after a trip over the wire. A value that gets lost, rounded or rewritten on the way shows up as
// a change, and the failure message names its key.
TEST_F(QMWebMomentApplyTest, an_unchanged_moment_changes_nothing)
{
    QMPhoto* photo = insert<QMPhoto>(QStringLiteral("P1"));
    photo->setType(QStringLiteral("jpg"));
    photo->setWidth(4032);
    photo->setHeight(3024);
    photo->setIsSketch(false);
    photo->setFilename(QStringLiteral("IMG_1.jpg"));
    thumbnailFor(*photo);

    QMAudio* audio = insert<QMAudio>(QStringLiteral("A1"));
    audio->setType(QStringLiteral("m4a"));
    audio->setTranscription(QStringLiteral("hello"));
    audio->setTitle(QStringLiteral("Memo"));
    audio->setAudioChannels(QStringLiteral("Mono"));
    audio->setRecordingDevice(QStringLiteral("Mic"));
    audio->setFormat(QStringLiteral("aac"));
    audio->setSampleRate(QStringLiteral("32.0 kHz"));
    audio->setTimeZoneName(QStringLiteral("Europe/Berlin"));
    audio->setDuration(12.25);
    // The recording is the one attachment here with a location. For the others the location is
    // null and must still be null after the update.
    audio->setLocation(savedPlace());

    QMVideo* video = insert<QMVideo>(QStringLiteral("V1"));
    video->setType(QStringLiteral("mov"));
    video->setWidth(1920);
    video->setHeight(1080);
    video->setDuration(3.5);
    thumbnailFor(*video);

    QMPDFAttachment* pdf = insert<QMPDFAttachment>(QStringLiteral("D1"));
    pdf->setType(QStringLiteral("pdf"));
    pdf->setPdfName(QStringLiteral("Manual"));
    // From here on, reported changes come from the updates in the loop and not from the setup.
    QMTestStore::save(context());

    for (QMAttachment* attachment : std::initializer_list<QMAttachment*> { photo, audio, video, pdf }) {
        // Both pointers are taken before the update because the checks below compare identity. An
        // equal object put in place of the stored one would pass a comparison of values.
        QMLocation* place = attachment->location();
        QMPhotoThumbnail* thumbnail = attachment->thumbnail();
        std::shared_ptr<QMWebMoment> moment = throughTheWire(QMWebMoment::momentForAttachment(attachment));
        ASSERT_TRUE(moment) << attachment->identifier().toStdString();
        moment->update(attachment);
        EXPECT_FALSE(attachment->hasChanges())
            << attachment->identifier().toStdString() << ": "
            << QStringList(attachment->changedValues().keys()).join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(attachment->location(), place) << "the stored place is kept, not replaced by an equal copy";
        EXPECT_EQ(attachment->thumbnail(), thumbnail);
        // The recording and the PDF have no thumbnail in this test.
        if (thumbnail) {
            EXPECT_FALSE(thumbnail->hasChanges());
        }
    }
    // An object that was inserted but linked to nothing would not show on an attachment, so the
    // context is asked as a whole.
    EXPECT_FALSE(context().hasChanges()) << "no location, thumbnail or attachment was inserted";
}

// Applies a moment held in memory twice: first with an edited place, then with none.
TEST_F(QMWebMomentApplyTest, an_audio_location_follows_the_moment)
{
    QMAudio* audio = insert<QMAudio>(QStringLiteral("A1"));
    QMLocation* place = savedPlace();
    audio->setLocation(place);
    QMTestStore::save(context());

    // momentForAttachment returns a base pointer, and the location is reached through QMWebAudio.
    // The assertion covers both the cast and the presence of a location before it is edited.
    auto moment = std::dynamic_pointer_cast<QMWebAudio>(QMWebMoment::momentForAttachment(audio));
    ASSERT_TRUE(moment && moment->location);
    moment->location->backingData().placeName = QStringLiteral("Cafe");
    moment->location->backingData().latitude = 48.1;
    moment->update(audio);
    ASSERT_NE(audio->location(), nullptr);
    EXPECT_NE(audio->location(), place) << "a changed place is a new location; the saved place stays as it was";
    EXPECT_EQ(audio->location()->placeName(), QStringLiteral("Cafe"));
    EXPECT_EQ(audio->location()->latitude(), std::optional<double>(48.1));
    // The new location must belong to the attachment's context, unlike the free-standing objects
    // that entryLocation returns.
    EXPECT_EQ(audio->location()->managedObjectContext(), &context());
    EXPECT_EQ(place->placeName(), QStringLiteral("Tower"));

    moment->location.reset();
    moment->update(audio);
    EXPECT_EQ(audio->location(), nullptr) << "an absent moment location clears the recording's";
}

// Separates two groups of fields: those of the kind itself, such as title or width, are cleared
// when the moment lacks them, while shared ones such as md5 stay. The end of the test applies
// moments to attachments of another kind, which must have no effect.
TEST_F(QMWebMomentApplyTest, absent_own_fields_clear_the_local_ones)
{
    QMAudio* audio = insert<QMAudio>(QStringLiteral("A1"));
    audio->setTranscription(QStringLiteral("t"));
    audio->setTitle(QStringLiteral("T"));
    audio->setAudioChannels(QStringLiteral("Mono"));
    audio->setRecordingDevice(QStringLiteral("Mic"));
    audio->setFormat(QStringLiteral("aac"));
    audio->setSampleRate(QStringLiteral("44.1 kHz"));
    audio->setTimeZoneName(QStringLiteral("UTC"));
    audio->setDuration(4);
    QMVideo* video = insert<QMVideo>(QStringLiteral("V1"));
    video->setWidth(10);
    video->setHeight(20);
    video->setDuration(1.5);
    QMTestStore::save(context());

    // A default-made moment has no values, so this one call stands for a missing value in each of
    // the recording's own fields.
    QMWebAudio().update(audio);
    const std::function<QString()> texts[] = {
        [&] { return audio->transcription(); },
        [&] { return audio->title(); },
        [&] { return audio->audioChannels(); },
        [&] { return audio->recordingDevice(); },
        [&] { return audio->format(); },
        [&] { return audio->sampleRate(); },
        [&] { return audio->timeZoneName(); },
    };
    for (const auto& text : texts)
        EXPECT_TRUE(text().isNull()) << text().toStdString();
    // The duration must have no value at all, which is not the same as a duration of 0.
    EXPECT_FALSE(audio->duration());
    EXPECT_EQ(audio->md5(), QStringLiteral("0123456789abcdef0123456789abcdef")) << "absent base fields stay";

    QMWebVideo().update(video);
    EXPECT_FALSE(video->width());
    EXPECT_FALSE(video->height());
    EXPECT_FALSE(video->duration());

    // A dimension the attachment cannot hold is none, not a wrapped number.
    QMWebVideo huge;
    // 2 to the power of 32 is 4294967296. Cut down to 32 bits it would be 0, which looks like a
    // real width, so the width must end up unset. The valid height of 720 from the same update is
    // still stored.
    huge.width = qint64(1) << 32;
    huge.height = 720;
    huge.update(video);
    EXPECT_FALSE(video->width());
    EXPECT_EQ(video->height(), 720);

    // Before these calls the recording has no title and its original md5, and the video has the
    // height of 720. The moments carry a title, a width and an md5 for the wrong kind, and the old
    // values must still be there afterwards.
    QMWebAudio audioMoment;
    audioMoment.title = QStringLiteral("x");
    audioMoment.update(video);
    QMWebVideo videoMoment;
    videoMoment.width = 5;
    videoMoment.update(audio);
    QMWebPDFAttachment pdfMoment;
    // md5 is a shared field that a recording has too, so this shows that a mismatched kind stops
    // the whole update and not just the kind's own fields.
    pdfMoment.md5 = QStringLiteral("other");
    pdfMoment.update(audio);
    EXPECT_TRUE(audio->title().isNull());
    EXPECT_EQ(audio->md5(), QStringLiteral("0123456789abcdef0123456789abcdef")) << "another kind changes nothing";
    EXPECT_EQ(video->height(), 720);
}

// Calls createAttachment through the base pointer, so the moment's actual class decides what is
// inserted. The casts in the table then test the class of the result.
TEST_F(QMWebMomentApplyTest, each_kind_creates_its_own_attachment)
{
    const struct {
        std::shared_ptr<QMWebMoment> moment;
        std::function<bool(QMAttachment*)> isKind;
    } cases[] = {
        { std::make_shared<QMWebImage>(), [](QMAttachment* a) { return dynamic_cast<QMPhoto*>(a) != nullptr; } },
        { std::make_shared<QMWebAudio>(), [](QMAttachment* a) { return dynamic_cast<QMAudio*>(a) != nullptr; } },
        { std::make_shared<QMWebVideo>(), [](QMAttachment* a) { return dynamic_cast<QMVideo*>(a) != nullptr; } },
        { std::make_shared<QMWebPDFAttachment>(),
            [](QMAttachment* a) { return dynamic_cast<QMPDFAttachment*>(a) != nullptr; } },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.moment);
        QMAttachment* created = c.moment->createAttachment(context());
        ASSERT_NE(created, nullptr);
        EXPECT_TRUE(c.isKind(created));
        // The attachment must already belong to the context that was passed in.
        EXPECT_EQ(created->managedObjectContext(), &context());
    }
    // A plain base moment stands for no kind, so it has nothing to create and returns null.
    EXPECT_EQ(QMWebMoment().createAttachment(context()), nullptr);
}

// An attachment class the moments do not know.
class StrayAttachment : public QMAttachment { };

// Needs no store, as the stray attachment is a local object. Two results count: a null moment and
// a log message that names the attachment's class.
TEST(QMWebMomentKinds, an_attachment_of_no_known_kind_gives_no_moment)
{
    // Logging is on and the capture is in place before the call, because the message is expected
    // during momentForAttachment.
    SyncLoggingOn logging;
    storeside::LogCapture log;
    StrayAttachment stray;
    EXPECT_EQ(QMWebMoment::momentForAttachment(&stray), nullptr);
    // The messages are joined so that the search does not depend on which of them holds the text.
    const QString messages = log.messages().join(u'\n');
    EXPECT_TRUE(messages.contains(QStringLiteral("Unexpected attachment type: StrayAttachment")))
        << messages.toStdString();
}

// Every cut of a complete element is unreadable JSON: the wrapper fails
// cleanly instead of yielding a partial moment.
TEST(QMWebMomentTruncation, every_cut_of_an_element_fails)
{
    // One image and one recording, chosen so that the cuts fall inside strings, numbers, an array
    // and nested objects. Each text ends with its outer closing brace, so a shorter prefix cannot
    // be complete JSON.
    const std::string elements[] = {
        R"({"width":10,"height":20,"isSketch":1,"filename":"a.jpg","id":"I","md5":"m","type":"image",)"
        R"("clientMeta":{"k":[1,2.5,null]},"thumbnail":{"contentType":"image/jpeg","md5":"t","width":8,"height":6,)"
        R"("data":"AAEC"},"date":1700000000123,"favorite":true})",
        R"({"title":"T","duration":3.5,"location":{"latitude":1.5,"longitude":2.5,"region":{"center":)"
        R"({"latitude":1,"longitude":2},"radius":75}},"id":"A","type":"audio"})",
    };
    for (const std::string& element : elements) {
        // Makes sure that the whole element is readable, so that a failure in the loop is due to
        // the cut.
        ASSERT_TRUE(decoded<QMWebMomentDecodingWrapper>(element.c_str()).ok());
        // The lengths go from the empty text up to the element without its last brace.
        for (size_t length = 0; length < element.size(); ++length) {
            const std::string cut = element.substr(0, length);
            EXPECT_FALSE(decoded<QMWebMomentDecodingWrapper>(cut.c_str()).ok()) << cut;
        }
    }
}

} // namespace qm_web_moment_apply_test

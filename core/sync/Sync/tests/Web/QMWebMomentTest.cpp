// Moment records: picking the kind, sketch flags, lenient base fields, written keys, round trips of
// every kind and equality.
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/tests/QMImageFixtures.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/sync/WebRecords/Moments/QMWebMomentDecodingWrapper.h"
#include "core/sync/WebRecords/Moments/QMWebMomentKinds.h"
#include "core/sync/WebRecords/Moments/QMWebPDFAttachment.h"
#include "core/sync/Sync/tests/Web/QMWebEntryTestSupport.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace entrysync;

namespace {

// Keeps two kinds of failure apart. `failed` reports that the wrapper itself did not decode, while
// a null result also covers a wrapper that decoded well but dropped its moment. A caller that
// passes no flag sees null for both.
std::shared_ptr<QMWebMoment> momentTestReadElement(const char* json, bool* failed = nullptr)
{
    QMResult<QMWebMomentDecodingWrapper> wrapper = decoded<QMWebMomentDecodingWrapper>(json);
    if (failed)
        *failed = !wrapper.ok();
    return wrapper ? wrapper->moment : nullptr;
}

// Joins the captured messages into one text, so a test can look for a fragment without knowing
// which message carries it or how many were logged.
QString momentTestJoined(const storeside::LogCapture& log)
{
    return log.messages().join(QLatin1Char('\n'));
}

} // namespace

// ---- Reading one element of a moment list -------------------------------

struct QMWebMomentElementCase {
    const char* name;
    const char* json;
    // True only when the element as a whole cannot be decoded. A dropped moment has false both
    // here and in `hasMoment`.
    bool wrapperFails;
    bool hasMoment;
    // With nullptr the log is not checked at all, so such a row does not promise that nothing was
    // logged.
    const char* warning; // expected in the sync log, or nullptr
};

class QMWebMomentElementTest : public ::testing::TestWithParam<QMWebMomentElementCase> { };

TEST_P(QMWebMomentElementTest, picks_the_kind_or_drops_the_moment)
{
    const QMWebMomentElementCase& c = GetParam();
    // Logging must be on and captured before the element is read, because the expected warnings
    // are emitted during decoding.
    SyncLoggingOn logging;
    storeside::LogCapture log;
    bool failed = false;
    std::shared_ptr<QMWebMoment> moment = momentTestReadElement(c.json, &failed);
    EXPECT_EQ(failed, c.wrapperFails) << c.json;
    EXPECT_EQ(moment != nullptr, c.hasMoment) << c.json;
    if (c.warning) {
        // A fragment is enough, since some rows give only the fixed start of a message that goes
        // on with the cause.
        EXPECT_TRUE(momentTestJoined(log).contains(QString::fromUtf8(c.warning)))
            << momentTestJoined(log).toStdString();
    }
}

// The rows fall into three outcomes. A known type with usable fields gives a moment. An unknown or
// missing type, or a bad value in a field such as `isSketch`, `duration` or `width`, drops the
// moment but leaves the wrapper valid. A type that is not text, or an element that is not an
// object, fails the wrapper. The lambda turns `name` into the test's suffix, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebMomentElementTest,
    ::testing::Values(QMWebMomentElementCase { "image", R"({"type":"image","id":"A"})", false, true, nullptr },
        QMWebMomentElementCase { "pdf", R"({"type":"pdfAttachment","id":"A","pdfName":"Doc"})", false, true, nullptr },
        QMWebMomentElementCase { "unknown_type", R"({"type":"sticker","id":"A"})", false, false,
            "Unexpected moment type encountered: sticker" },
        QMWebMomentElementCase {
            "missing_type", R"({"id":"A"})", false, false, "Unexpected moment type encountered: (null)" },
        QMWebMomentElementCase { "numeric_type", R"({"type":5})", true, false, nullptr },
        QMWebMomentElementCase { "not_an_object", R"("image")", true, false, nullptr },
        QMWebMomentElementCase { "audio_duration_text", R"({"type":"audio","duration":"long"})", false, false,
            "Unable to create moment from web record: " },
        QMWebMomentElementCase { "bad_base64_thumbnail", R"({"type":"image","thumbnail":{"data":"%%%"}})", false, false,
            "Unable to create moment from web record: " },
        QMWebMomentElementCase { "sketch_two", R"({"type":"image","isSketch":2})", false, false,
            "Unable to create moment from web record: " },
        QMWebMomentElementCase { "sketch_text", R"({"type":"image","isSketch":"yes"})", false, false, nullptr },
        QMWebMomentElementCase { "sketch_fraction", R"({"type":"image","isSketch":0.5})", false, false, nullptr },
        QMWebMomentElementCase { "video_width_fraction", R"({"type":"video","width":1.5})", false, false, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

struct QMWebImageSketchCase {
    const char* json;
    // nullopt stands for a flag that was left out or sent as null, which must stay distinct from
    // false.
    std::optional<bool> expected;
};

class QMWebImageSketchTest : public ::testing::TestWithParam<QMWebImageSketchCase> { };

TEST_P(QMWebImageSketchTest, accepts_booleans_and_zero_or_one)
{
    std::shared_ptr<QMWebMoment> moment = momentTestReadElement(GetParam().json);
    // A dynamic_cast of a null pointer gives null, so the assertion below catches a dropped moment
    // as well as one of another kind.
    auto* image = dynamic_cast<QMWebImage*>(moment.get());
    ASSERT_NE(image, nullptr) << GetParam().json;
    EXPECT_EQ(image->isSketch, GetParam().expected) << GetParam().json;
}

// The number 1.0 passes because its value is exactly one. The limits on the other side, 2 and 0.5,
// drop the moment and are covered by the element cases above.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebImageSketchTest,
    ::testing::Values(QMWebImageSketchCase { R"({"type":"image","isSketch":1})", true },
        QMWebImageSketchCase { R"({"type":"image","isSketch":0})", false },
        QMWebImageSketchCase { R"({"type":"image","isSketch":true})", true },
        QMWebImageSketchCase { R"({"type":"image","isSketch":1.0})", true },
        QMWebImageSketchCase { R"({"type":"image","isSketch":null})", std::nullopt },
        QMWebImageSketchCase { R"({"type":"image"})", std::nullopt }));

// Base fields forgive a wrong type where kind fields do not: a bad `favorite` or `date` is read as
// absent, while a bad `isSketch` costs the whole moment. The date text here names the instant
// 1700000000 seconds after the epoch, but only a number is accepted, as in the milliseconds the
// writer produces.
TEST(QMWebMomentTest, lenient_base_fields_leave_the_moment_readable)
{
    std::shared_ptr<QMWebMoment> moment
        = momentTestReadElement(R"({"type":"image","id":"A","date":"2023-11-14T22:13:20Z","favorite":"yes",
                          "thumbnail":{"width":"wide","md5":"t"},"md5":"m","isPromise":false,"fileSize":99})");
    ASSERT_NE(moment, nullptr);
    EXPECT_FALSE(moment->date) << "a date sent as text is absent";
    EXPECT_FALSE(moment->favorite);
    // The valid `md5` inside the thumbnail is lost along with the bad `width`, because the
    // thumbnail is dropped as one unit. The moment's own `md5` is a separate field and survives.
    EXPECT_FALSE(moment->thumbnail) << "a wrong type inside the thumbnail drops the thumbnail only";
    EXPECT_EQ(moment->md5, QStringLiteral("m"));
    EXPECT_EQ(moment->isPromise, false) << "a moment read from JSON keeps the flag it was sent";
    EXPECT_FALSE(moment->fileSize) << "the file size is local only";
}

// The video is given all three values that must stay home: the promise flag, the file size and the
// thumbnail's bytes. The expected tree holds everything else that was set, so a leaked key or a
// lost one fails the comparison.
TEST(QMWebMomentTest, writes_kind_keys_and_base_keys_but_never_promise_size_or_thumbnail_bytes)
{
    QMWebVideo video;
    video.momentID = QStringLiteral("V1");
    video.type = QStringLiteral("video");
    video.isPromise = true;
    video.fileSize = 1234;
    video.width = 640;
    video.duration = 2.5;
    QMWebThumbnail thumbnail;
    thumbnail.data = QByteArray("jpeg");
    thumbnail.md5 = QStringLiteral("t5");
    thumbnail.contentType = QStringLiteral("image/jpeg");
    video.thumbnail = thumbnail;
    // The odd 123 milliseconds show that the date is written with its full precision and not
    // rounded to seconds.
    video.date = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    video.clientMeta = JSONObject({ { QStringLiteral("k"), JSONValue::integer(1) } });

    // The wrapper holds its moment through a shared pointer, so a moment living on the stack is
    // handed over as a clone.
    const QMWebMomentDecodingWrapper wrapper(video.clone());
    // Parsed trees are compared rather than text, so the order of the keys does not matter here.
    EXPECT_EQ(encodedTree(wrapper), parsed(R"({"width":640,"duration":2.5,"id":"V1","type":"video",
        "clientMeta":{"k":1},"thumbnail":{"contentType":"image/jpeg","md5":"t5"},"date":1700000000123})"));

    QMWebPDFAttachment pdf;
    pdf.momentID = QStringLiteral("P");
    // Only the identifier was set, so only `id` is written. Absent fields, the type among them,
    // are left out rather than sent as null.
    EXPECT_EQ(encodedTree(QMWebMomentDecodingWrapper(pdf.clone())), parsed(R"({"id":"P"})"))
        << "a PDF moment without a name has no pdfName key";
    // A wrapper without a moment, such as one whose element was dropped, is written as JSON null
    // and not as an empty object.
    EXPECT_EQ(encodedTree(QMWebMomentDecodingWrapper()), nlohmann::json(nullptr));
}

TEST(QMWebMomentTest, round_trips_every_kind)
{
    // These elements may use only keys that are both read and written, because the output must
    // equal the input as a whole. Adding `isPromise`, `fileSize` or thumbnail `data` would break
    // the comparison. The video's duration of 0 shows that a zero is written and not taken for an
    // absent value.
    const char* elements[] = {
        R"({"width":10,"height":20,"isSketch":true,"filename":"a.jpg","id":"I","md5":"m","type":"image","favorite":true})",
        R"({"transcription":"hi","title":"T","duration":3.5,"location":{"latitude":1.5,"longitude":2.5},"id":"A","type":"audio"})",
        R"({"width":1,"height":2,"duration":0,"id":"V","type":"video","contentType":"video/mp4"})",
        R"({"pdfName":"Doc","id":"P","type":"pdfAttachment","appleCloudIdentifier":"c"})",
    };
    for (const char* element : elements) {
        std::shared_ptr<QMWebMoment> moment = momentTestReadElement(element);
        ASSERT_NE(moment, nullptr) << element;
        const nlohmann::json written = encodedTree(QMWebMomentDecodingWrapper(moment));
        EXPECT_EQ(written, parsed(element)) << element;
        // The dumped string is a temporary that lives until the end of this statement, which is
        // long enough for the read. Keeping the `c_str()` pointer in a variable would leave it
        // dangling.
        std::shared_ptr<QMWebMoment> again = momentTestReadElement(written.dump().c_str());
        ASSERT_NE(again, nullptr);
        // The tree comparison proves the keys, and this one proves that the second reading gives
        // an equal moment in memory.
        EXPECT_TRUE(moment->isEqual(*again)) << element;
    }
}

// `isEqual` is decided by the object it is called on, so swapping the two sides can change the
// answer when a base moment meets one of a specific kind. Code that compares moments must not
// count on symmetry there.
TEST(QMWebMomentTest, equality_requires_the_same_kind_one_way)
{
    QMWebMoment base;
    base.momentID = QStringLiteral("X");
    QMWebImage image;
    image.momentID = QStringLiteral("X");
    EXPECT_TRUE(base.isEqual(image)) << "the base compares base fields only";
    EXPECT_FALSE(image.isEqual(base)) << "a kind requires its own class";

    QMWebVideo a, b;
    a.momentID = b.momentID = QStringLiteral("V");
    a.duration = 2;
    b.duration = 2.0;
    a.isPromise = true; // not compared
    EXPECT_TRUE(a.isEqual(b));
    // Equal moments must have equal hashes, so the promise flag, which differs here, has to stay
    // out of the hash as well as out of the comparison.
    EXPECT_EQ(a.hash(), b.hash());
    // `a` has no width at all, so this also shows that an absent value differs from a present one.
    b.width = 3;
    EXPECT_FALSE(a.isEqual(b));

    QMWebPDFAttachment p1, p2;
    p1.pdfName = QStringLiteral("one");
    EXPECT_FALSE(p1.isEqual(p2));
    p2.pdfName = QStringLiteral("one");
    EXPECT_TRUE(p1.isEqual(p2));

    QMWebImage i2;
    i2.momentID = QStringLiteral("X");
    QMWebVideo v2;
    v2.momentID = QStringLiteral("X");
    // Both moments carry the same identifier and nothing else, so only their class can tell them
    // apart.
    EXPECT_FALSE(i2.isEqual(v2));
}

TEST(QMWebMomentTest, thumbnail_size_truncates_toward_zero)
{
    QMWebThumbnail thumbnail;
    // Truncation drops the fraction: 99.9 becomes 99 and -3.7 becomes -3, where rounding down
    // would give -4.
    thumbnail.setSize(QSizeF(99.9, -3.7));
    EXPECT_EQ(thumbnail.width, 99);
    EXPECT_EQ(thumbnail.height, -3);
    // Converting a double that does not fit an integer is undefined behaviour in C++, so infinity
    // and 1e300 need a rule of their own. Both become 0, replacing the 99 and -3 of the previous
    // call instead of leaving them in place.
    thumbnail.setSize(QSizeF(std::numeric_limits<double>::infinity(), 1e300));
    EXPECT_EQ(thumbnail.width, 0);
    EXPECT_EQ(thumbnail.height, 0);
    // A thumbnail without dimensions reports a size of zero, unlike a default QSizeF, whose sides
    // are -1.
    EXPECT_EQ(QMWebThumbnail().size(), QSizeF(0, 0));
}

// ---- Local attachments --------------------------------------------------

class QMWebMomentStoreTest : public ::testing::Test {
protected:
    // The object is inserted but not saved. A test that needs a saved starting point must save the
    // context itself.
    template <class T> T* insert(const QString& identifier)
    {
        T* attachment = T::insertInManagedObjectContext(&store.mainContext());
        attachment->setIdentifier(identifier);
        return attachment;
    }
    // GoogleTest builds a new fixture for each test, so every test starts with its own store and
    // identifiers such as P1 can be reused.
    QMTestStore store;
};

TEST_F(QMWebMomentStoreTest, builds_the_kind_of_each_attachment)
{
    QMPhoto* photo = insert<QMPhoto>(QStringLiteral("P1"));
    photo->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    photo->setWidth(400);
    photo->setFilename(QStringLiteral("a.jpg"));
    photo->setFavoriteValue(true);
    QMVideo* video = insert<QMVideo>(QStringLiteral("V1"));
    // This type matches no known video format, which forces the fallback checked below: the
    // content type becomes video/quicktime.
    video->setType(QStringLiteral("zzunknown"));
    QMPDFAttachment* pdf = insert<QMPDFAttachment>(QStringLiteral("D1"));
    pdf->setPdfName(QStringLiteral("Doc"));
    QMAudio* audio = insert<QMAudio>(QStringLiteral("A1"));
    audio->setTitle(QStringLiteral("Talk"));

    // The cast gives null for any other kind, so the assertion after it is what checks that a
    // photo becomes an image moment. The video, PDF and audio below are checked the same way.
    auto image = std::dynamic_pointer_cast<QMWebImage>(QMWebMoment::momentForAttachment(photo));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->momentID, QStringLiteral("P1"));
    EXPECT_EQ(image->type, QStringLiteral("image"));
    // A moment built from a local attachment is marked as a promise. The flag serves only in
    // memory, and the last check on this image confirms that it is not written.
    EXPECT_EQ(image->isPromise, true);
    EXPECT_EQ(image->favorite, true);
    EXPECT_EQ(image->width, 400);
    EXPECT_EQ(image->filename, QStringLiteral("a.jpg"));
    EXPECT_FALSE(encodedTree(QMWebMomentDecodingWrapper(image)).contains("isPromise"));

    auto webVideo = std::dynamic_pointer_cast<QMWebVideo>(QMWebMoment::momentForAttachment(video));
    ASSERT_TRUE(webVideo);
    EXPECT_EQ(webVideo->duration, 0.0) << "a video moment always carries a duration";
    EXPECT_EQ(webVideo->contentType, QStringLiteral("video/quicktime"));
    // The favourite was never set on the video, yet the moment carries it as false.
    EXPECT_EQ(webVideo->favorite, false);

    auto webPDF = std::dynamic_pointer_cast<QMWebPDFAttachment>(QMWebMoment::momentForAttachment(pdf));
    ASSERT_TRUE(webPDF);
    EXPECT_EQ(webPDF->pdfName, QStringLiteral("Doc"));
    EXPECT_EQ(webPDF->type, QStringLiteral("pdfAttachment"));

    auto webAudio = std::dynamic_pointer_cast<QMWebAudio>(QMWebMoment::momentForAttachment(audio));
    ASSERT_TRUE(webAudio);
    EXPECT_EQ(webAudio->title, QStringLiteral("Talk"));
    EXPECT_EQ(QMWebMoment::momentForAttachment(nullptr), nullptr);
}

// Absence does not mean the same for every base field. A missing digest or file size leaves the
// local value alone, while a missing favourite clears the flag. A change to `update` has to keep
// these rules apart.
TEST_F(QMWebMomentStoreTest, base_fields_apply_only_when_present_and_changed)
{
    QMPhoto* photo = insert<QMPhoto>(QStringLiteral("P1"));
    photo->setMd5(QStringLiteral("aaaa"));
    photo->setFavoriteValue(true);
    photo->setFileSize(10);
    photo->setType(QStringLiteral("jpg"));
    QMTestStore::save(store.mainContext());

    QMWebImage moment; // no md5, no favourite, no file size
    moment.contentType = QStringLiteral("image/jpeg");
    moment.update(photo);
    EXPECT_EQ(photo->md5(), QStringLiteral("aaaa")) << "an absent md5 keeps the local one";
    EXPECT_FALSE(photo->favoriteValue()) << "an absent favourite clears the flag";
    EXPECT_EQ(photo->fileSize(), 10);
    EXPECT_EQ(photo->type(), QStringLiteral("jpg")) << "an extension already standing for the type stays";

    moment.contentType = QStringLiteral("application/x-unknown-kind-zz");
    moment.update(photo);
    EXPECT_EQ(photo->type(), QStringLiteral("jpg")) << "a MIME type without extension leaves the type";
    // The same photo has now kept its type through two updates. This one replaces it, because png
    // is a different type from the stored jpg and has an extension of its own.
    moment.contentType = QStringLiteral("image/png");
    moment.update(photo);
    EXPECT_EQ(photo->type(), QStringLiteral("png"));
}

// Fields that belong to a kind follow a stricter rule than the digest: when the moment lacks them,
// the local values are cleared. A moment applied to an attachment of another kind must do nothing
// at all.
TEST_F(QMWebMomentStoreTest, kind_fields_clear_and_other_kinds_stay_untouched)
{
    QMPhoto* photo = insert<QMPhoto>(QStringLiteral("P1"));
    photo->setFilename(QStringLiteral("a.jpg"));
    photo->setIsSketch(true);
    photo->setWidth(10);
    QMVideo* video = insert<QMVideo>(QStringLiteral("V1"));
    video->setWidth(5);
    video->setMd5(QStringLiteral("keep"));
    QMPDFAttachment* pdf = insert<QMPDFAttachment>(QStringLiteral("D1"));
    pdf->setPdfName(QStringLiteral("Doc"));
    // Saving sets the baseline for the `hasChanges` checks below, which must report only what
    // `update` does.
    QMTestStore::save(store.mainContext());

    QMWebImage image;
    // The digest is set so that a base field written to the video by mistake would show.
    image.md5 = QStringLiteral("new");
    image.update(video);
    EXPECT_FALSE(video->hasChanges()) << "an image moment changes nothing on a video, base fields included";
    EXPECT_EQ(video->md5(), QStringLiteral("keep"));

    image.update(photo);
    EXPECT_TRUE(photo->filename().isNull()) << "an absent file name clears the photo's";
    EXPECT_EQ(photo->isSketch(), false);
    EXPECT_FALSE(photo->width());
    EXPECT_EQ(photo->md5(), QStringLiteral("new"));

    QMWebPDFAttachment named;
    named.pdfName = QStringLiteral("Doc");
    // This check has to come before the unnamed update, which clears the name and leaves the PDF
    // changed.
    named.update(pdf);
    EXPECT_FALSE(pdf->hasChanges()) << "an equal name is not written";
    QMWebPDFAttachment unnamed;
    unnamed.update(pdf);
    EXPECT_TRUE(pdf->pdfName().isNull());
    named.update(photo);
    EXPECT_EQ(photo->md5(), QStringLiteral("new"));
}

TEST_F(QMWebMomentStoreTest, thumbnail_md5_updates_an_existing_thumbnail_only)
{
    QMPhoto* with = insert<QMPhoto>(QStringLiteral("P1"));
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&store.mainContext());
    thumbnail->setMd5(QStringLiteral("old"));
    with->setThumbnail(thumbnail);
    QMPhoto* without = insert<QMPhoto>(QStringLiteral("P2"));

    // One moment is applied to two photos that differ only in having a thumbnail object, so the
    // result depends on the local side alone.
    QMWebImage moment;
    QMWebThumbnail web;
    web.md5 = QStringLiteral("new");
    moment.thumbnail = web;
    moment.update(with);
    moment.update(without);
    EXPECT_EQ(thumbnail->md5(), QStringLiteral("new"));
    EXPECT_EQ(without->thumbnail(), nullptr) << "applying creates no thumbnail";
}

// Whether the thumbnail's bytes travel depends on what the server already
// holds: a remote moment with a thumbnail digest keeps them home.
struct QMWebMomentThumbnailCase {
    const char* name;
    bool remoteMoment;
    // With nullptr the digest is left unset on the remote moment.
    const char* remoteThumbnailMD5;
    // The local journal is J1, so any other value places the remote moment in a different journal.
    const char* remoteJournalID;
    // Tells whether the bytes are present on the moment in memory. They are absent from its JSON
    // in every case.
    bool bytesCarried;
};

class QMWebMomentThumbnailTest : public ::testing::TestWithParam<QMWebMomentThumbnailCase> {
protected:
    QMWebMomentThumbnailTest()
        : directory(testsupport::makeScratchDirectory(QStringLiteral("moment-thumbnail")))
        , store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")))
    {
    }
    // Must stay declared before `store`: members are initialised in the order of their
    // declaration, and the store's path is built from this one.
    QString directory;
    QMTestStore store;
};

TEST_P(QMWebMomentThumbnailTest, carries_bytes_only_when_the_server_lacks_them)
{
    const QMWebMomentThumbnailCase& c = GetParam();
    auto& context = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setSyncJournalID(QStringLiteral("J1"));
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setIdentifier(QStringLiteral("P1"));
    photo->setEntry(entry);
    const QByteArray jpeg = attachmenttest::jpegOfSize(8, 6);
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
    // The digest and size passed in describe the same 8 by 6 image, and the checks below expect
    // them back. A failed import stops the test here, before those checks could mislead.
    ASSERT_TRUE(thumbnail->importThumbnailData(jpeg, qm_MD5(jpeg), QSize(8, 6)).ok());
    photo->setThumbnail(thumbnail);
    if (c.remoteMoment) {
        // The remote side mirrors the local chain from moment to entry to journal. The moment
        // identifier and entry uuid match the local ones in every case, so only the digest and the
        // journal vary.
        QMRemoteEntry* remoteEntry = QMRemoteEntry::insertInManagedObjectContext(&context);
        remoteEntry->setUuid(entry->uuid());
        QMRemoteJournal* remoteJournal = QMRemoteJournal::insertInManagedObjectContext(&context);
        remoteJournal->setJournalID(QString::fromUtf8(c.remoteJournalID));
        remoteEntry->setJournal(remoteJournal);
        QMRemoteMoment* remote = QMRemoteMoment::insertInManagedObjectContext(&context);
        remote->setMomentID(QStringLiteral("P1"));
        if (c.remoteThumbnailMD5)
            remote->setThumbnailMD5(QString::fromUtf8(c.remoteThumbnailMD5));
        remote->setEntry(remoteEntry);
    }
    QMTestStore::save(context);

    std::shared_ptr<QMWebMoment> moment = QMWebMoment::momentForAttachment(photo);
    ASSERT_TRUE(moment);
    ASSERT_TRUE(moment->thumbnail);
    // The digest, dimensions and content type are carried in every case. Only the bytes depend on
    // what the server holds.
    EXPECT_EQ(moment->thumbnail->md5, qm_MD5(jpeg));
    EXPECT_EQ(moment->thumbnail->width, 8);
    EXPECT_EQ(moment->thumbnail->height, 6);
    EXPECT_EQ(moment->thumbnail->contentType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(moment->thumbnail->data.has_value(), c.bytesCarried);
    if (c.bytesCarried) {
        EXPECT_EQ(moment->thumbnail->data, jpeg);
    }
    // `at` throws when the key is missing, so this check cannot pass merely because the record has
    // no thumbnail.
    EXPECT_FALSE(encodedTree(QMWebMomentDecodingWrapper(moment)).at("thumbnail").contains("data"))
        << "the bytes never enter the moment's JSON";
}

// Bytes stay home only when a remote moment exists, has a thumbnail digest and lies in the same
// journal. Each of the other rows breaks one of these conditions. The digest "known" is not the
// MD5 of the local image, so the presence of a digest decides, not whether it matches.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebMomentThumbnailTest,
    ::testing::Values(QMWebMomentThumbnailCase { "server_holds_it", true, "known", "J1", false },
        QMWebMomentThumbnailCase { "server_lacks_digest", true, nullptr, "J1", true },
        QMWebMomentThumbnailCase { "held_in_another_journal", true, "known", "J2", true },
        QMWebMomentThumbnailCase { "no_remote_moment", false, nullptr, nullptr, true }),
    [](const auto& info) { return std::string(info.param.name); });

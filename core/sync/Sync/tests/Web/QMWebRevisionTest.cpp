// Revision records: strict reading, encoded fields, payloads kept out, descriptions, moment
// summaries and entry reply splitting.
#include "core/sync/WebRecords/Entries/QMWebRevision.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/Transformers/QMArchiveTransformers.h"
#include "core/sync/WebRecords/Entries/QMWebEntryResponseV2.h"
#include "core/sync/Sync/tests/Web/QMWebEntryTestSupport.h"

#include <gtest/gtest.h>

using namespace entrysync;

// ---- JSON ---------------------------------------------------------------

struct QMWebRevisionDecodeCase {
    // Also used as the name of the generated test, so it has to be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    const char* json;
    bool fails;
    // May be left empty, as it is in the rows that fail. An empty std::function tests as false,
    // and the test then skips the call.
    std::function<bool(const QMWebRevision&)> check;
};

class QMWebRevisionDecodeTest : public ::testing::TestWithParam<QMWebRevisionDecodeCase> { };

TEST_P(QMWebRevisionDecodeTest, reads_strictly)
{
    const QMWebRevisionDecodeCase& c = GetParam();
    QMResult<QMWebRevision> revision = decoded<QMWebRevision>(c.json);
    // An ASSERT rather than an EXPECT: with a wrong outcome there is no point in looking at the
    // value. Where a failure is expected, the next condition is false and the test ends here.
    ASSERT_EQ(!revision.ok(), c.fails) << c.json;
    if (revision && c.check) {
        EXPECT_TRUE(c.check(*revision)) << c.json;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QMWebRevisionDecodeTest,
    ::testing::Values(QMWebRevisionDecodeCase { "missing_type", R"({"entryId":"E"})", true, {} },
        QMWebRevisionDecodeCase { "null_type", R"({"type":null})", true, {} },
        QMWebRevisionDecodeCase { "unknown_type", R"({"type":"remove"})", true, {} },
        QMWebRevisionDecodeCase { "merge_only", R"({"type":"merge"})", false,
            [](const QMWebRevision& r) {
                // Comparing with a revision that has just its type set proves that no other field
                // was filled in from the short JSON.
                QMWebRevision expected;
                expected.type = RevisionType::merge;
                return r == expected;
            } },
        QMWebRevisionDecodeCase { "snake_case_keys",
            R"({"type":"update","unread_marker_id":"U","comments_disabled":true,
                                 "comments_notifications_disabled":false})",
            false,
            [](const QMWebRevision& r) {
                // An empty optional is not equal to false, so the last comparison also proves that
                // an explicit false is kept apart from a missing member.
                return r.unreadMarkerID == QStringLiteral("U") && r.commentsDisabled == true
                    && r.commentsNotificationsDisabled == false;
            } },
        QMWebRevisionDecodeCase { "camel_case_ignored",
            R"({"type":"update","unreadMarkerID":"U","commentsDisabled":true})", false,
            [](const QMWebRevision& r) { return !r.unreadMarkerID && !r.commentsDisabled; } },
        QMWebRevisionDecodeCase { "null_save_date",
            R"({"type":"delete","saveDate":null,"purgeCompleted":1700000000000})", false,
            [](const QMWebRevision& r) { return !r.saveDate && r.isDelete() && r.isPurged(); } },
        QMWebRevisionDecodeCase { "wrong_member_type", R"({"type":"update","revisionId":"7"})", true, {} },
        QMWebRevisionDecodeCase {
            "moment_info_promise_text", R"({"type":"update","moments":[{"isPromise":"no"}]})", true, {} },
        QMWebRevisionDecodeCase { "moment_info_md5_number", R"({"type":"update","moments":[{"md5":5}]})", true, {} },
        QMWebRevisionDecodeCase { "moment_info_null_md5", R"({"type":"update","moments":[{"id":"A","md5":null},{}]})",
            false,
            [](const QMWebRevision& r) {
                // A null md5 reads the same as a missing one. The empty object after it is not
                // dropped but becomes an empty info, so the list keeps its length and order.
                QMWebMomentInfo onlyID;
                onlyID.momentID = QStringLiteral("A");
                return r.momentInfos == QList<QMWebMomentInfo>({ onlyID, QMWebMomentInfo() });
            } },
        QMWebRevisionDecodeCase {
            "reaction_missing_user", R"({"type":"update","reactions":[{"reaction":"like"}]})", true, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMWebRevisionTest, encodes_type_always_and_absent_fields_never)
{
    QMWebRevision revision;
    revision.type = RevisionType::delete_;
    // Everything except the type is unset, so this shows that absent fields are left out and not
    // written as null or false.
    EXPECT_EQ(encodedTree(revision), parsed(R"({"type":"delete"})"));

    const char* full = R"({"type":"update","entryId":"E","featureFlags":"1f","moments":[{"id":"M","momentType":"image",
        "isPromise":true,"md5":"m","contentType":"image/jpeg","thumbnail":{"contentType":"image/jpeg","md5":"t"}}],
        "deviceId":"D","userId":"U","editDate":1700000000123,"saveDate":1700000000456,
        "reactions":[{"byUser":"alice","reaction":"like"}],"revisionId":9007199254740993,"revisionHistory":[1,2],
        "version":"v","outcome":"o","editorUserId":"ed","creatorUserId":"cr","ownerUserId":"ow",
        "entryDate":1600000000000,"deletionRequested":1600000000001,"purgeCompleted":1600000000002,
        "unread_marker_id":"um","comments_disabled":true,"comments_notifications_disabled":true})";
    QMResult<QMWebRevision> decodedRevision = decoded<QMWebRevision>(full);
    ASSERT_TRUE(decodedRevision.ok()) << decodedRevision.error().description().toStdString();
    // Both sides are parsed trees, so the order of members and the white space in the literal do
    // not matter, while a lost or added member does.
    EXPECT_EQ(encodedTree(*decodedRevision), parsed(full));
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through floating
    // point would give 9007199254740992.
    EXPECT_EQ(decodedRevision->revisionID, 9007199254740993LL) << "exact 64-bit integers";

    // A second way out and back, through a variant map instead of JSON text. It has to keep the
    // same values, including the large revision ID, and equal revisions must have equal hashes.
    const QVariantMap dictionary = decodedRevision->jsonDictionary();
    QMResult<QMWebRevision> fromDictionary = QMWebRevision::fromJSONDictionary(dictionary);
    ASSERT_TRUE(fromDictionary.ok());
    EXPECT_TRUE(*fromDictionary == *decodedRevision);
    EXPECT_EQ(fromDictionary->hash(), decodedRevision->hash());
    fromDictionary->entry = std::make_shared<QMWebEntry>();
    EXPECT_FALSE(*fromDictionary == *decodedRevision) << "the payload takes part in equality";
    // The payload is taken away again so that the changed digest is the single difference left for
    // the next comparison.
    fromDictionary->entry.reset();
    // The change sits three levels down, in the thumbnail of a moment info, so equality and hash
    // both have to reach into the nested values.
    fromDictionary->momentInfos->first().thumbnailInfo->md5 = QStringLiteral("other");
    EXPECT_FALSE(*fromDictionary == *decodedRevision);
    EXPECT_NE(fromDictionary->hash(), decodedRevision->hash());
}

TEST(QMWebRevisionTest, payload_is_never_in_json_or_archive)
{
    QMWebRevision revision;
    revision.type = RevisionType::update;
    revision.entryID = QStringLiteral("E");
    revision.editDate = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    revision.entry = std::make_shared<QMWebEntry>();
    // A word that occurs nowhere else in the revision, so finding it in any output means that the
    // payload was written.
    revision.entry->body = QStringLiteral("secret");
    EXPECT_FALSE(revision.jsonDictionary().contains(QStringLiteral("entry")));
    EXPECT_FALSE(encodedTree(revision).dump().find("secret") != std::string::npos);

    const QByteArray archived = revision.archivedData();
    EXPECT_FALSE(archived.contains("secret"));
    const nlohmann::json tree = parsed(archived);
    // 1700000000123 milliseconds are 1700000000.123 seconds since 1970. Taking off the 978307200
    // seconds between 1970 and 2001 leaves 721692800.123, with the milliseconds kept as a
    // fraction.
    EXPECT_DOUBLE_EQ(tree.at("editDate").get<double>(), 1700000000.123 - 978307200.0)
        << "archived dates are seconds since 2001";
    std::optional<QMWebRevision> back = QMWebRevision::fromArchivedData(archived);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->entry);
    // The fraction .123 has no exact binary form, so reading must round to the nearest
    // millisecond. Cutting off instead could give back a date one millisecond early.
    EXPECT_EQ(back->editDate, revision.editDate);
    // Bytes that hold no valid revision give an empty optional. This covers both no bytes at all
    // and well-formed JSON whose type is a number.
    EXPECT_FALSE(QMWebRevision::fromArchivedData(QByteArray()));
    EXPECT_FALSE(QMWebRevision::fromArchivedData(QByteArray("{\"type\":7}")));
}

TEST(QMWebRevisionTest, description_shows_minus_one_without_number)
{
    QMWebRevision revision;
    revision.type = RevisionType::merge;
    revision.entryID = QStringLiteral("E1");
    // The object's address stands in front and differs from run to run, so the text is checked
    // from its two ends and not as a whole.
    EXPECT_TRUE(revision.description().endsWith(QStringLiteral("(entryID: E1, revisionID: -1, type: merge)")))
        << revision.description().toStdString();
    EXPECT_TRUE(revision.description().startsWith(QStringLiteral("<QMWebRevision: 0x")));
}

TEST(QMWebMomentInfoTest, summary_of_a_moment_carries_no_digests)
{
    QMWebMoment moment;
    moment.momentID = QStringLiteral("M");
    moment.type = QStringLiteral("image");
    moment.md5 = QStringLiteral("digest");
    moment.isPromise = true;
    moment.contentType = QStringLiteral("image/jpeg");
    QMWebThumbnail thumbnail;
    thumbnail.md5 = QStringLiteral("tdigest");
    thumbnail.contentType = QStringLiteral("image/jpeg");
    moment.thumbnail = thumbnail;
    // The digests of the moment and of its thumbnail are both dropped, while the promise flag and
    // the content types pass through. The thumbnail object itself stays, with just its content
    // type.
    EXPECT_EQ(encodedTree(QMWebMomentInfo(moment)),
        parsed(R"({"id":"M","momentType":"image","isPromise":true,"contentType":"image/jpeg",
                         "thumbnail":{"contentType":"image/jpeg"}})"));
    // With the thumbnail and the flag gone, the summary must lose both members entirely, with no
    // empty object and no false in their place.
    moment.thumbnail.reset();
    moment.isPromise.reset();
    EXPECT_EQ(
        encodedTree(QMWebMomentInfo(moment)), parsed(R"({"id":"M","momentType":"image","contentType":"image/jpeg"})"));

    QMWebMomentInfo a, b;
    // Both thumbnails exist and differ just in the digest, so the infos must compare the
    // thumbnail's contents and not merely whether there is one.
    a.thumbnailInfo = QMWebThumbnailInfo();
    b.thumbnailInfo = QMWebThumbnailInfo();
    b.thumbnailInfo->md5 = QStringLiteral("x");
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(QMWebMomentInfo() == QMWebMomentInfo());
}

// ---- Upload reply -------------------------------------------------------

struct QMWebEntryReplyCase {
    const char* name;
    QByteArray bytes;
    bool fails;
    // What must follow the first line feed, byte for byte. The rows that fail leave this and the
    // next field empty, since the test stops before it reads them.
    QByteArray blob;
    // The revision ID expected from cleanRevisionID, or nothing when the reply does not count as
    // clean.
    std::optional<qint64> clean;
};

class QMWebEntryReplyTest : public ::testing::TestWithParam<QMWebEntryReplyCase> { };

TEST_P(QMWebEntryReplyTest, splits_at_the_first_line_feed)
{
    const QMWebEntryReplyCase& c = GetParam();
    QMResult<QMWebEntryResponseV2> reply = QMWebEntryResponseV2::fromReplyData(c.bytes);
    ASSERT_EQ(!reply.ok(), c.fails);
    // Reached without a reply just in the rows that expect a failure, because the ASSERT above has
    // already stopped any mismatch.
    if (!reply)
        return;
    EXPECT_EQ(reply->entryBlob, c.blob);
    // The number is given out for a clean outcome alone: revision 4 gives 4 with "clean", but
    // nothing with "dirty" or with no outcome, although the revision carries the same ID.
    EXPECT_EQ(reply->cleanRevisionID(), c.clean);
}

// The first line feed ends the JSON, whatever follows. Later ones belong to the blob, as in the
// first row, and a reply without any is all JSON with an empty blob. In line_feed_inside_json the
// cut falls after "clean", and leaves an unfinished object, so the reply fails.
INSTANTIATE_TEST_SUITE_P(Cases, QMWebEntryReplyTest,
    ::testing::Values(QMWebEntryReplyCase { "blob_with_line_feeds",
                          QByteArray(R"({"outcome":"clean","revision":{"type":"update","revisionId":4}})"
                                     "\n{\"body\":\"a\nb\"}\n\n"),
                          false, QByteArray("{\"body\":\"a\nb\"}\n\n"), 4 },
        QMWebEntryReplyCase { "no_line_feed",
            QByteArray(R"({"outcome":"dirty","revision":{"type":"update","revisionId":4}})"), false, QByteArray(),
            std::nullopt },
        QMWebEntryReplyCase { "no_outcome",
            QByteArray(R"({"revision":{"type":"update","revisionId":4}})"
                       "\nX"),
            false, QByteArray("X"), std::nullopt },
        QMWebEntryReplyCase { "line_feed_inside_json",
            QByteArray("{\"outcome\":\"clean\",\n\"revision\":{\"type\":\"update\"}}\nB"), true, {}, {} },
        QMWebEntryReplyCase { "empty", QByteArray(), true, {}, {} },
        QMWebEntryReplyCase { "only_line_feed", QByteArray("\n"), true, {}, {} },
        QMWebEntryReplyCase { "empty_blob",
            QByteArray(R"({"revision":{"type":"create"}})"
                       "\n"),
            false, QByteArray(), std::nullopt },
        QMWebEntryReplyCase {
            "bad_revision", QByteArray(R"({"outcome":"clean","revision":{"type":"nope"}})"), true, {}, {} },
        QMWebEntryReplyCase { "missing_revision", QByteArray(R"({"outcome":"clean"})"), true, {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMWebEntryReplyFuzzTest, truncated_and_mutated_replies_never_crash)
{
    const QByteArray seed(R"({"outcome":"clean","revision":{"type":"update","entryId":"E","revisionId":4,)"
                          R"("moments":[{"id":"M"}],"reactions":[{"byUser":"a","reaction":"like"}]}})"
                          "\n{\"body\":\"x\"}");
    int failures = 0;
    // Runs from the empty reply up to and including the full one. Some prefixes are valid, such as
    // the one that ends at the line feed and so has an empty blob, which is why just "more than
    // none" is asked of the failures.
    for (qsizetype length = 0; length <= seed.size(); ++length)
        failures += QMWebEntryResponseV2::fromReplyData(seed.left(length)).ok() ? 0 : 1;
    EXPECT_GT(failures, 0);
    // A fixed start makes the same 3000 changes on each run, so a failing round can be repeated.
    quint32 state = 12345;
    for (int round = 0; round < 3000; ++round) {
        // Starts from the untouched seed again, so a round differs from it in at most one byte and
        // changes do not add up.
        QByteArray mutated = seed;
        // Unsigned arithmetic wraps at 32 bits by definition, and the sequence relies on that.
        state = state * 1103515245u + 12345u;
        // The remainder keeps the position inside the reply. The new byte is taken from bits 16 to
        // 23 of the state, so it can be any value, including zero or a line feed.
        mutated[static_cast<qsizetype>(state % static_cast<quint32>(mutated.size()))] = static_cast<char>(state >> 16);
        QMResult<QMWebEntryResponseV2> reply = QMWebEntryResponseV2::fromReplyData(mutated);
        if (reply) {
            // A changed byte may move the place of the split, but the blob is a part of the reply
            // and can never be longer than it.
            EXPECT_LE(reply->entryBlob.size(), mutated.size());
        }
    }
    // Shows that the failures above come from the cutting and not from a seed that could not be
    // read in the first place.
    EXPECT_TRUE(QMWebEntryResponseV2::fromReplyData(seed).ok());
}

// ---- Applying a revision -------------------------------------------------

class QMWebRevisionUpdateTest : public ::testing::Test {
protected:
    // The starting point for the update tests. The unread marker and the disabled comments are set
    // so that a test can see them being cleared, and the save leaves the context without pending
    // changes. Each call inserts another entry with the same uuid.
    QMEntry* savedEntry()
    {
        QMRegisterValueTransformers();
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(QStringLiteral("LOCAL"));
        entry->setModifiedDate(QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc()));
        entry->setUnreadMarkerID(QStringLiteral("U"));
        entry->setCommentsDisabledValue(true);
        QMTestStore::save(store.mainContext());
        return entry;
    }
    // Inserts without saving, so a test that later looks at hasChanges has to save first. A
    // pending reaction is one that still has to be uploaded.
    QMEntryReaction* reaction(QMEntry* entry, const QString& user, const QString& name, bool pending)
    {
        QMEntryReaction* r = QMEntryReaction::insertInManagedObjectContext(&store.mainContext());
        r->setUserID(user);
        r->setReactionName(name);
        r->setNeedsUploadValue(pending);
        r->setEntry(entry);
        return r;
    }
    // A null string leaves that identifier out altogether, which differs from an empty string:
    // that one would be set. The edit date is not filled in, so a test that needs one sets it
    // itself.
    static QMWebRevision withPayload(const QString& entryID, const QString& payloadID)
    {
        QMWebRevision revision;
        revision.type = RevisionType::update;
        if (!entryID.isNull())
            revision.entryID = entryID;
        revision.entry = std::make_shared<QMWebEntry>();
        if (!payloadID.isNull())
            revision.entry->id = payloadID;
        revision.entry->date = QDateTime::fromMSecsSinceEpoch(1690000000000, QTimeZone::utc());
        return revision;
    }
    QMTestStore store;
};

TEST_F(QMWebRevisionUpdateTest, without_payload_nothing_changes)
{
    QMEntry* entry = savedEntry();
    QMWebRevision revision;
    revision.type = RevisionType::update;
    revision.entryID = QStringLiteral("OTHER");
    // The revision names another entry ID, which would change the uuid if it were applied. Without
    // a payload the update still reports success but writes nothing, not even that ID.
    EXPECT_EQ(revision.updateEntry(*entry), QMWebEntryUpdateResult::success);
    EXPECT_FALSE(store.mainContext().hasChanges());
}

TEST_F(QMWebRevisionUpdateTest, the_revision_identifier_wins_and_absence_never_clears)
{
    QMEntry* entry = savedEntry();
    // Has to exist before the update runs, or the messages checked below would not be caught.
    storeside::LogCapture log;
    // Three identifiers compete here: LOCAL on the entry, REV on the revision and PAYLOAD in its
    // payload. The revision's one is taken, and the payload's is merely logged.
    withPayload(QStringLiteral("REV"), QStringLiteral("PAYLOAD")).updateEntry(*entry);
    EXPECT_EQ(entry->uuid(), QStringLiteral("REV"));
    const QString messages = log.messages().join(QLatin1Char('\n'));
    EXPECT_TRUE(messages.contains(QStringLiteral("Entry REV has a server payload with a mismatched entry ID: PAYLOAD")))
        << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("We are ignoring the mismatched ID in the payload")));

    // With no ID on the revision, the one in the payload does not step in for it either. The uuid
    // stays REV.
    withPayload(QString(), QStringLiteral("PAYLOAD")).updateEntry(*entry);
    EXPECT_EQ(entry->uuid(), QStringLiteral("REV")) << "an absent entryId never clears the uuid";
    withPayload(QString(), QString()).updateEntry(*entry);
    EXPECT_EQ(entry->uuid(), QStringLiteral("REV"));
}

TEST_F(QMWebRevisionUpdateTest, edit_date_within_ten_milliseconds_is_kept)
{
    struct Case {
        // Milliseconds between the entry's own modified date and the edit date of the revision.
        qint64 offset;
        bool payloadHasEditDate;
        qint64 expected;
    };
    const qint64 t = 1700000000000;
    // A difference of 9 milliseconds either way keeps the stored date, while 20 replaces it with t
    // + 20. When the payload has an edit date of its own, that one is taken instead, giving t +
    // 5000.
    for (const Case& c :
        { Case { 9, false, t }, Case { -9, false, t }, Case { 20, false, t + 20 }, Case { 20, true, t + 5000 } }) {
        // A new entry for each case, because an earlier update may have moved the modified date
        // from which the offsets are counted.
        QMEntry* entry = savedEntry();
        QMWebRevision revision = withPayload(QStringLiteral("LOCAL"), QStringLiteral("LOCAL"));
        revision.editDate = QDateTime::fromMSecsSinceEpoch(t + c.offset, QTimeZone::utc());
        if (c.payloadHasEditDate)
            revision.entry->userEditDate = QDateTime::fromMSecsSinceEpoch(t + 5000, QTimeZone::utc());
        revision.updateEntry(*entry);
        EXPECT_EQ(entry->modifiedDate().toMSecsSinceEpoch(), c.expected) << c.offset;
    }
}

TEST_F(QMWebRevisionUpdateTest, flags_markers_and_comment_settings)
{
    QMEntry* entry = savedEntry();
    // Neither the unread marker nor the comment settings are given here, while the entry has
    // marker U and comments switched off. For these fields absence is a value of its own, unlike
    // the entry ID, which is kept when it is absent.
    QMWebRevision revision = withPayload(QStringLiteral("LOCAL"), QStringLiteral("LOCAL"));
    revision.featureFlags = QStringLiteral("1");
    revision.updateEntry(*entry);
    EXPECT_TRUE(entry->unreadMarkerID().isNull()) << "an absent marker clears";
    EXPECT_FALSE(entry->commentsDisabledValue()) << "absent comments_disabled switches comments on";
    EXPECT_EQ(entry->featureFlagsString(), QStringLiteral("1"));
}

TEST_F(QMWebRevisionUpdateTest, reactions_merge_by_user)
{
    QMEntry* entry = savedEntry();
    QMEntryReaction* alice = reaction(entry, QStringLiteral("alice"), QStringLiteral("love"), false);
    QMEntryReaction* bob = reaction(entry, QStringLiteral("bob"), QStringLiteral("sad"), false);
    QMEntryReaction* carol = reaction(entry, QStringLiteral("carol"), QStringLiteral("wow"), true);
    // Saved first, so that the update meets stored reactions, as it would after an earlier sync.
    QMTestStore::save(store.mainContext());

    QMWebRevision revision = withPayload(QStringLiteral("LOCAL"), QStringLiteral("LOCAL"));
    // The list counts as the full set of reactions known to the server. Alice is in it with a new
    // name, Dave is new, and Bob and Carol are not in it.
    revision.reactions = QList<QMWebReaction>(
        { { QStringLiteral("alice"), QStringLiteral("like") }, { QStringLiteral("dave"), QStringLiteral("haha") } });
    revision.updateEntry(*entry);
    // Read through the old pointer, so the existing reaction was changed in place and not replaced
    // by a new one.
    EXPECT_EQ(alice->reactionName(), QStringLiteral("like"));
    EXPECT_TRUE(bob->isDeleted());
    EXPECT_FALSE(carol->isDeleted()) << "a pending upload survives";
    QStringList users;
    // Bob's deletion has not been saved yet, and still he must no longer be among the entry's
    // reactions. The result is sorted because no order of the reactions is promised.
    for (QMEntryReaction* r : entry->reactions())
        users.append(r->userID() + QLatin1Char('=') + r->reactionName());
    users.sort();
    EXPECT_EQ(
        users, QStringList({ QStringLiteral("alice=like"), QStringLiteral("carol=wow"), QStringLiteral("dave=haha") }));
}

TEST_F(QMWebRevisionUpdateTest, applying_the_same_revision_again_changes_nothing)
{
    QMEntry* entry = savedEntry();
    reaction(entry, QStringLiteral("alice"), QStringLiteral("love"), false);
    QMTestStore::save(store.mainContext());
    // As the sync engine saves: automated changes stamp nothing of their own.
    setMakesAutomatedChanges(store.mainContext(), true);

    QMWebRevision revision = withPayload(QStringLiteral("LOCAL"), QStringLiteral("LOCAL"));
    // Four seconds after the stored date and so well past the ten milliseconds within which the
    // old date is kept.
    revision.editDate = QDateTime::fromMSecsSinceEpoch(1700000004000, QTimeZone::utc());
    revision.featureFlags = QStringLiteral("2");
    revision.unreadMarkerID = QStringLiteral("U2");
    revision.commentsNotificationsDisabled = true;
    revision.reactions = QList<QMWebReaction>({ { QStringLiteral("alice"), QStringLiteral("like") } });
    revision.updateEntry(*entry);
    // If the first update changed nothing, the check after the second one would prove nothing. The
    // save that follows gives the second one a context without pending changes.
    ASSERT_TRUE(store.mainContext().hasChanges());
    QMTestStore::save(store.mainContext());

    // The very same revision again: each field, and the reaction too, has to be compared with the
    // stored value before it is written. Setting an equal value could already mark the entry as
    // changed.
    EXPECT_EQ(revision.updateEntry(*entry), QMWebEntryUpdateResult::success);
    EXPECT_FALSE(store.mainContext().hasChanges())
        << "changed: " << entry->changedValues().keys().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(entry->modifiedDate().toMSecsSinceEpoch(), 1700000004000);
    EXPECT_TRUE(entry->commentsNotificationsDisabledValue());
    // A single reaction shows that Alice was matched by user both times and not added again.
    ASSERT_EQ(entry->reactions().size(), 1);
    EXPECT_EQ(entry->reactions().first()->reactionName(), QStringLiteral("like"));
}

TEST_F(QMWebRevisionUpdateTest, upload_revision_of_a_local_entry)
{
    QMEntry* entry = savedEntry();
    entry->setFeatureFlagsString(QStringLiteral("3"));
    QMWebRevision revision = QMWebRevision::fromEntry(*entry, RevisionType::update);
    EXPECT_EQ(revision.entryID, QStringLiteral("LOCAL"));
    // The two dates have different sources: the edit date is the entry's modified date, and the
    // entry date is its creation date.
    EXPECT_EQ(revision.editDate, entry->modifiedDate());
    EXPECT_EQ(revision.entryDate, entry->creationDate());
    ASSERT_TRUE(revision.entry);
    EXPECT_FALSE(revision.momentInfos) << "no moments list, no moment infos";
    EXPECT_FALSE(revision.reactions);
    const nlohmann::json tree = encodedTree(revision);
    EXPECT_EQ(tree.at("type"), "update");
    EXPECT_EQ(tree.at("featureFlags"), "3");
    EXPECT_FALSE(tree.contains("moments"));

    // The photo is attached but never saved, so building a revision has to work from the entry's
    // current state in the context.
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&store.mainContext());
    photo->setIdentifier(QStringLiteral("P1"));
    photo->setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    photo->setType(QStringLiteral("jpeg"));
    photo->setEntry(entry);
    const QMWebRevision deletion = QMWebRevision::fromEntry(*entry, RevisionType::delete_);
    EXPECT_TRUE(deletion.isDelete());
    ASSERT_TRUE(deletion.entry) << "a delete still carries its payload";
    // With a photo on the entry the list now exists. Before, it was absent rather than empty, and
    // so no "moments" member was encoded.
    ASSERT_TRUE(deletion.momentInfos);
    ASSERT_EQ(deletion.momentInfos->size(), 1);
    const QMWebMomentInfo& info = deletion.momentInfos->first();
    EXPECT_EQ(info.momentID, QStringLiteral("P1"));
    EXPECT_TRUE(info.momentType);
    // The photo does have an md5, so its absence here comes from the summary leaving it out.
    EXPECT_FALSE(info.md5) << "upload summaries carry no digests";

    // Without a creation date no payload can be built, and the moment infos, which come with it,
    // are missing as well. The revision itself is still made and keeps its entry ID.
    entry->setCreationDate(QDateTime());
    const QMWebRevision withoutPayload = QMWebRevision::fromEntry(*entry, RevisionType::update);
    EXPECT_FALSE(withoutPayload.entry);
    EXPECT_FALSE(withoutPayload.momentInfos);
    EXPECT_EQ(withoutPayload.entryID, QStringLiteral("LOCAL"));
}

TEST(QMWebRevisionArchiveTest, stored_form_round_trips_through_the_transformer_value)
{
    QMWebRevision revision;
    revision.type = RevisionType::delete_;
    revision.entryID = QStringLiteral("E");
    // Again 2^53 + 1, to show that the stored form does not pass the ID through a double.
    revision.revisionID = 9007199254740993LL;
    revision.editDate = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    const QMArchivedWebRevision stored = revision.archived();
    EXPECT_EQ(stored.jsonDictionary().value(QStringLiteral("entryId")).toString(), QStringLiteral("E"));
    std::optional<QMWebRevision> back = QMWebRevision::fromArchived(stored);
    ASSERT_TRUE(back);
    // Full equality also covers the edit date with its 123 milliseconds and the fields that were
    // never set.
    EXPECT_TRUE(*back == revision);
    // The type "edit" is not one of the known revision types, so reading gives an empty optional
    // and not a revision with some default type.
    EXPECT_FALSE(
        QMWebRevision::fromArchived(QMArchivedWebRevision(QVariantMap { { "type", QStringLiteral("edit") } })));
}

TEST_F(QMWebRevisionUpdateTest, tombstone_gives_a_bare_delete_revision)
{
    QMEntryTombstone* tombstone = QMEntryTombstone::insertInManagedObjectContext(&store.mainContext());
    tombstone->setUuid(QStringLiteral("GONE"));
    // Becomes the revision's edit date, in milliseconds since 1970.
    tombstone->setDeletedDate(QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc()));
    const QMWebRevision revision = QMWebRevision::fromEntryTombstone(*tombstone);
    // The comparison takes in the whole tree, so a tombstone's revision must consist of these
    // three members and nothing else.
    EXPECT_EQ(encodedTree(revision), parsed(R"({"type":"delete","entryId":"GONE","editDate":1700000000000})"));
    EXPECT_FALSE(revision.entry);
    EXPECT_TRUE(revision.isDelete());
}

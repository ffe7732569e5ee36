// The comment record on the wire and applied to the local comment.

#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace web_entry_comment_test {

// Follows an entry comment from JSON into a QMWebEntryComment, back out to JSON, and onto a local
// QMEntryComment in a store. The free tests cover decoding and encoding, with whole-record
// comparisons to show that nothing is lost on the way. The fixture tests build records in code and
// call applyToEntryComment, checking which absent values clear the local comment and which leave
// it alone, and how reactions are matched. The decrypted text exists only in memory: this sample
// tries to inject it, and decoding must ignore that key.
const QByteArray kFull
    = R"({"id":"C1","journal_id":"J1","entry_id":"E1","author_id":"u1","content":"AAEC",)"
      R"("created_at":"2024-03-05T07:08:09Z","deleted_at":null,"updated_at":"2024-03-05T08:00:00.250Z",)"
      R"("reactions":[{"id":"R1","comment_id":"C1","user_id":"u2","reaction":"like"}],)"
      R"("richTextJSON":"injected","extra":1})";

QMResult<QMWebEntryComment> decodeComment(const QByteArray& json)
{
    return QMJSONFromBasaltData<QMWebEntryComment>(json);
}

// Fills just the four required identifiers. Dates, texts and reactions stay absent until a test
// sets them.
QMWebEntryComment record(const QString& uuid = QStringLiteral("C1"))
{
    QMWebEntryComment comment;
    comment.uuid = uuid;
    comment.journalID = QStringLiteral("J1");
    comment.entryID = QStringLiteral("E1");
    comment.authorID = QStringLiteral("u1");
    return comment;
}

// The comment id is fixed to C1, the default of record(). Leaving out reactionID gives a server
// reaction without an id.
QMWebEntryCommentReaction serverReaction(
    const QString& userID, const QString& reaction, const std::optional<QString>& reactionID = std::nullopt)
{
    return { reactionID, QStringLiteral("C1"), userID, reaction };
}

} // namespace web_entry_comment_test

using namespace web_entry_comment_test;

TEST(QMWebEntryComment, decodes_every_field_and_ignores_unknown_keys)
{
    const QMResult<QMWebEntryComment> decoded = decodeComment(kFull);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded->uuid, QStringLiteral("C1"));
    EXPECT_EQ(decoded->journalID, QStringLiteral("J1"));
    EXPECT_EQ(decoded->entryID, QStringLiteral("E1"));
    EXPECT_EQ(decoded->authorID, QStringLiteral("u1"));
    // The content travels as base64, and AAEC becomes the bytes 0, 1, 2. The explicit length is
    // needed because the leading zero byte would otherwise end the C string at once and leave an
    // empty array.
    EXPECT_EQ(decoded->encryptedContent, QByteArray("\x00\x01\x02", 3));
    EXPECT_FALSE(decoded->richTextJSON) << "no JSON key can fill the decrypted text";
    EXPECT_EQ(decoded->creationDate.wrappedValue(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone::utc()));
    // The fraction .250 is read as 250 milliseconds, while created_at above shows that a time
    // without a fraction is accepted too.
    EXPECT_EQ(
        decoded->modifiedDate.wrappedValue(), QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0, 250), QTimeZone::utc()));
    EXPECT_FALSE(decoded->deletionDate.wrappedValue());
    ASSERT_TRUE(decoded->reactions);
    ASSERT_EQ(decoded->reactions->size(), 1);
    EXPECT_EQ(decoded->reactions->first().userID, QStringLiteral("u2"));

    // The same bytes read with a decoder in its default configuration, as
    // the unified feed reads its payloads.
    const QMResult<QMWebEntryComment> plain = QMJSONDecoder().decode<QMWebEntryComment>(kFull);
    ASSERT_TRUE(plain.ok());
    // Equality of the whole record shows that its dates and base64 content do not depend on how
    // the decoder is configured.
    EXPECT_EQ(*plain, *decoded);
}

TEST(QMWebEntryComment, malformed_fields_fail_the_record)
{
    // The four identifiers are required, and null does not satisfy them, whereas content and
    // reactions may be null or absent. A present value of the wrong form fails the record and is
    // not dropped: text that is not base64, a date that is a word or a number, or a reaction with
    // only a user id.
    const struct {
        const char* json;
        bool decodes;
    } cases[] = {
        { R"({"id":"C","journal_id":"J","entry_id":"E","author_id":"A"})", true },
        { R"({"id":"C","journal_id":"J","entry_id":"E","author_id":"A","content":null,"reactions":null})", true },
        { R"({"id":"C","journal_id":"J","entry_id":"E"})", false },
        { R"({"id":"C","journal_id":"J","entry_id":"E","author_id":null})", false },
        { R"({"id":7,"journal_id":"J","entry_id":"E","author_id":"A"})", false },
        { R"({"id":"C","journal_id":"J","entry_id":"E","author_id":"A","content":"%%%"})", false },
        { R"({"id":"C","journal_id":"J","entry_id":"E","author_id":"A","created_at":"yesterday"})", false },
        { R"({"id":"C","journal_id":"J","entry_id":"E","author_id":"A","updated_at":1700000000000})", false },
        { R"({"id":"C","journal_id":"J","entry_id":"E","author_id":"A","reactions":[{"user_id":"u"}]})", false },
    };
    for (const auto& c : cases) {
        const QMResult<QMWebEntryComment> decoded = decodeComment(c.json);
        EXPECT_EQ(decoded.ok(), c.decodes) << c.json;
        if (decoded.ok()) {
            // One accepted row leaves these fields out and the other sends null; both must end in
            // the same empty state.
            EXPECT_FALSE(decoded->encryptedContent) << c.json;
            EXPECT_FALSE(decoded->reactions) << c.json;
        }
    }
}

TEST(QMWebEntryComment, encoding_leaves_absent_fields_and_the_decrypted_text_out)
{
    QMWebEntryComment comment = record();
    // Set so that the exact comparison below fails if the encoder ever writes the decrypted text.
    comment.richTextJSON = QStringLiteral("secret text");
    comment.encryptedContent = QByteArray("\x01\x02", 2);
    comment.modifiedDate.setWrappedValue(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), QTimeZone::utc()));
    const QMResult<QByteArray> encoded = QMJSONEncoder().encode(comment);
    ASSERT_TRUE(encoded.ok());
    // Comparing bytes fixes the key order too, and shows that absent fields produce no key at all
    // where null might be expected. The bytes 1, 2 become "AQI=", and a time on a full second is
    // written without a fraction.
    EXPECT_EQ(*encoded,
        QByteArray(R"({"id":"C1","journal_id":"J1","entry_id":"E1","author_id":"u1","content":"AQI=",)"
                   R"("updated_at":"2024-03-05T07:08:09Z"})"));

    const QMResult<QMWebEntryComment> back = QMJSONDecoder().decode<QMWebEntryComment>(*encoded);
    ASSERT_TRUE(back.ok());
    // The decrypted text was not encoded, so it has to leave the expected side before the round
    // trip can compare equal.
    comment.richTextJSON.reset();
    EXPECT_EQ(*back, comment);
}

TEST(QMWebEntryCommentWrapper, one_bad_comment_fails_the_list)
{
    const QByteArray good = R"({"id":"C","journal_id":"J","entry_id":"E","author_id":"A"})";
    // Differs from the good comment only in the missing author_id.
    const QByteArray bad = R"({"id":"C","journal_id":"J","entry_id":"E"})";
    // The comments key is required and must hold an array: null, an object or no key fails, while
    // an empty array is a valid list of 0.
    const struct {
        QByteArray json;
        int count; // -1: fails
    } cases[] = {
        { R"({"comments":[]})", 0 },
        { "{\"comments\":[" + good + "," + good + "]}", 2 },
        { "{\"comments\":[" + good + "," + bad + "]}", -1 },
        { "{}", -1 },
        { R"({"comments":null})", -1 },
        { R"({"comments":{}})", -1 },
    };
    for (const auto& c : cases) {
        const QMResult<QMWebEntryCommentWrapper> decoded = QMJSONFromBasaltData<QMWebEntryCommentWrapper>(c.json);
        // Folds success and size into one number, so an empty list (0) cannot be mistaken for a
        // failed decode (-1).
        EXPECT_EQ(decoded.ok() ? int(decoded->comments.size()) : -1, c.count) << c.json.toStdString();
    }
}

// Gives each test its own store and one inserted, still empty comment. Members are initialised in
// declaration order, so store must stay ahead of context, and context ahead of comment.
class QMWebEntryCommentApply : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(&context);

    // Leaves the reaction id unset, so a test can see one arrive from the server record.
    QMEntryCommentReaction* localReaction(const QString& userID, const QString& name)
    {
        QMEntryCommentReaction* reaction = QMEntryCommentReaction::insertInManagedObjectContext(&context);
        reaction->setUserID(userID);
        reaction->setReactionName(name);
        comment->addReactionsObject(reaction);
        return reaction;
    }
    // Compares objects by pointer and without order, which tells a reused reaction from a new one
    // with the same values.
    QSet<QMEntryCommentReaction*> reactions() const
    {
        const QList<QMEntryCommentReaction*> list = comment->reactions();
        return QSet<QMEntryCommentReaction*>(list.cbegin(), list.cend());
    }
    void saved() { QMTestStore::save(context); }
};

TEST_F(QMWebEntryCommentApply, copies_identifiers_dates_and_text_and_a_second_apply_changes_nothing)
{
    QMWebEntryComment server = record();
    server.creationDate.setWrappedValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    server.richTextJSON = QStringLiteral(R"({"text":"hi"})");
    server.encryptedContent = QByteArray("cipher");
    server.reactions = QList { serverReaction(QStringLiteral("u2"), QStringLiteral("like"), QStringLiteral("R1")),
        serverReaction(QStringLiteral("u3"), QStringLiteral("sad")) };
    server.applyToEntryComment(*comment);

    EXPECT_EQ(comment->uuid(), QStringLiteral("C1"));
    EXPECT_EQ(comment->journalID(), QStringLiteral("J1"));
    EXPECT_EQ(comment->entryID(), QStringLiteral("E1"));
    EXPECT_EQ(comment->authorID(), QStringLiteral("u1"));
    EXPECT_EQ(comment->creationDate(), *server.creationDate.wrappedValue());
    EXPECT_FALSE(comment->deletionDate().isValid());
    EXPECT_EQ(comment->richTextJSON(), QStringLiteral(R"({"text":"hi"})"));
    ASSERT_EQ(comment->reactions().size(), 2);
    QMEntryCommentReaction* liked = comment->reaction(QStringLiteral("u2"));
    ASSERT_NE(liked, nullptr);
    EXPECT_EQ(liked->reactionID(), QStringLiteral("R1"));
    EXPECT_EQ(liked->reactionName(), QStringLiteral("like"));
    ASSERT_NE(comment->reaction(QStringLiteral("u3")), nullptr);
    // The server sent no id for u3, so the newly created reaction has none either.
    EXPECT_TRUE(comment->reaction(QStringLiteral("u3"))->reactionID().isNull());

    // Saving empties the list of pending changes. The second apply must then find every value
    // equal and match the two reactions again without inserting new ones.
    saved();
    server.applyToEntryComment(*comment);
    EXPECT_FALSE(context.hasChanges()) << "an unchanged comment gets no changes";
}

TEST_F(QMWebEntryCommentApply, an_absent_date_clears_and_an_absent_text_is_left_alone)
{
    comment->setDeletionDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()));
    comment->setRichTextJSON(QStringLiteral("local text"));
    // This record has neither a deletion date nor a text. The date is taken as "not deleted", but
    // a missing text keeps the local one, so a record that was never decrypted cannot wipe it.
    record().applyToEntryComment(*comment);
    EXPECT_FALSE(comment->deletionDate().isValid());
    EXPECT_EQ(comment->richTextJSON(), QStringLiteral("local text"));
}

TEST_F(QMWebEntryCommentApply, reactions_are_matched_by_user_and_unlisted_ones_leave_the_set)
{
    QMEntryCommentReaction* mine = localReaction(QStringLiteral("u2"), QStringLiteral("like"));
    QMEntryCommentReaction* gone = localReaction(QStringLiteral("u9"), QStringLiteral("like"));
    saved();

    QMWebEntryComment server = record();
    // Two server reactions of the same user land on that user's one object.
    server.reactions = QList { serverReaction(QStringLiteral("u2"), QStringLiteral("sad"), QStringLiteral("R1")),
        serverReaction(QStringLiteral("u2"), QStringLiteral("love")) };
    // For u2 the first entry sets "sad" and R1; the second sets "love" and brings no id, so the
    // one object ends as "love" with R1. The last entry for a user wins.
    server.applyToEntryComment(*comment);
    EXPECT_EQ(reactions(), QSet<QMEntryCommentReaction*> { mine });
    EXPECT_EQ(mine->reactionName(), QStringLiteral("love"));
    EXPECT_EQ(mine->reactionID(), QStringLiteral("R1")) << "an absent server id leaves the local one";
    EXPECT_FALSE(gone->isDeleted()) << "a reaction no longer listed is not deleted";
    // Leaving the set also clears the link back to the comment, so the object stays in the context
    // unattached.
    EXPECT_EQ(gone->comment(), nullptr);

    // Without a list the reactions stay; an empty list empties them.
    server.reactions.reset();
    server.applyToEntryComment(*comment);
    EXPECT_EQ(reactions(), QSet<QMEntryCommentReaction*> { mine });
    server.reactions = QList<QMWebEntryCommentReaction> {};
    server.applyToEntryComment(*comment);
    EXPECT_TRUE(reactions().isEmpty());
}

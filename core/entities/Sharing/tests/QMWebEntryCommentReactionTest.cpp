// The comment-reaction record on the wire.

#include "core/entities/Sharing/QMWebEntryCommentReaction.h"

#include <gtest/gtest.h>

namespace {

// Parses the text and decodes it as one record. The result tests false when decoding fails, so a
// test has to check it before reading the fields.
QMResult<QMWebEntryCommentReaction> decoded(const char* json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebEntryCommentReaction>(QByteArray(json));
}

TEST(WebEntryCommentReaction, decodes_with_or_without_its_optional_ids)
{
    // The record has no field for "extra", and the decoding has to succeed all the same.
    const QMResult<QMWebEntryCommentReaction> full
        = decoded(R"({"id":"R1","comment_id":"C1","user_id":"U1","reaction":"laugh","extra":1})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->reactionID, QStringLiteral("R1"));
    EXPECT_EQ(full->commentID, QStringLiteral("C1"));
    EXPECT_EQ(full->userID, QStringLiteral("U1"));
    EXPECT_EQ(full->reaction, QStringLiteral("laugh")); // kept as sent

    // The reaction is held as plain text, so a word that names no reaction still decodes.
    const QMResult<QMWebEntryCommentReaction> bare = decoded(R"({"user_id":"U1","reaction":"nonsense"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->reactionID, std::nullopt);
    EXPECT_EQ(bare->commentID, std::nullopt);
}

TEST(WebEntryCommentReaction, needs_user_and_reaction)
{
    // The first two rows each lack a required key. The last shows that an optional id may be
    // absent but not of the wrong type.
    const char* broken[] = {
        R"({"id":"R1","reaction":"like"})",
        R"({"id":"R1","user_id":"U1"})",
        R"({"user_id":7,"reaction":"like"})",
        R"({"user_id":"U1","reaction":"like","id":5})",
    };
    for (const char* json : broken)
        EXPECT_FALSE(decoded(json)) << json;
}

TEST(WebEntryCommentReaction, encodes_in_field_order_leaving_absent_ids_out)
{
    QMWebEntryCommentReaction reaction;
    reaction.userID = QStringLiteral("U1");
    reaction.reaction = QStringLiteral("wow");
    EXPECT_EQ(
        *QMJSONEncoder::basaltRecordEncoder().encode(reaction), QByteArray(R"({"user_id":"U1","reaction":"wow"})"));
    // The ids are set last yet come first in the output, so the order of assignment has no effect
    // on the bytes.
    reaction.reactionID = QStringLiteral("R1");
    reaction.commentID = QStringLiteral("C1");
    EXPECT_EQ(*QMJSONEncoder::basaltRecordEncoder().encode(reaction),
        QByteArray(R"({"id":"R1","comment_id":"C1","user_id":"U1","reaction":"wow"})"));
}

} // namespace

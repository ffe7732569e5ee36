// The server's comment reaction record: decoding and encoding its JSON.
#include "core/entities/Sharing/QMWebEntryCommentReaction.h"

// Maps the reaction record to and from its JSON keys. A payload may lack either ID, while the user
// and the reaction text are demanded.
void QMWebEntryCommentReaction::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decodeIfPresent("id", reactionID);
    container.decodeIfPresent("comment_id", commentID);
    container.decode("user_id", userID);
    container.decode("reaction", reaction);
}

void QMWebEntryCommentReaction::encodeJSON(QMJSONKeyedEncoder& container) const
{
    // An unset optional writes no key at all.
    container.encodeIfPresent("id", reactionID);
    container.encodeIfPresent("comment_id", commentID);
    container.encode("user_id", userID);
    container.encode("reaction", reaction);
}

#pragma once
// The server's record of one reaction on a comment: in a comment's
// reaction list, as the payload of reaction feed items and in the reply of
// the comment-reaction endpoint. "reaction" is carried as text, not parsed.

#include "qmcoreentities_export.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QString>

#include <optional>

struct QMCOREENTITIES_EXPORT QMWebEntryCommentReaction {
    static constexpr const char* jsonTypeName = "QMWebEntryCommentReaction";

    std::optional<QString> reactionID; // "id", absent until the server assigns one
    std::optional<QString> commentID; // "comment_id"
    QString userID; // "user_id", required
    QString reaction; // "reaction", required

    void decodeJSON(QMJSONKeyedDecoder& container);
    // In field order; absent fields are left out.
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const QMWebEntryCommentReaction& other) const = default;
};

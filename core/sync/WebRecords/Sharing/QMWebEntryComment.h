#pragma once
// One comment on an entry of a shared journal as the sync service sends it:
// the reply of posting a comment, an element of the comment list and the
// payload of a comment item of the unified feed. The text travels only
// encrypted ("content"); the crypto service's decrypted copy carries it as
// rich-text JSON in `richTextJSON`, which never goes on the wire.
//
// {"id", "journal_id", "entry_id", "author_id", "content"?, "created_at"?,
//  "deleted_at"?, "updated_at"?, "reactions"?}: the keys are already snake
// case and are matched as written; the dates are ISO-8601 text whatever
// the coder's date rule, so the record reads the same with the basalt
// decoder and with a decoder in its default configuration.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/entities/Sharing/QMWebEntryCommentReaction.h"
#include "core/model/SyncRecords/Coding/ISO8601Date.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QMEntryComment;

struct QMCORESYNC_EXPORT QMWebEntryComment {
    static constexpr const char* jsonTypeName = "QMWebEntryComment";

    QString uuid; // "id"
    QString journalID; // "journal_id"
    QString entryID; // "entry_id"
    QString authorID; // "author_id"
    std::optional<QByteArray> encryptedContent; // "content", Base64
    // Local only: filled by decryption, never read from or written to JSON.
    std::optional<QString> richTextJSON;
    ISO8601Coding creationDate; // "created_at"
    ISO8601Coding deletionDate; // "deleted_at"
    ISO8601Coding modifiedDate; // "updated_at"
    std::optional<QList<QMWebEntryCommentReaction>> reactions; // "reactions"

    // Missing, null or mistyped identifiers, Base64 that does not decode, a
    // date text that does not parse or one unreadable reaction fail the
    // record with the coder's error.
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebEntryComment::uuid },
            QMJSONField { "journal_id", &QMWebEntryComment::journalID },
            QMJSONField { "entry_id", &QMWebEntryComment::entryID },
            QMJSONField { "author_id", &QMWebEntryComment::authorID });
    }
    void decodeJSON(QMJSONKeyedDecoder& container);
    // In field order; absent fields are left out, richTextJSON never written.
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    // Copies the record onto the local comment, writing only what differs
    // so that an unchanged comment gets no changes: identifiers, the three
    // dates (an absent date clears the local one), the reactions when the
    // record lists them and the comment has a context (matched to the
    // comment's reactions by user, new ones created in its context; the
    // ones no longer listed leave the set but are not deleted), and
    // richTextJSON when the record carries it. The ciphertext is never
    // copied. Call on the queue of the comment's context; nothing is saved.
    void applyToEntryComment(QMEntryComment& comment) const;

    // For logs: identifiers, dates and whether content is present; never the
    // content itself.
    QString description() const;

    bool operator==(const QMWebEntryComment&) const = default;
};

// The body of the comment-list reply: {"comments": [comment…]}, required;
// one comment that does not decode fails the list.
struct QMCORESYNC_EXPORT QMWebEntryCommentWrapper {
    static constexpr const char* jsonTypeName = "QMWebEntryCommentWrapper";

    QList<QMWebEntryComment> comments;

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebEntryCommentWrapper&) const = default;
};

#pragma once
// The unified feed: the server's changes to the comments and reactions of
// the user's shared journals, page by page. One item is a comment or
// reaction that changed on an entry of a shared journal, with the changed
// record itself as raw JSON: {"kind", "event", "external_id",
// "journal_id"?, "entry_id"?, "data"?}, where "data" is a JSON object;
// keys are spelled out, so coders that leave key names unchanged read and
// write it, and what encoding writes decoding reads back unchanged.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/JSONValue.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QList>
#include <QString>

#include <optional>

enum class QMWebUnifiedEntityKind { entryComment, entryReaction };

// "comment" and "reaction"; nothing for any other text.
QMCORESYNC_EXPORT std::optional<QMWebUnifiedEntityKind> QMWebUnifiedEntityKindFromRawValue(const QString& rawValue);
QMCORESYNC_EXPORT QString rawValue(QMWebUnifiedEntityKind kind);

struct QMCORESYNC_EXPORT QMWebUnifiedEntity {
    QString rawKind;
    QString rawEvent;
    QString externalID;
    std::optional<QString> journalID;
    std::optional<QString> entryID;
    std::optional<JSONValue> payload;

    // Kind, event and external ID are required texts (any text); "data"
    // other than an object or null fails the item.
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "kind", &QMWebUnifiedEntity::rawKind },
            QMJSONField { "event", &QMWebUnifiedEntity::rawEvent },
            QMJSONField { "external_id", &QMWebUnifiedEntity::externalID });
    }
    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;
    bool operator==(const QMWebUnifiedEntity&) const = default;

    // The payload read as T with coders in their default configuration; an
    // absent payload reads as null. A payload that does not decode logs
    // "UnifiedEntity Decoding Error: <description>" (sync error level).
    template <typename T> std::optional<T> decodedPayload() const
    {
        QMResult<QByteArray> bytes = QMJSONEncoder().encode(payload.value_or(JSONValue::null()));
        if (!bytes)
            return std::nullopt;
        QMResult<T> record = QMJSONDecoder().decode<T>(*bytes);
        if (!record) {
            logPayloadDecodingError(record.error());
            return std::nullopt;
        }
        return std::move(*record);
    }

private:
    static void logPayloadDecodingError(const QMError& error);
};

// One page: {"cursor", "finished", "data": [item…]}, all required; one item
// that does not decode fails the page. While `finished` is false the pull
// asks again at once from `cursor`.
struct QMCORESYNC_EXPORT QMWebUnifiedFeed {
    QString cursor;
    bool finished = false;
    QList<QMWebUnifiedEntity> data;

    void decodeJSON(QMJSONKeyedDecoder& container);
    bool operator==(const QMWebUnifiedFeed&) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebUnifiedEntity& entity, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebUnifiedFeed& feed, size_t seed = 0);

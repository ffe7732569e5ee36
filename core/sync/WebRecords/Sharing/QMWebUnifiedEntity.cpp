// Unified feed items and pages: their JSON coding and the log line of a payload that fails to
// decode.
#include "core/sync/WebRecords/Sharing/QMWebUnifiedEntity.h"

#include "core/model/SyncRecords/QMSyncLog.h"

// Reads feed items and pages from JSON, writes items back, and supplies their hashes and kind
// names. Decoding a page decodes its list of items; each item takes its three required texts from
// the jsonFields() table and the rest by hand. The kind stays raw text meanwhile, so an item of
// unknown kind still decodes, and this lookup then gives nothing for it.
std::optional<QMWebUnifiedEntityKind> QMWebUnifiedEntityKindFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("comment"))
        return QMWebUnifiedEntityKind::entryComment;
    if (rawValue == QLatin1String("reaction"))
        return QMWebUnifiedEntityKind::entryReaction;
    return std::nullopt;
}

QString rawValue(QMWebUnifiedEntityKind kind)
{
    // Whatever is not entryComment is written as "reaction", so a further enumerator needs its own
    // branch here.
    return kind == QMWebUnifiedEntityKind::entryComment ? QStringLiteral("comment") : QStringLiteral("reaction");
}

void QMWebUnifiedEntity::decodeJSON(QMJSONKeyedDecoder& container)
{
    QMJSONDecodeFields(container, *this);
    container.decodeIfPresent("journal_id", journalID);
    container.decodeIfPresent("entry_id", entryID);
    // JSONValue takes any kind of JSON, so the object rule is enforced here: "data": [1] is
    // dropped and then reported as a type mismatch, while null leaves the payload absent and
    // passes.
    if (container.decodeIfPresent("data", payload) && payload && payload->kind() != JSONValue::Kind::object) {
        payload.reset();
        container.valueDecoder("data").failTypeMismatch(QStringLiteral("JSONObject"));
    }
}

void QMWebUnifiedEntity::encodeJSON(QMJSONKeyedEncoder& container) const
{
    QMJSONEncodeFields(container, *this);
    container.encode("journal_id", journalID);
    container.encode("entry_id", entryID);
    container.encode("data", payload);
}

void QMWebUnifiedFeed::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("cursor", cursor);
    container.decode("finished", finished);
    container.decode("data", data);
}

size_t qHash(const QMWebUnifiedEntity& entity, size_t seed)
{
    // An absent ID and an empty one give the same text through value_or, so has_value() is hashed
    // beside it to tell them apart, as operator== does.
    return qHashMulti(seed, entity.rawKind, entity.rawEvent, entity.externalID, entity.journalID.value_or(QString()),
        entity.journalID.has_value(), entity.entryID.value_or(QString()), entity.entryID.has_value(),
        entity.payload ? qHash(*entity.payload) : 0, entity.payload.has_value());
}

size_t qHash(const QMWebUnifiedFeed& feed, size_t seed)
{
    // Each item's hash seeds the next, so the order of items counts. An empty page leaves this
    // equal to the seed.
    size_t items = seed;
    for (const QMWebUnifiedEntity& item : feed.data)
        items = qHash(item, items);
    return qHashMulti(seed, feed.cursor, feed.finished, items);
}

void QMWebUnifiedEntity::logPayloadDecodingError(const QMError& error)
{
    QMSyncEngineLogError("UnifiedEntity Decoding Error: %@", error.localizedDescription());
}

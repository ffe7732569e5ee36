/*
 * Reads and writes a unified entity, keeping its kind and event in raw form. Converting a kind to
 * the enum is a separate step that returns nothing for an unknown string.
 */
#include "QMCore/WebRecords/QMWebUnifiedEntity.h"

#include "QMCore/Sync/QMSyncLog.h"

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
    // Whatever is not entryComment is written as "reaction", so a further kind needs its own case
    // here and in QMWebUnifiedEntityKindFromRawValue.
    return kind == QMWebUnifiedEntityKind::entryComment ? QStringLiteral("comment") : QStringLiteral("reaction");
}

void QMWebUnifiedEntity::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("kind", rawKind);
    container.decode("event", rawEvent);
    container.decode("external_id", externalID);
    // The journal, the entry and the data may be missing, unlike the three members above, hence
    // decodeIfPresent.
    container.decodeIfPresent("journal_id", journalID);
    container.decodeIfPresent("entry_id", entryID);
    container.decodeIfPresent("data", payload);
}

void QMWebUnifiedEntity::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("kind", rawKind);
    container.encode("event", rawEvent);
    container.encode("external_id", externalID);
    container.encode("journal_id", journalID);
    container.encode("entry_id", entryID);
    container.encode("data", payload);
}

void QMWebUnifiedEntity::logPayloadDecodingError(const QMError& error)
{
    QMSyncEngineLogError("UnifiedEntity Decoding Error: %@", error.localizedDescription());
}

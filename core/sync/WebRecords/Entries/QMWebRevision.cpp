// The revision record: its JSON coding without the entry, made from entries and tombstones, and its
// description.
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Coding/JSONValue.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cmath>

// Builds revision records from local entries and tombstones, compares and hashes them, and codes
// them as JSON in two forms that differ in their coders. Both forms go through decodeJSON and
// encodeJSON, which handle the type by hand and leave the other keys to the field table. The
// archive form uses its own pair of coders with a custom date strategy, and the stored-value
// variant is converted through the same bytes. The entry payload counts in equality and hash but
// not in the JSON, so a record that had one does not equal its decoded copy.
QString QMRevisionTypeText(RevisionType type)
{
    switch (type) {
    case RevisionType::create:
        return QStringLiteral("create");
    case RevisionType::update:
        return QStringLiteral("update");
    case RevisionType::merge:
        return QStringLiteral("merge");
    case RevisionType::delete_:
        return QStringLiteral("delete");
    }
    // Reached only by a value outside the four enumerators.
    return QStringLiteral("update");
}

std::optional<RevisionType> QMRevisionTypeFromText(const QString& text)
{
    // Searches by the texts QMRevisionTypeText gives, so the two directions cannot drift apart.
    // The match is exact and case-sensitive: "Delete" yields none. A new enumerator must be added
    // to this list too, or its text is written but not read back.
    for (RevisionType type : { RevisionType::create, RevisionType::update, RevisionType::merge, RevisionType::delete_ })
        if (QMRevisionTypeText(type) == text)
            return type;
    return std::nullopt;
}

bool QMWebRevisionBackingData::operator==(const QMWebRevisionBackingData& other) const
{
    // Payloads are compared by content, since comparing the shared pointers would only tell
    // whether both hold the same object. Two absent payloads are equal, one absent and one present
    // are not.
    const bool sameEntry = (!entry || !other.entry) ? (!entry && !other.entry) : *entry == *other.entry;
    return type == other.type && entryID == other.entryID && featureFlags == other.featureFlags && sameEntry
        && momentInfos == other.momentInfos && deviceID == other.deviceID && userID == other.userID
        && editDate == other.editDate && saveDate == other.saveDate && reactions == other.reactions
        && revisionID == other.revisionID && revisionHistory == other.revisionHistory && version == other.version
        && outcome == other.outcome && editorUserID == other.editorUserID && creatorUserID == other.creatorUserID
        && ownerUserID == other.ownerUserID && entryDate == other.entryDate
        && deletionRequested == other.deletionRequested && purgeCompleted == other.purgeCompleted
        && unreadMarkerID == other.unreadMarkerID && commentsDisabled == other.commentsDisabled
        && commentsNotificationsDisabled == other.commentsNotificationsDisabled;
}

size_t qHash(const QMWebReaction& reaction, size_t seed)
{
    return qHashMulti(seed, reaction.byUser, reaction.reaction);
}

size_t QMWebRevisionBackingData::hash() const
{
    QMWebHasher hasher;
    auto addList = [&hasher](const auto& list) {
        // The leading 1 or 0 feeds presence into the hash, because equality tells an absent list
        // from a present empty one.
        hasher.combine(list.has_value() ? 1 : 0);
        if (list)
            for (const auto& element : *list)
                hasher.combine(qHash(element));
    };
    hasher.combine(static_cast<size_t>(type));
    hasher.add(entryID);
    hasher.add(featureFlags);
    hasher.combine(entry ? entry->hash() : 0);
    addList(momentInfos);
    hasher.add(deviceID);
    hasher.add(userID);
    hasher.add(editDate);
    hasher.add(saveDate);
    addList(reactions);
    hasher.add(revisionID);
    addList(revisionHistory);
    hasher.add(version);
    hasher.add(outcome);
    hasher.add(editorUserID);
    hasher.add(creatorUserID);
    hasher.add(ownerUserID);
    hasher.add(entryDate);
    hasher.add(deletionRequested);
    hasher.add(purgeCompleted);
    hasher.add(unreadMarkerID);
    hasher.add(commentsDisabled);
    hasher.add(commentsNotificationsDisabled);
    return hasher.seed;
}

size_t qHash(const QMWebRevision& revision, size_t seed)
{
    return qHashMulti(seed, revision.hash());
}

void QMWebRevision::decodeJSON(QMJSONKeyedDecoder& container)
{
    // The type is read first and by hand because the field table does not list it. Unknown text
    // fails the decode with a path ending in "type", and no other field is read.
    QString typeText;
    if (!container.decode("type", typeText))
        return;
    const std::optional<RevisionType> decodedType = QMRevisionTypeFromText(typeText);
    if (!decodedType) {
        QMJSONCodingPath path = container.codingPath();
        path.append(QMJSONCodingKey::key(QStringLiteral("type")));
        container.fail(QMJSONCodingError::dataCorrupted(
            path, QStringLiteral("Cannot initialize RevisionType from invalid String value %1").arg(typeText)));
        return;
    }
    type = *decodedType;
    QMJSONDecodeFields(container, *this);
}

void QMWebRevision::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("type", QMRevisionTypeText(type));
    QMJSONEncodeFields(container, *this);
}

QMWebRevision QMWebRevision::fromEntry(QMEntry& entry, RevisionType type)
{
    QMWebRevision revision;
    if (std::optional<QMWebEntry> payload = QMWebEntry::fromEntry(&entry)) {
        // The summaries must be taken while the payload is still whole, as it is moved into the
        // revision below. Without a moment list momentInfos stays absent; an empty list gives a
        // present, empty one.
        if (const auto moments = payload->momentList()) {
            QList<QMWebMomentInfo> infos;
            for (const std::shared_ptr<QMWebMoment>& moment : *moments)
                infos.append(QMWebMomentInfo(*moment));
            revision.momentInfos = infos;
        }
        revision.entry = std::make_shared<QMWebEntry>(std::move(*payload));
    }
    // These fields are set even when no payload could be made. Null texts and invalid dates stay
    // absent.
    revision.type = type;
    if (!entry.uuid().isNull())
        revision.entryID = entry.uuid();
    if (!entry.featureFlagsString().isNull())
        revision.featureFlags = entry.featureFlagsString();
    if (entry.modifiedDate().isValid())
        revision.editDate = entry.modifiedDate();
    if (entry.creationDate().isValid())
        revision.entryDate = entry.creationDate();
    return revision;
}

// The deletion time travels as the edit date; the revision gets no payload and no entry date.
QMWebRevision QMWebRevision::fromEntryTombstone(QMEntryTombstone& tombstone)
{
    QMWebRevision revision;
    revision.type = RevisionType::delete_;
    if (!tombstone.uuid().isNull())
        revision.entryID = tombstone.uuid();
    if (tombstone.deletedDate().isValid())
        revision.editDate = tombstone.deletedDate();
    return revision;
}

QMResult<QMWebRevision> QMWebRevision::fromJSONDictionary(const QVariantMap& dictionary)
{
    return QMJSONFromBasaltDict<QMWebRevision>(dictionary);
}

QVariantMap QMWebRevision::jsonDictionary() const
{
    return QMJSONBasaltDictRepresentation(*this);
}

QString QMWebRevision::description() const
{
    return QStringLiteral("<QMWebRevision: 0x%1> (entryID: %2, revisionID: %3, type: %4)")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16))
        .arg(entryID.value_or(QStringLiteral("(null)")))
        .arg(revisionID.value_or(-1))
        .arg(QMRevisionTypeText(type));
}

namespace {

// Seconds between 1970-01-01 and 2001-01-01 (UTC).
constexpr double revisionReferenceDateOffset = 978307200.0;

// Made once, like the presets; the archive coders are otherwise the
// default coders with dates as seconds since 2001.
QMJSONEncoder makeRevisionArchiveEncoder()
{
    QMJSONEncodingOptions options;
    options.dateStrategy = QMJSONDateStrategy::custom;
    options.customDateEncoding = [](QMJSONValueEncoder& encoder, const QDateTime& date) {
        // Milliseconds are kept as a fraction: 978307201500 ms since 1970 becomes 1.5.
        encoder.encodeDouble(static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 - revisionReferenceDateOffset);
    };
    return QMJSONEncoder(std::move(options));
}

QMJSONDecoder makeRevisionArchiveDecoder()
{
    QMJSONDecodingOptions options;
    options.dateStrategy = QMJSONDateStrategy::custom;
    options.customDateDecoding = [](QMJSONValueDecoder& decoder, QDateTime& date) {
        double seconds = 0;
        if (!decoder.decodeDouble(seconds))
            return;
        const double milliseconds = (seconds + revisionReferenceDateOffset) * 1000.0;
        // Checked before rounding, since llround has no defined result for NaN or a value beyond
        // its range. NaN needs the isfinite test because it compares false with the limit.
        if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > 8.64e15) {
            decoder.failDataCorrupted(QStringLiteral("The date is out of range."));
            return;
        }
        // Rounds rather than truncates: a sum that lands just below a whole millisecond in
        // floating point would otherwise lose one.
        date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(milliseconds)), QTimeZone::utc());
    };
    return QMJSONDecoder(std::move(options));
}

const QMJSONEncoder& revisionArchiveEncoder()
{
    // Built on the first call and shared from then on; C++ makes this initialization safe between
    // threads.
    static const QMJSONEncoder encoder = makeRevisionArchiveEncoder();
    return encoder;
}

const QMJSONDecoder& revisionArchiveDecoder()
{
    static const QMJSONDecoder decoder = makeRevisionArchiveDecoder();
    return decoder;
}

} // namespace

QByteArray QMWebRevision::archivedData() const
{
    QMResult<QByteArray> bytes = revisionArchiveEncoder().encode(*this);
    // A failed encoding becomes empty bytes, which fromArchivedData turns into none.
    return bytes ? *bytes : QByteArray();
}

std::optional<QMWebRevision> QMWebRevision::fromArchivedData(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QMResult<QMWebRevision> revision = revisionArchiveDecoder().decode<QMWebRevision>(data);
    if (!revision)
        return std::nullopt;
    return std::move(*revision);
}

QMArchivedWebRevision QMWebRevision::archived() const
{
    const QByteArray bytes = archivedData();
    // The last argument turns exceptions off, so bytes that do not parse, such as the empty ones
    // of a failed encoding, give a discarded value instead of throwing.
    const nlohmann::json tree
        = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    const std::optional<JSONObject> object = JSONObject::fromJSON(tree);
    // Without an object the archive holds an empty map, which has no "type" and so cannot be
    // decoded again.
    return QMArchivedWebRevision(object ? object->rawValue() : QVariantMap());
}

std::optional<QMWebRevision> QMWebRevision::fromArchived(const QMArchivedWebRevision& archived)
{
    QMResult<JSONObject> object = JSONObject::make(archived.jsonDictionary());
    if (!object)
        return std::nullopt;
    // Goes back through JSON text so that the archive decoder reads the dates as seconds since
    // 2001.
    return fromArchivedData(qm_CompactJSONText(object->toJSON()));
}

#pragma once
// The envelope of one record of the record sync ("juniper"): a JSON object
//
//   "user_edit_date" (required date)   "kind" (required text)
//   "id", "name", "client_id", "parent_id" (optional texts)
//   "sync_date", "deletion_requested" (optional dates)
//   "blob": the content as Base64 text, or null when there is none
//
// Dates are texts like 2024-03-05T07:08:09.123+0000 (QMRecordDates.h);
// absent optional fields are left out; unknown keys are ignored. The blob
// holds the content's JSON, or, for a kind that requires encryption, the
// encrypted blob the crypto service sealed it into (QMWebRecordCrypting.h).
//
// Reading fails on a missing or mistyped field, an unreadable date or a
// blob that is not Base64. A deletion record's blob is never looked at. A
// content that cannot be opened or read leaves the record without content
// and a sync-log warning, except a sealed content whose key is not held
// here: that fails the record with sync error 22 (so the syncer
// fetches keys first), unless the keys were imported after the record was
// stored, in which case the record is skipped with a warning.

#include "qmcoresync_export.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"
#include "core/model/SyncRecords/RecordSync/QMSyncable.h"
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordContent.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <typeinfo>

// The fields every envelope has, whatever its content.
struct QMWebRecordHeader {
    std::optional<QString> parentID;
    QDateTime userEditDate;
    QString kind;
    std::optional<QString> syncID;
    std::optional<QString> name;
    std::optional<QString> clientID;
    std::optional<QDateTime> syncDate;
    std::optional<QDateTime> deletionRequested;

    bool operator==(const QMWebRecordHeader& other) const = default;
};

namespace qm_web_record_detail {

struct ReadEnvelope {
    QMWebRecordHeader header;
    // The Base64-decoded blob; absent for a deletion record, a missing or
    // null blob.
    std::optional<QByteArray> blob;
};

QMCORESYNC_EXPORT QMResult<ReadEnvelope> readEnvelope(const nlohmann::json& json);
// The header's keys; an invalid date, or one outside the years 1 to 9999,
// is refused rather than written in a form no reader takes.
QMCORESYNC_EXPORT QMResult<nlohmann::ordered_json> writeHeader(const QMWebRecordHeader& header);
QMCORESYNC_EXPORT void writeBlob(nlohmann::ordered_json& json, const std::optional<QByteArray>& blob);

// The content bytes to put into the blob: sealed for an encrypted kind.
QMCORESYNC_EXPORT QMResult<QByteArray> sealContent(
    const QByteArray& contentJSON, bool requiresEncryption, const QMWebRecordCodingInfo& info);
// The plain content bytes of a blob.
QMCORESYNC_EXPORT QMResult<QByteArray> openContent(
    const QByteArray& blob, bool requiresEncryption, const QMWebRecordCodingInfo& info);
// What a content that failed to open or read means for the record: an
// error that fails it, or nothing (the record goes on without content,
// after a warning).
QMCORESYNC_EXPORT std::optional<QMError> contentFailure(const QMError& error, const QString& kind,
    bool requiresEncryption, const QMWebRecordHeader& header, const QMWebRecordCodingInfo& info);

QMCORESYNC_EXPORT void logMissingEditDate(const char* mangledTypeName, const std::optional<QString>& clientID);
// Steps 1-3 of applying a received envelope: the uuid, the edit date and
// the remote record's fields.
QMCORESYNC_EXPORT void applyHeader(platform::ManagedObject& object, const QMWebRecordHeader& header,
    const QString& contentKind, const QString& userEditDateKeyPath, const std::optional<QString>& storedUuid,
    const std::function<void(const std::optional<QString>&)>& setUuid, QMRemoteRecord* remoteRecord);
// Step 3 alone: the remote record takes the envelope's client ID, sync ID
// (only when it has none), sync date, edit date and the kind.
QMCORESYNC_EXPORT void applyRemoteBookkeeping(
    QMRemoteRecord& remote, const QMWebRecordHeader& header, const QString& contentKind);

QMCORESYNC_EXPORT QMResult<nlohmann::json> parseJSON(const QByteArray& data);

} // namespace qm_web_record_detail

template <QMWebRecordContent Content> struct QMWebRecord : QMWebRecordHeader {
    std::optional<Content> content;

    QMWebRecord() = default;
    // An envelope of the content's kind holding the content and edit date.
    QMWebRecord(Content value, const QDateTime& editDate)
    {
        userEditDate = editDate;
        kind = Content::kind();
        content = std::move(value);
    }

    // The envelope for uploading one local object, given the content built
    // from it. An object without an edit date is stamped with now in the
    // envelope only (logged at debug level); the object is not changed.
    template <class T>
    requires QMWebRecordSyncableContent<Content> && QMSyncable<T>
    static QMWebRecord fromSyncable(T& object, Content value)
    {
        using Binding = QMSyncableBinding<T>;
        QMWebRecord record;
        record.parentID = Binding::parentID(object);
        record.clientID = Binding::uuid(object);
        record.kind = Content::kind();
        if (QMRemoteRecord* remote = Binding::remoteRecord(object); remote && !remote->syncID().isNull())
            record.syncID = remote->syncID();
        record.name = Binding::syncedRecordName(object);
        if (std::optional<QDateTime> date = QMSyncableUserEditDate(object, Binding::userEditDateKeyPath())) {
            record.userEditDate = *date;
        } else {
            qm_web_record_detail::logMissingEditDate(typeid(T).name(), record.clientID);
            record.userEditDate = QMClock::currentDateUtc();
        }
        record.content = std::move(value);
        return record;
    }

    // The deletion envelope of a tombstone: no content, no name.
    static QMWebRecord fromTombstone(QMSyncTombstone& tombstone)
    {
        QMWebRecord record;
        if (!tombstone.syncID().isNull())
            record.syncID = tombstone.syncID();
        if (!tombstone.uuid().isNull())
            record.clientID = tombstone.uuid();
        record.kind = tombstone.kind();
        record.userEditDate = tombstone.deletionRequested();
        if (tombstone.deletionRequested().isValid())
            record.deletionRequested = tombstone.deletionRequested();
        return record;
    }

    // Applies a received envelope to the local object of its record: each
    // value written only where it differs; the content, when present,
    // through its own update. Deletion is the syncer's; a missing remote
    // record is not made here. Call on the object's queue.
    template <class T>
    requires QMWebRecordSyncableContent<Content> && QMSyncable<T> && std::same_as<typename Content::SyncableType, T>
    void update(T& object) const
    {
        using Binding = QMSyncableBinding<T>;
        qm_web_record_detail::applyHeader(
            object, *this, Content::kind(), Binding::userEditDateKeyPath(), Binding::uuid(object),
            [&object](const std::optional<QString>& uuid) { Binding::setUuid(object, uuid); },
            Binding::remoteRecord(object));
        if (content)
            content->update(object);
    }

    QMResult<nlohmann::ordered_json> toJSON(
        const QMWebRecordCodingInfo& info = QMWebRecordCodingInfo::recordEncoder()) const
    {
        QMResult<nlohmann::ordered_json> header = qm_web_record_detail::writeHeader(*this);
        if (!header)
            return header.error();
        nlohmann::ordered_json json = std::move(*header);
        if (!content) {
            qm_web_record_detail::writeBlob(json, std::nullopt);
            return json;
        }
        QMResult<QByteArray> plain = QMWebRecordJSONEncoder().encode(*content);
        if (!plain)
            return plain.error();
        QMResult<QByteArray> sealed = qm_web_record_detail::sealContent(*plain, Content::requiresEncryption(), info);
        if (!sealed)
            return sealed.error();
        qm_web_record_detail::writeBlob(json, *sealed);
        return json;
    }

    QMResult<QByteArray> encoded(const QMWebRecordCodingInfo& info = QMWebRecordCodingInfo::recordEncoder()) const
    {
        QMResult<nlohmann::ordered_json> json = toJSON(info);
        if (!json)
            return json.error();
        return QByteArray::fromStdString(json->dump());
    }

    static QMResult<QMWebRecord> fromJSON(const nlohmann::json& json, const QMWebRecordCodingInfo& info)
    {
        QMResult<qm_web_record_detail::ReadEnvelope> read = qm_web_record_detail::readEnvelope(json);
        if (!read)
            return read.error();
        QMWebRecord record;
        static_cast<QMWebRecordHeader&>(record) = read->header;
        if (!read->blob)
            return record;
        std::optional<QMError> failure;
        QMResult<QByteArray> plain
            = qm_web_record_detail::openContent(*read->blob, Content::requiresEncryption(), info);
        if (plain) {
            QMResult<Content> decoded = QMJuniperRecordJSONDecoder().decode<Content>(*plain);
            if (decoded)
                record.content = std::move(*decoded);
            else
                failure = decoded.error();
        } else {
            failure = plain.error();
        }
        if (failure) {
            if (std::optional<QMError> fatal = qm_web_record_detail::contentFailure(
                    *failure, Content::kind(), Content::requiresEncryption(), record, info))
                return *fatal;
        }
        return record;
    }

    // A server reply (by default with the reply decoder's information).
    static QMResult<QMWebRecord> decoded(
        const QByteArray& data, const QMWebRecordCodingInfo& info = QMWebRecordCodingInfo::juniperResponseDecoder())
    {
        QMResult<nlohmann::json> json = qm_web_record_detail::parseJSON(data);
        if (!json)
            return json.error();
        return fromJSON(*json, info);
    }
};

// One page of the change feed of one record kind: "cursor" (optional text,
// opaque: sent back with the next request) and "changes" (required list of
// envelopes). An envelope that fails fails the page; one whose content
// cannot be read comes without content.
template <QMWebRecordContent Content> struct QMWebChangeFeedRecord {
    std::optional<QString> cursor;
    QList<QMWebRecord<Content>> changes;

    QMResult<nlohmann::ordered_json> toJSON(
        const QMWebRecordCodingInfo& info = QMWebRecordCodingInfo::recordEncoder()) const
    {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        if (cursor)
            json["cursor"] = cursor->toStdString();
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QMWebRecord<Content>& change : changes) {
            QMResult<nlohmann::ordered_json> element = change.toJSON(info);
            if (!element)
                return element.error();
            list.push_back(std::move(*element));
        }
        json["changes"] = std::move(list);
        return json;
    }

    QMResult<QByteArray> encoded(const QMWebRecordCodingInfo& info = QMWebRecordCodingInfo::recordEncoder()) const
    {
        QMResult<nlohmann::ordered_json> json = toJSON(info);
        if (!json)
            return json.error();
        return QByteArray::fromStdString(json->dump());
    }

    static QMResult<QMWebChangeFeedRecord> fromJSON(const nlohmann::json& json, const QMWebRecordCodingInfo& info)
    {
        QMResult<std::pair<std::optional<QString>, const nlohmann::json*>> page = readPage(json);
        if (!page)
            return page.error();
        QMWebChangeFeedRecord feed;
        feed.cursor = page->first;
        for (const nlohmann::json& element : *page->second) {
            QMResult<QMWebRecord<Content>> change = QMWebRecord<Content>::fromJSON(element, info);
            if (!change)
                return change.error();
            feed.changes.append(std::move(*change));
        }
        return feed;
    }

    static QMResult<QMWebChangeFeedRecord> decoded(
        const QByteArray& data, const QMWebRecordCodingInfo& info = QMWebRecordCodingInfo::juniperResponseDecoder())
    {
        QMResult<nlohmann::json> json = qm_web_record_detail::parseJSON(data);
        if (!json)
            return json.error();
        return fromJSON(*json, info);
    }

private:
    static QMResult<std::pair<std::optional<QString>, const nlohmann::json*>> readPage(const nlohmann::json& json);
};

namespace qm_web_record_detail {
// The cursor and the "changes" array of a page.
QMCORESYNC_EXPORT QMResult<std::pair<std::optional<QString>, const nlohmann::json*>> readChangeFeedPage(
    const nlohmann::json& json);
} // namespace qm_web_record_detail

template <QMWebRecordContent Content>
QMResult<std::pair<std::optional<QString>, const nlohmann::json*>> QMWebChangeFeedRecord<Content>::readPage(
    const nlohmann::json& json)
{
    return qm_web_record_detail::readChangeFeedPage(json);
}

#pragma once
// The entry record of entry sync: the JSON form of one journal entry, as it
// is uploaded (plain or encrypted), carried beside a revision, returned in
// an upload reply and streamed in a journal's entry feed. Every field but
// `id` is lenient: a value of the wrong JSON type leaves only that field
// absent. Absent fields are left out when written, never null.
//
// The JSON object is exactly the backing data's fields, keys as named.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"
#include "core/sync/WebRecords/Entries/QMWebLocation.h"
#include "core/sync/WebRecords/Moments/QMWebMomentDecodingWrapper.h"
#include "core/sync/WebRecords/Entries/QMWebMusic.h"
#include "core/sync/WebRecords/Entries/QMWebSteps.h"
#include "core/sync/WebRecords/Entries/QMWebWeather.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <memory>
#include <optional>

class QMEntry;
class QMUserActivity;

// The device and system that created the entry; six optional strings.
struct QMCORESYNC_EXPORT QMWebEntryClientMeta {
    static constexpr const char* jsonTypeName = "QMWebEntryClientMeta";

    std::optional<QString> source;
    std::optional<QString> creationDevice;
    std::optional<QString> creationDeviceModel;
    std::optional<QString> creationDeviceType;
    std::optional<QString> creationOSName;
    std::optional<QString> creationOSVersion;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "source", &QMWebEntryClientMeta::source },
            QMJSONField { "creationDevice", &QMWebEntryClientMeta::creationDevice },
            QMJSONField { "creationDeviceModel", &QMWebEntryClientMeta::creationDeviceModel },
            QMJSONField { "creationDeviceType", &QMWebEntryClientMeta::creationDeviceType },
            QMJSONField { "creationOSName", &QMWebEntryClientMeta::creationOSName },
            QMJSONField { "creationOSVersion", &QMWebEntryClientMeta::creationOSVersion });
    }
    bool operator==(const QMWebEntryClientMeta& other) const = default;
    size_t hash() const;
};

enum class QMWebEntryUpdateResult { success, additionalChangesMade };

// The fields, in declaration (and comparison) order; the names are the JSON
// keys.
struct QMWebEntryBackingData {
    std::optional<QString> id;
    Lenient<QDateTime> date;
    Lenient<bool> starred;
    Lenient<bool> isPinned;
    Lenient<QString> body;
    Lenient<QString> richTextJSON;
    Lenient<QString> timeZone;
    Lenient<QSet<QString>> tags;
    Lenient<QString> templateID;
    Lenient<QList<QMWebMomentDecodingWrapper>> moments;
    Lenient<QMWebLocation> location;
    Lenient<QMWebWeather> weather;
    Lenient<QMWebSteps> steps;
    Lenient<QString> activity;
    Lenient<QString> promptID;
    Lenient<QMWebMusic> music;
    Lenient<QMWebEntryClientMeta> clientMeta;
    Lenient<double> duration;
    Lenient<double> editingTime;
    Lenient<QDateTime> userEditDate;
    Lenient<bool> isAllDay;
    Lenient<QString> lastEditingDeviceName;
    Lenient<QString> lastEditingDeviceID;
    Lenient<QString> entryType;

    bool operator==(const QMWebEntryBackingData& other) const = default;
};

class QMCORESYNC_EXPORT QMWebEntry : public QMWebEntryBackingData {
public:
    static constexpr const char* jsonTypeName = "QMWebEntry";
    using BackingData = QMWebEntryBackingData;

    // For decoding; records are otherwise made from JSON or a local entry.
    QMWebEntry() = default;

    // Decodes with the basalt decoder; the decoder's error unchanged.
    static QMResult<QMWebEntry> fromJSONData(const QByteArray& data);
    // The record of a local entry; none without an entry, its uuid or its
    // creation date. Call on the entry's context queue.
    static std::optional<QMWebEntry> fromEntry(QMEntry* entry);

    BackingData& backingData() { return *this; }
    const BackingData& backingData() const { return *this; }

    std::optional<QString> entryID() const { return id; }
    std::optional<QString> bodyText() const { return body.value; }
    // The basalt dictionary form (dates as integer milliseconds).
    QVariantMap jsonDictionary() const;
    // The moments of the elements that hold one, in order; none when the
    // field is absent.
    std::optional<QList<std::shared_ptr<QMWebMoment>>> momentList() const;

    // The zone the `timeZone` identifier names; none when absent or unknown.
    std::optional<QTimeZone> zone() const;
    void setZone(const std::optional<QTimeZone>& zone);

    // --- Applying to a local entry (QMWebEntryUpdate.cpp) ---

    // Writes the record onto `entry` field by field, each property only when
    // it differs, and never saves. Call on the entry's context queue.
    QMWebEntryUpdateResult updateEntry(QMEntry& entry) const;
    // The user activity of `activity` and `steps` as a detached object;
    // none when both are absent.
    QMDetachedObject entryUserActivity() const;
    // Brings the entry's attachments in line with `moments`.
    void updateAttachments(QMEntry& entry, const QList<QMWebMomentDecodingWrapper>& wrappers) const;
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "duration", &QMWebEntry::duration },
            QMJSONField { "editingTime", &QMWebEntry::editingTime },
            QMJSONField { "userEditDate", &QMWebEntry::userEditDate },
            QMJSONField { "isAllDay", &QMWebEntry::isAllDay },
            QMJSONField { "lastEditingDeviceName", &QMWebEntry::lastEditingDeviceName },
            QMJSONField { "lastEditingDeviceID", &QMWebEntry::lastEditingDeviceID },
            QMJSONField { "entryType", &QMWebEntry::entryType });
    }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebEntry& other) const { return backingData() == other.backingData(); }
    // Over every field, consistent with equality (tags without order).
    size_t hash() const;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebEntry& entry, size_t seed = 0);

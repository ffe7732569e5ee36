#pragma once
// The revision record of entry sync: the metadata of one state of an entry
// that the server keeps (kind of change, number, dates, users, media
// summaries, reactions, comment settings). The entry's content travels
// beside it as `entry` and is never part of its JSON. Keys are as named,
// camel and snake case mixed ("entryId", "unread_marker_id"); no field is
// lenient.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/Transformers/QMArchivedValues.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/WebRecords/Moments/QMWebMomentInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QMEntry;
class QMEntryTombstone;

enum class RevisionType { create, update, merge, delete_ };

// The wire text of a revision type ("create", "update", "merge", "delete").
QMCORESYNC_EXPORT QString QMRevisionTypeText(RevisionType type);
QMCORESYNC_EXPORT std::optional<RevisionType> QMRevisionTypeFromText(const QString& text);

// One user's reaction on an entry.
struct QMWebReaction {
    static constexpr const char* jsonTypeName = "QMWebReaction";

    QString byUser;
    QString reaction;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(
            QMJSONField { "byUser", &QMWebReaction::byUser }, QMJSONField { "reaction", &QMWebReaction::reaction });
    }
    bool operator==(const QMWebReaction& other) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebReaction& reaction, size_t seed = 0);

struct QMCORESYNC_EXPORT QMWebRevisionBackingData {
    RevisionType type = RevisionType::update;
    std::optional<QString> entryID; // "entryId"
    std::optional<QString> featureFlags; // "featureFlags"
    std::shared_ptr<QMWebEntry> entry; // never in JSON
    std::optional<QList<QMWebMomentInfo>> momentInfos; // "moments"
    std::optional<QString> deviceID; // "deviceId"
    std::optional<QString> userID; // "userId"
    std::optional<QDateTime> editDate;
    std::optional<QDateTime> saveDate;
    std::optional<QList<QMWebReaction>> reactions;
    std::optional<qint64> revisionID; // "revisionId"
    std::optional<QList<qint64>> revisionHistory;
    std::optional<QString> version;
    std::optional<QString> outcome;
    std::optional<QString> editorUserID; // "editorUserId"
    std::optional<QString> creatorUserID; // "creatorUserId"
    std::optional<QString> ownerUserID; // "ownerUserId"
    std::optional<QDateTime> entryDate;
    std::optional<QDateTime> deletionRequested;
    std::optional<QDateTime> purgeCompleted;
    std::optional<QString> unreadMarkerID; // "unread_marker_id"
    std::optional<bool> commentsDisabled; // "comments_disabled"
    std::optional<bool> commentsNotificationsDisabled; // "comments_notifications_disabled"

    // All 23 fields; the payloads by their own equality.
    bool operator==(const QMWebRevisionBackingData& other) const;
    // Consistent with equality.
    size_t hash() const;
};

class QMCORESYNC_EXPORT QMWebRevision : public QMWebRevisionBackingData {
public:
    static constexpr const char* jsonTypeName = "QMWebRevision";
    using BackingData = QMWebRevisionBackingData;

    // For decoding ("type" is required there).
    QMWebRevision() = default;

    // The upload revision of a local entry: its payload, moment summaries,
    // uuid, feature flags and dates. Call on the entry's context queue.
    static QMWebRevision fromEntry(QMEntry& entry, RevisionType type);
    // The delete revision of a deleted entry's tombstone.
    static QMWebRevision fromEntryTombstone(QMEntryTombstone& tombstone);
    // Decodes with the basalt decoder.
    static QMResult<QMWebRevision> fromJSONDictionary(const QVariantMap& dictionary);

    BackingData& backingData() { return *this; }
    const BackingData& backingData() const { return *this; }

    bool isDelete() const { return type == RevisionType::delete_; }
    bool isPurged() const { return purgeCompleted.has_value(); }
    // The basalt dictionary form; never holds the payload.
    QVariantMap jsonDictionary() const;
    // "<QMWebRevision: 0x…> (entryID: …, revisionID: …, type: …)", -1 for
    // a revision without number.
    QString description() const;

    // The archived form kept by staged uploads: the record's JSON with keys
    // as named and dates as seconds since 2001-01-01 UTC; no payload.
    QByteArray archivedData() const;
    // None for missing or undecodable bytes.
    static std::optional<QMWebRevision> fromArchivedData(const QByteArray& data);
    // The same as the stored value the archive transformer keeps.
    QMArchivedWebRevision archived() const;
    static std::optional<QMWebRevision> fromArchived(const QMArchivedWebRevision& archived);

    // Applies the payload, then the revision's own fields, onto the local
    // entry; never saves and never clears the entry's uuid. Call on the
    // entry's context queue (QMWebRevisionUpdate.cpp).
    QMWebEntryUpdateResult updateEntry(QMEntry& entry) const;
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "entryId", &QMWebRevision::entryID },
            QMJSONField { "featureFlags", &QMWebRevision::featureFlags },
            QMJSONField { "moments", &QMWebRevision::momentInfos },
            QMJSONField { "deviceId", &QMWebRevision::deviceID }, QMJSONField { "userId", &QMWebRevision::userID },
            QMJSONField { "editDate", &QMWebRevision::editDate }, QMJSONField { "saveDate", &QMWebRevision::saveDate },
            QMJSONField { "reactions", &QMWebRevision::reactions },
            QMJSONField { "revisionId", &QMWebRevision::revisionID },
            QMJSONField { "revisionHistory", &QMWebRevision::revisionHistory },
            QMJSONField { "version", &QMWebRevision::version }, QMJSONField { "outcome", &QMWebRevision::outcome },
            QMJSONField { "editorUserId", &QMWebRevision::editorUserID },
            QMJSONField { "creatorUserId", &QMWebRevision::creatorUserID },
            QMJSONField { "ownerUserId", &QMWebRevision::ownerUserID },
            QMJSONField { "entryDate", &QMWebRevision::entryDate },
            QMJSONField { "deletionRequested", &QMWebRevision::deletionRequested },
            QMJSONField { "purgeCompleted", &QMWebRevision::purgeCompleted },
            QMJSONField { "unread_marker_id", &QMWebRevision::unreadMarkerID },
            QMJSONField { "comments_disabled", &QMWebRevision::commentsDisabled },
            QMJSONField { "comments_notifications_disabled", &QMWebRevision::commentsNotificationsDisabled });
    }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebRevision& other) const { return backingData() == other.backingData(); }

private:
    void mergeReactions(QMEntry& entry) const;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebRevision& revision, size_t seed = 0);

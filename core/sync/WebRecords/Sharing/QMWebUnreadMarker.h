#pragma once
// One unread marker of a shared entry as GET "/api/shares/unread-entries"
// lists it. Read with the snake-case basalt decoder ("journal_id" and
// "journalId" both match); every field is required text.

#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QHashFunctions>
#include <QString>

struct QMWebUnreadMarker {
    static constexpr const char* jsonTypeName = "QMWebUnreadMarker";

    QString id;
    // The server identifier of the entry's journal.
    QString journalId;
    // The uuid of the unread entry.
    QString entryId;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebUnreadMarker::id },
            QMJSONField { "journalId", &QMWebUnreadMarker::journalId },
            QMJSONField { "entryId", &QMWebUnreadMarker::entryId });
    }

    bool operator==(const QMWebUnreadMarker&) const = default;
};

inline size_t qHash(const QMWebUnreadMarker& marker, size_t seed = 0)
{
    return qHashMulti(seed, marker.id, marker.journalId, marker.entryId);
}

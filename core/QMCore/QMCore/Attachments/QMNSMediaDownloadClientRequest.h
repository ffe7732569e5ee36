#pragma once
// One download of the media download client: which file to fetch from the
// sync server, the digest the bytes must have, and whose media it is. The
// client itself lives with the net services; this is the request it takes.

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QString>

#include <optional>

enum class QMNSMediaDownloadType : int {
    attachment = 0,
    thumbnail = 1,
};

struct QMNSMediaDownloadClientRequest {
    QString remoteFileHash;
    QString expectedContentHash;
    QString momentID;
    QString entryID;
    QString journalID;
    QMNSMediaDownloadType mediaType = QMNSMediaDownloadType::attachment;
    bool usesFallbackHash = false;
    // The stored request this download came from, so the sync engine can
    // delete it once the download ends.
    std::optional<platform::ManagedObjectID> originatingPersistentRequestID;
};

#pragma once
// One item of the server's report of media it deleted:
// {"thumbMd5":"…","fullMd5":"…","encrypted":true}. The digests are read
// only when present (absent or null: none; another type fails the item);
// "encrypted" is required. Decoding only.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QString>

#include <optional>

struct QMCORESYNC_EXPORT QMWebDeletedMediaItem {
    static constexpr const char* jsonTypeName = "QMWebDeletedMediaItem";

    std::optional<QString> thumbMd5;
    std::optional<QString> fullMd5;
    bool encrypted = false;

    void decodeJSON(QMJSONKeyedDecoder& container);

    bool operator==(const QMWebDeletedMediaItem& other) const = default;
};

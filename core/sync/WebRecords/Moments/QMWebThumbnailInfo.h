#pragma once
// A thumbnail's summary inside a revision's moment info: its media type
// and digest. No field is lenient.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include <QString>

#include <cstddef>
#include <optional>

class QMJSONKeyedDecoder;
class QMJSONKeyedEncoder;
class QMWebThumbnail;

class QMCORESYNC_EXPORT QMWebThumbnailInfo {
public:
    static constexpr const char* jsonTypeName = "QMWebThumbnailInfo";

    QMWebThumbnailInfo() = default;
    // The content type only: an upload never announces a digest here.
    explicit QMWebThumbnailInfo(const QMWebThumbnail& thumbnail);

    std::optional<QString> contentType;
    std::optional<QString> md5;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "contentType", &QMWebThumbnailInfo::contentType },
            QMJSONField { "md5", &QMWebThumbnailInfo::md5 });
    }
    bool operator==(const QMWebThumbnailInfo& other) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebThumbnailInfo& info, size_t seed = 0);

#pragma once
// A moment's summary inside a revision: identifier, type, promise flag,
// digest, content type and thumbnail summary. Upload revisions carry no
// digests; server revisions do. No field is lenient: a member of the wrong
// JSON type fails the revision holding it.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/sync/WebRecords/Moments/QMWebThumbnailInfo.h"

#include <QString>

#include <optional>

class QMWebMoment;

class QMCORESYNC_EXPORT QMWebMomentInfo {
public:
    static constexpr const char* jsonTypeName = "QMWebMomentInfo";

    QMWebMomentInfo() = default;
    // From an entry payload's moment; the moment's own digests stay out.
    explicit QMWebMomentInfo(const QMWebMoment& moment);

    std::optional<QString> momentID; // "id"
    std::optional<QString> momentType;
    std::optional<bool> isPromise;
    std::optional<QString> md5;
    std::optional<QString> contentType;
    std::optional<QMWebThumbnailInfo> thumbnailInfo; // "thumbnail"

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebMomentInfo::momentID },
            QMJSONField { "momentType", &QMWebMomentInfo::momentType },
            QMJSONField { "isPromise", &QMWebMomentInfo::isPromise }, QMJSONField { "md5", &QMWebMomentInfo::md5 },
            QMJSONField { "contentType", &QMWebMomentInfo::contentType },
            QMJSONField { "thumbnail", &QMWebMomentInfo::thumbnailInfo });
    }
    bool operator==(const QMWebMomentInfo& other) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebMomentInfo& info, size_t seed = 0);

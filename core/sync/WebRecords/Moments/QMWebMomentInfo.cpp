// The construction of a revision's moment and thumbnail summaries.
#include "core/sync/WebRecords/Moments/QMWebMomentInfo.h"

#include "core/model/SyncRecords/Coding/QMJSONCodable.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"
#include "core/sync/WebRecords/Moments/QMWebMoment.h"

// Builds revision summaries by copying facts from an entry's moment and its thumbnail, leaving
// both md5 members absent, and hashes the summaries. The moment constructor goes through the
// thumbnail one, and the two hashes nest in the same way.
QMWebThumbnailInfo::QMWebThumbnailInfo(const QMWebThumbnail& thumbnail)
    : contentType(thumbnail.contentType)
{
}

QMWebMomentInfo::QMWebMomentInfo(const QMWebMoment& moment)
    : momentID(moment.momentID)
    , momentType(moment.type)
    , isPromise(moment.isPromise)
    , contentType(moment.contentType)
{
    if (moment.thumbnail)
        thumbnailInfo = QMWebThumbnailInfo(*moment.thumbnail);
}

size_t qHash(const QMWebThumbnailInfo& info, size_t seed)
{
    QMWebHasher hasher { seed };
    hasher.add(info.contentType);
    hasher.add(info.md5);
    return hasher.seed;
}

size_t qHash(const QMWebMomentInfo& info, size_t seed)
{
    QMWebHasher hasher { seed };
    hasher.add(info.momentID);
    hasher.add(info.momentType);
    hasher.add(info.isPromise);
    hasher.add(info.md5);
    hasher.add(info.contentType);
    // An absent thumbnail adds 0; a present one adds its own hash, started from seed 1.
    hasher.combine(info.thumbnailInfo ? qHash(*info.thumbnailInfo, 1) : 0);
    return hasher.seed;
}

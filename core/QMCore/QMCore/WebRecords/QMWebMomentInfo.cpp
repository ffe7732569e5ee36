/*
 * Condenses a moment into a short record of its identity, type and content type, with a similar
 * summary of its thumbnail, and codes both to and from JSON. The constructors copy from the full
 * records, while the coders fill or write the same fields by key.
 */
#include "QMCore/WebRecords/QMWebMomentInfo.h"

#include "QMCore/WebRecords/QMJSONCodable.h"
#include "QMCore/WebRecords/QMWebMoment.h"

// Only the content type is copied; md5 keeps its default until a decode or the caller sets it.
QMWebThumbnailInfo::QMWebThumbnailInfo(const QMWebThumbnail& thumbnail)
    : contentType(thumbnail.contentType)
{
}

void QMWebThumbnailInfo::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("contentType", contentType);
    container.decode("md5", md5);
}

void QMWebThumbnailInfo::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("contentType", contentType);
    container.encode("md5", md5);
}

QMWebMomentInfo::QMWebMomentInfo(const QMWebMoment& moment)
    : momentID(moment.momentID)
    , momentType(moment.type)
    , isPromise(moment.isPromise)
    , contentType(moment.contentType)
{
    // A moment without a thumbnail leaves the summary unset, which differs from a summary with no
    // values. As with the thumbnail, the moment's md5 is not filled in here.
    if (moment.thumbnail)
        thumbnailInfo = QMWebThumbnailInfo(*moment.thumbnail);
}

void QMWebMomentInfo::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("id", momentID);
    container.decode("momentType", momentType);
    container.decode("isPromise", isPromise);
    container.decode("md5", md5);
    container.decode("contentType", contentType);
    container.decode("thumbnail", thumbnailInfo);
}

void QMWebMomentInfo::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("id", momentID);
    container.encode("momentType", momentType);
    container.encode("isPromise", isPromise);
    container.encode("md5", md5);
    container.encode("contentType", contentType);
    container.encode("thumbnail", thumbnailInfo);
}

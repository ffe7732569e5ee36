// A moment's thumbnail on the wire: its size, reading its Base64 bytes, coding and hashing.
#include "core/sync/WebRecords/Moments/QMWebMomentThumbnail.h"

#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"

#include <cmath>
#include <limits>

qint64 QMWebTruncatedDimension(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    // 2^63 is the first double past the range; anything at or beyond it (or
    // below -2^63) does not fit.
    if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return 0;
    return static_cast<qint64>(truncated);
}

QSizeF QMWebThumbnail::size() const
{
    return QSizeF(static_cast<double>(width.value_or(0)), static_cast<double>(height.value_or(0)));
}

void QMWebThumbnail::setSize(const QSizeF& size)
{
    width = QMWebTruncatedDimension(size.width());
    height = QMWebTruncatedDimension(size.height());
}

void QMWebThumbnail::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("contentType", contentType);
    container.decode("data", data);
    QMJSONDecodeFields(container, *this);
}

void QMWebThumbnail::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("contentType", contentType);
    QMJSONEncodeFields(container, *this);
}

size_t QMWebThumbnail::hash() const
{
    QMWebHasher hasher;
    hasher.add(contentType);
    hasher.add(data);
    hasher.add(md5);
    hasher.add(width);
    hasher.add(height);
    return hasher.seed;
}

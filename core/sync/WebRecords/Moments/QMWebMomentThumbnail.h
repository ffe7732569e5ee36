#pragma once
// The wire description of a moment's thumbnail. Its bytes are read from JSON
// (Base64) but never written: an upload carries them as a part of its own.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <optional>

class QMJSONKeyedDecoder;
class QMJSONKeyedEncoder;

class QMCORESYNC_EXPORT QMWebThumbnail {
public:
    static constexpr const char* jsonTypeName = "QMWebThumbnail";

    std::optional<QString> contentType;
    std::optional<QByteArray> data;
    std::optional<QString> md5;
    std::optional<qint64> width;
    std::optional<qint64> height;

    // (width, height), 0 for an absent side.
    QSizeF size() const;
    // Each side truncated toward zero; a side that is not a finite number
    // within the 64-bit range is stored as 0.
    void setSize(const QSizeF& size);

    // Plain (strict) fields; "data" is strict Base64.
    // The members that map one to one onto keys; the rest is coded by hand.
    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "md5", &QMWebThumbnail::md5 },
            QMJSONField { "width", &QMWebThumbnail::width }, QMJSONField { "height", &QMWebThumbnail::height });
    }
    void decodeJSON(QMJSONKeyedDecoder& container);
    // Everything but "data".
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebThumbnail& other) const = default;
    size_t hash() const;
};

// A whole number from a pixel dimension, truncated toward zero; 0 for a
// value that is not finite or does not fit 64 bits.
QMCORESYNC_EXPORT qint64 QMWebTruncatedDimension(double value);

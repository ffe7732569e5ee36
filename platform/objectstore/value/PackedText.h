#pragma once
// The packed form a long text takes in a column marked "compressed" in the
// model: an SQLite BLOB (never TEXT, so the storage class alone tells the two
// forms apart) of one format byte (1), the UTF-8 length as four bytes, least
// significant first, and the UTF-8 text as raw deflate. Shorter texts, and
// those deflate does not shrink, stay plain TEXT, as every row written before
// packing began does; both forms read back as the same text.

#include "platform_objectstore_export.h"
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The packed bytes of `text`; null when it is better kept plain.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QByteArray packedText(const QString& text);

// The UTF-8 text of packed `bytes`; none when they are not a packed text or
// are damaged (a length that does not match the inflated bytes included).
PLATFORM_OBJECTSTORE_TESTING_EXPORT std::optional<QByteArray> unpackedUtf8(const char* bytes, qsizetype length);
PLATFORM_OBJECTSTORE_TESTING_EXPORT std::optional<QString> unpackedText(const QByteArray& bytes);

} // namespace platform

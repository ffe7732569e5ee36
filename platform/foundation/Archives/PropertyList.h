#pragma once
// Property lists in XML and binary form, as QVariant trees.
//
// Value mapping (both directions):
//   dictionary  <-> QVariantMap (QVariantHash and other string-keyed
//                   associative containers are accepted when writing)
//   array       <-> QVariantList (QStringList and other sequences accepted)
//   string      <-> QString
//   integer     <-> qint64; values above INT64_MAX read as quint64 (all
//                   integral types are accepted when writing)
//   real        <-> double (float accepted)
//   boolean     <-> bool
//   date        <-> QDateTime, read back in UTC. Binary keeps milliseconds;
//                   XML keeps whole seconds (rounded down). Seconds since
//                   2001-01-01 must fit 32 bits: 1932-12-13 to 2069-01-19.
//   data        <-> QByteArray
//   uid         <-> PropertyListUID (object references in keyed archives);
//                   XML writes it as a dictionary {"CF$UID": n}, which
//                   reads back as a UID
//
// Reading never trusts the input: malformed data, nesting beyond
// `maxDepth`, more than `maxValues` values and shared binary objects that
// expand beyond the input's size (counting each use of a shared object; see
// PropertyListReadLimits) are errors of QMCocoaErrorDomain /
// QMPropertyListReadCorruptError (3840), found before anything is built.
// Writing a value the format cannot hold (a null QVariant, a map with
// non-string keys, an unsupported type, a string with a NUL
// character, in XML a string with other control characters than tab, line
// feed and carriage return, a date out of range) fails with
// QMPropertyListWriteInvalidError (3851) instead of silently changing data.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

namespace platform {

enum class PropertyListFormat { XML, Binary };

// A reference to an entry of a keyed archive's object table.
struct PropertyListUID {
    quint64 value = 0;
    bool operator==(const PropertyListUID&) const = default;
};

struct PropertyListReadLimits {
    int maxDepth = 512; // container nesting levels
    std::uint64_t maxValues = 16'000'000; // values built, shared objects per use
    qint64 maxInputSize = 0x7fffffff; // bytes; the parser takes 32-bit lengths

    // The parser builds a shared binary object again for every use, so a
    // few hundred bytes of arrays referring to arrays could stand for
    // gigabytes. Honest data reaches each value through a reference of its
    // own, so it holds fewer values than bytes, and shared strings (keys,
    // class names) make its strings and data at most a few times its size.
    // Beyond that a read builds at most `maxExtraValues` values more than
    // the input has bytes, and at most `maxExtraBytes` bytes of strings and
    // data more than kExpandedBytesPerInputByte times the input's size.
    static constexpr std::uint64_t kExpandedBytesPerInputByte = 8;
    std::uint64_t maxExtraValues = 100'000;
    std::uint64_t maxExtraBytes = 16 * 1024 * 1024;
};

class PLATFORM_FOUNDATION_EXPORT PropertyList {
public:
    // Parses XML or binary data, telling them apart by the binary header.
    static QMResult<QVariant> read(const QByteArray& data, const PropertyListReadLimits& limits = {});

    // Reads and parses a file. A missing file is QMFileReadNoSuchFileError
    // (260) with the path under QMFilePathErrorKey; other read failures are
    // QMFileReadUnknownError with the POSIX error underneath.
    static QMResult<QVariant> readFile(const QString& path, const PropertyListReadLimits& limits = {});

    // As readFile(), but the root must be a dictionary
    // (QMPropertyListReadCorruptError otherwise).
    static QMResult<QVariantMap> readDictionaryFile(const QString& path);

    static QMResult<QByteArray> write(const QVariant& value, PropertyListFormat format);

    // write() followed by an atomic replacement of `path` (AtomicFile).
    static QMStatus writeFile(const QString& path, const QVariant& value, PropertyListFormat format);

    // The format of serialized data, judged by its header only.
    static PropertyListFormat formatOf(const QByteArray& data);
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyListUID)

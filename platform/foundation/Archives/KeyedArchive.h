#pragma once
// Keyed archives: object graphs of Codable classes stored as a property
// list, decoded only into classes the caller allows.
//
// Form (version 1). The property list is a dictionary:
//
//   "$version"  integer 1
//   "$top"      dictionary { "root": <uid> }
//   "$objects"  array; entry 0 is the string "$null", every other entry is
//               one object: a dictionary { "$class": <class name>,
//               <key>: <field>, ... }
//
// A field holds either a plain property-list value stored inline (string,
// integer, real, Boolean, date, data, and arrays/dictionaries of these) or
// an object reference: a property-list UID indexing "$objects" (UID 0 is
// null), an array of UIDs (encodeObjects) or a dictionary of UIDs
// (encodeObjectMap). Keys starting with "$" are reserved. An object
// referenced several times is stored once and decodes as one shared
// instance; reference cycles are refused both ways.
//
// Decoding is meant for untrusted data: an object whose class is not in the
// caller's allow-list is refused before anything is built; input size,
// object count and nesting depth are bounded (KeyedArchiveLimits), and
// objects shared by reference in the binary form may not expand the archive
// beyond the property-list reader's limits (PropertyListReadLimits). All
// decoding failures are QMCocoaErrorDomain / QMCoderReadCorruptError
// (4864); an archive whose root is null gives QMCoderValueNotFoundError.

#include "platform_foundation_export.h"
#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedArchiver.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"
#include "platform/foundation/Archives/PropertyList.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>

namespace platform {

struct KeyedArchiveLimits {
    qint64 maxInputSize = 64 * 1024 * 1024; // bytes
    qint64 maxObjectCount = 1'000'000; // entries of "$objects"
    int maxDepth = 256; // objects inside objects; also bounds plain-value nesting
};

class PLATFORM_FOUNDATION_EXPORT KeyedArchive {
public:
    using Factory = KeyedUnarchiver::Factory;

    // Makes `className` decodable with `factory`, which builds the object
    // from the unarchiver positioned on it. Replaces an earlier registration.
    // Thread-safe.
    static void registerClass(const QString& className, Factory factory);

    // Registers T, built by its constructor T(KeyedUnarchiver&).
    template <typename T> static void registerClass(const QString& className)
    {
        registerClass(className,
            [](KeyedUnarchiver& unarchiver) -> std::shared_ptr<Codable> { return std::make_shared<T>(unarchiver); });
    }

    static bool isRegistered(const QString& className);

    // The archive of the graph below `root`. Fails with
    // kCoderInvalidValueError for reserved keys and reference cycles, and
    // with QMPropertyListWriteInvalidError for values a property list
    // cannot hold.
    static QMResult<QByteArray> encode(const Codable& root, PropertyListFormat format = PropertyListFormat::Binary);

    // The root object of `data`, built only from classes in `allowedClasses`.
    static QMResult<std::shared_ptr<Codable>> decode(
        const QByteArray& data, const QSet<QString>& allowedClasses, const KeyedArchiveLimits& limits = {});

    // As decode(), but a root of another type than T is an error too.
    template <typename T>
    static QMResult<std::shared_ptr<T>> decodeObjectOfClass(
        const QByteArray& data, const QSet<QString>& allowedClasses, const KeyedArchiveLimits& limits = {})
    {
        QMResult<std::shared_ptr<Codable>> root = decode(data, allowedClasses, limits);
        if (!root)
            return root.error();
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(*root);
        if (!typed)
            return unexpectedRootClass((*root)->className());
        return typed;
    }

private:
    static QMError unexpectedRootClass(const QString& className);
};

} // namespace platform

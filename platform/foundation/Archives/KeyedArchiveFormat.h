#pragma once
// The reserved names of the keyed-archive form (described in KeyedArchive.h).

#include <QString>

class QVariant;

namespace platform::detail {

inline const QString kArchiveVersionKey = QStringLiteral("$version");
inline const QString kArchiveObjectsKey = QStringLiteral("$objects");
inline const QString kArchiveTopKey = QStringLiteral("$top");
inline const QString kArchiveRootKey = QStringLiteral("root");
inline const QString kArchiveClassKey = QStringLiteral("$class");
inline const QString kArchiveNullObject = QStringLiteral("$null");
inline constexpr qint64 kArchiveVersion = 1;

// Object references may only come from encodeObject…(); a UID inside a plain
// value would let the value pose as a reference when decoded. True when the
// value, or any list or map inside it, holds a UID.
bool holdsArchiveReference(const QVariant& value);

} // namespace platform::detail

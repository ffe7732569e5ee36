#pragma once
// The reserved names of the keyed-archive form (described in KeyedArchive.h).

#include <QString>

namespace platform::detail {

inline const QString kArchiveVersionKey = QStringLiteral("$version");
inline const QString kArchiveObjectsKey = QStringLiteral("$objects");
inline const QString kArchiveTopKey = QStringLiteral("$top");
inline const QString kArchiveRootKey = QStringLiteral("root");
inline const QString kArchiveClassKey = QStringLiteral("$class");
inline const QString kArchiveNullObject = QStringLiteral("$null");
inline constexpr qint64 kArchiveVersion = 1;

} // namespace platform::detail

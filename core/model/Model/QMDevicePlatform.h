#pragma once
// The device platforms the sync service knows.

#include "qmcoremodel_export.h"
#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

enum class QMDevicePlatform {
    macOS,
    iOS,
    watchOS,
};

inline constexpr std::array<QMDevicePlatform, 3> QMDevicePlatformAllCases {
    QMDevicePlatform::macOS,
    QMDevicePlatform::iOS,
    QMDevicePlatform::watchOS,
};

// "macOS", "iOS" or "watchOS".
QMCOREMODEL_TESTING_EXPORT QString rawValue(QMDevicePlatform platform);
// The textual description, which is the raw value.
QMCOREMODEL_TESTING_EXPORT QString description(QMDevicePlatform platform);

// The platform whose raw value equals `rawValue` exactly (case-sensitive);
// nothing otherwise.
QMCOREMODEL_TESTING_EXPORT std::optional<QMDevicePlatform> QMDevicePlatformFromRawValue(const QString& rawValue);

inline size_t qHash(QMDevicePlatform platform, size_t seed = 0) noexcept
{
    return qHash(rawValue(platform), seed);
}

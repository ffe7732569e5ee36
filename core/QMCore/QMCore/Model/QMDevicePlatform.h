#pragma once
// The device platforms the sync service knows.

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
QString rawValue(QMDevicePlatform platform);
// The textual description, which is the raw value.
QString description(QMDevicePlatform platform);

// The platform whose raw value equals `rawValue` exactly (case-sensitive);
// nothing otherwise.
std::optional<QMDevicePlatform> QMDevicePlatformFromRawValue(const QString& rawValue);

inline size_t qHash(QMDevicePlatform platform, size_t seed = 0) noexcept
{
    return qHash(rawValue(platform), seed);
}

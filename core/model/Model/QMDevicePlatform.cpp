// The device platforms the sync service knows: raw values, descriptions and lookups.
#include "core/model/Model/QMDevicePlatform.h"

// Turns platforms into their raw strings and back. The lookup compares against rawValue() itself,
// so the switch is the one table of names.
QString rawValue(QMDevicePlatform platform)
{
    switch (platform) {
    case QMDevicePlatform::macOS:
        return QStringLiteral("macOS");
    case QMDevicePlatform::iOS:
        return QStringLiteral("iOS");
    case QMDevicePlatform::watchOS:
        return QStringLiteral("watchOS");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

QString description(QMDevicePlatform platform)
{
    return rawValue(platform);
}

std::optional<QMDevicePlatform> QMDevicePlatformFromRawValue(const QString& value)
{
    for (const QMDevicePlatform platform : QMDevicePlatformAllCases) {
        if (rawValue(platform) == value)
            return platform;
    }
    return std::nullopt;
}

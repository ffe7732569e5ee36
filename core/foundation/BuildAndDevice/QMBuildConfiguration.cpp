// Build configurations from and to raw values, and the default HTTP headers of sync-service
// requests.
#include "core/foundation/BuildAndDevice/QMBuildConfiguration.h"

#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"

#include <QHash>

namespace {

// Translates build configurations to and from text through one table that is indexed by the enum
// value, so its order must match the declaration order of Value: retailDemo is 2 and finds the
// third entry. Parsing, printing and hashing all rest on it.
const QString kRawValues[]
    = { QStringLiteral("debug"), QStringLiteral("release"), QStringLiteral("retailDemo"), QStringLiteral("unknown") };

} // namespace

std::optional<QMBuildConfiguration> QMBuildConfiguration::fromRawValue(const QString& rawValue)
{
    // The bound is the table's length; a new enum value needs a new entry and a higher bound.
    for (int i = 0; i < 4; ++i) {
        if (kRawValues[i] == rawValue)
            return QMBuildConfiguration(static_cast<Value>(i));
    }
    return std::nullopt;
}

QString QMBuildConfiguration::rawValue() const
{
    return kRawValues[m_value];
}

QMap<QString, QString> QMBuildConfiguration::defaultHTTPHeaders()
{
    return {
        { QStringLiteral("Accept"), QMAcceptHeaderValue },
        { QStringLiteral("User-Agent"), QMUserAgent() },
        { QStringLiteral("Device-Info"), QMDeviceInfoHeaderString() },
    };
}

size_t qHash(QMBuildConfiguration configuration, size_t seed)
{
    // Equal configurations have equal raw values, so the hash agrees with operator==.
    return qHash(configuration.rawValue(), seed);
}

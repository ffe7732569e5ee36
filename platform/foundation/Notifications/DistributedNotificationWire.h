#pragma once
// Conversion of user information to and from its D-Bus form (described in
// DistributedNotificationCenter.h).

#include "platform/foundation/QMError.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform::detail {

inline constexpr int kMaxWireDepth = 16;

// The marshallable form of `userInfo`; QMPropertyListWriteInvalidError for
// values outside the property-list types or nested too deeply.
QMResult<QVariantMap> userInfoToWire(const QVariantMap& userInfo);

// The user information in a received a{sv} argument; entries of
// unsupported types are left out. Null when the argument is no a{sv}.
std::optional<QVariantMap> userInfoFromWire(const QVariant& argument);

} // namespace platform::detail

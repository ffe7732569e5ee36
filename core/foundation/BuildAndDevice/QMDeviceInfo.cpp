// The current machine's description, filled once from the system facts: system name and version,
// device type, model and name.
#include "core/foundation/BuildAndDevice/QMDeviceInfo.h"

#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

namespace {

// A fact the system could not tell stays absent rather than empty.
std::optional<QString> known(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

const std::shared_ptr<QMDeviceInfo>& QMDeviceInfo::current()
{
    static const std::shared_ptr<QMDeviceInfo> shared = [] {
        auto info = std::make_shared<QMDeviceInfo>();
        info->setOperatingSystemName(known(QMOpSystemName()));
        info->setOperatingSystemVersion(known(QMOpSystemVersion()));
        info->setDeviceType(known(QMDeviceType()));
        info->setDeviceModel(known(QMDeviceModel()));
        info->setDeviceName(known(QMHostName()));
        return info;
    }();
    return shared;
}

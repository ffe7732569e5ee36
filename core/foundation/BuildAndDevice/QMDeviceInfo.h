#pragma once
// The description of the machine the process runs on, in one object:
// system name and version, device type, model and name. The diagnostics
// report and the support mail put the device type into their archive
// names; the current device's record is made from it.
//
// current() is filled once per process from the system facts
// (QMSystemInfo.h); a computer renamed later shows its new name only after
// the next launch. The fields of an instance are not locked: share
// current() for reading only.

#include "qmcorefoundation_export.h"
#include <QString>

#include <memory>
#include <optional>

class QMCOREFOUNDATION_EXPORT QMDeviceInfo {
public:
    // All five fields absent.
    QMDeviceInfo() = default;

    // The shared instance, made on first access (safe under concurrent first
    // access) and the same object afterwards.
    static const std::shared_ptr<QMDeviceInfo>& current();

    const std::optional<QString>& operatingSystemName() const { return m_operatingSystemName; }
    void setOperatingSystemName(std::optional<QString> value) { m_operatingSystemName = std::move(value); }
    const std::optional<QString>& operatingSystemVersion() const { return m_operatingSystemVersion; }
    void setOperatingSystemVersion(std::optional<QString> value) { m_operatingSystemVersion = std::move(value); }
    const std::optional<QString>& deviceType() const { return m_deviceType; }
    void setDeviceType(std::optional<QString> value) { m_deviceType = std::move(value); }
    const std::optional<QString>& deviceModel() const { return m_deviceModel; }
    void setDeviceModel(std::optional<QString> value) { m_deviceModel = std::move(value); }
    const std::optional<QString>& deviceName() const { return m_deviceName; }
    void setDeviceName(std::optional<QString> value) { m_deviceName = std::move(value); }

private:
    std::optional<QString> m_operatingSystemName;
    std::optional<QString> m_operatingSystemVersion;
    std::optional<QString> m_deviceType;
    std::optional<QString> m_deviceModel;
    std::optional<QString> m_deviceName;
};

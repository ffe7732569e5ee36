#pragma once
// One device (or service) that created entries, with how many of the
// current user's entries it created: a row of the entry entity's per-device
// count. A plain value; every property may be absent.

#include <QString>

#include <optional>

class QMCreationDeviceObject {
public:
    // Stores the three values unchanged. There is deliberately no
    // constructor without arguments.
    QMCreationDeviceObject(const std::optional<QString>& creationDevice,
        const std::optional<QString>& creationDeviceType, std::optional<qint64> entryCount)
        : m_creationDevice(creationDevice)
        , m_creationDeviceType(creationDeviceType)
        , m_entryCount(entryCount)
    {
    }
    QMCreationDeviceObject() = delete;

    // The name of the device that created the entries.
    const std::optional<QString>& creationDevice() const { return m_creationDevice; }
    void setCreationDevice(const std::optional<QString>& value) { m_creationDevice = value; }
    // The kind of that device.
    const std::optional<QString>& creationDeviceType() const { return m_creationDeviceType; }
    void setCreationDeviceType(const std::optional<QString>& value) { m_creationDeviceType = value; }
    // How many of the current user's entries that device created.
    std::optional<qint64> entryCount() const { return m_entryCount; }
    void setEntryCount(std::optional<qint64> value) { m_entryCount = value; }

    bool operator==(const QMCreationDeviceObject& other) const = default;

private:
    std::optional<QString> m_creationDevice;
    std::optional<QString> m_creationDeviceType;
    std::optional<qint64> m_entryCount;
};

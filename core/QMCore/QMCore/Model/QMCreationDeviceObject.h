#pragma once
// One device (or service) entries were created on, with how many entries of
// a store name it.

#include <QString>

class QMCreationDeviceObject {
public:
    QMCreationDeviceObject(QString creationDevice, QString creationDeviceType, qint64 entryCount)
        : m_creationDevice(std::move(creationDevice)), m_creationDeviceType(std::move(creationDeviceType)),
          m_entryCount(entryCount)
    {
    }

    const QString& creationDevice() const { return m_creationDevice; }
    const QString& creationDeviceType() const { return m_creationDeviceType; }
    qint64 entryCount() const { return m_entryCount; }

    bool operator==(const QMCreationDeviceObject& other) const = default;

private:
    QString m_creationDevice;
    QString m_creationDeviceType;
    qint64 m_entryCount = 0;
};

#pragma once
// A UUID as an object of a keyed archive, stored under the class name
// "NSUUID" with its 16 bytes in big-endian (RFC 4122) order under "bytes".
// Decoding fails unless "bytes" holds exactly 16 bytes.

#include "qmcoremodel_export.h"
#include "platform/foundation/Archives/Codable.h"

#include <QUuid>

namespace platform {
class KeyedUnarchiver;
}

class QMCOREMODEL_EXPORT QMArchivedUUID : public platform::Codable {
public:
    static inline const QString archiveClassName = QStringLiteral("NSUUID");

    explicit QMArchivedUUID(const QUuid& uuid)
        : m_uuid(uuid)
    {
    }

    // Registers the class with the keyed archive (once per process).
    static void registerForArchiving();
    // The decoder: the object of the unarchiver's current entry, or null.
    static std::shared_ptr<platform::Codable> decode(platform::KeyedUnarchiver& unarchiver);

    const QUuid& uuid() const { return m_uuid; }
    void setUuid(const QUuid& uuid) { m_uuid = uuid; }

    QString className() const override { return archiveClassName; }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    QUuid m_uuid;
};

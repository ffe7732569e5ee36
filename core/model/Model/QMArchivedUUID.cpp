// A UUID in a keyed archive as "NSUUID": registering the class, and encoding and decoding its 16
// "bytes".
#include "core/model/Model/QMArchivedUUID.h"

#include "platform/foundation/Archives/KeyedArchive.h"

#include <mutex>

namespace {
const QString kBytesKey = QStringLiteral("bytes");
}

void QMArchivedUUID::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] { platform::KeyedArchive::registerClass(archiveClassName, &QMArchivedUUID::decode); });
}

std::shared_ptr<platform::Codable> QMArchivedUUID::decode(platform::KeyedUnarchiver& unarchiver)
{
    const QByteArray bytes = unarchiver.decodeData(kBytesKey);
    if (bytes.size() != 16)
        return nullptr;
    return std::make_shared<QMArchivedUUID>(QUuid::fromRfc4122(bytes));
}

void QMArchivedUUID::encode(platform::KeyedArchiver& archiver) const
{
    archiver.encode(kBytesKey, m_uuid.toRfc4122());
}

// What every new attachment records about itself when inserted: its kind
// (so predicates over the abstract "Attachment" can tell photos from audio),
// the device it was made on, and its identifier.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/foundation/Types/QMUUID.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "platform/objectstore/model/EntityDescription.h"

#include <QSysInfo>

void QMAttachment::awakeFromInsert()
{
    _QMAttachment::awakeFromInsert();

    if (const platform::EntityDescription* description = entity())
        setPrimitiveQm_entityName(description->name());
    const QString host = QMHostName();
    setPrimitiveCreationDevice(host.isEmpty() ? QSysInfo::machineHostName() : host);
    setPrimitiveCreationDeviceIdentifier(QMDeviceIdentifier());
    // Every concrete kind starts with an identity of its own; the abstract
    // entity is never inserted on its own.
    setPrimitiveIdentifier(QMUUIDString());
}

// What every new attachment records about itself when inserted: its kind
// (so predicates over the abstract "Attachment" can tell photos from audio)
// and the device it was made on.

#include "QMCore/Attachments/QMAttachment.h"

#include "QMCore/Product/QMSystemInfo.h"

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
}

// The JSON property map of an attachment inside an entry's export and
// import. Bookkeeping (hasData, qm_entityName, creationDeviceIdentifier and
// the media-repair dates) stays local to this device.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/model/ManagedObjects/QMJSONProp.h"
#include "core/model/ManagedObjects/QMJSONPropManaged.h"

// Pairs each exported key with the converter for its value, and the converter has to suit the
// attribute's type: text, number, boolean or date. An attribute missing from this list does not
// travel through this map, so a new one has to be added here to be exported and imported.
QMJSONProps QMAttachment::jsonProps() const
{
    using A = QMAttachmentAttributes;
    // Location is the one relationship in the map and goes through the managed converter, which is
    // told the entity name "Location". The thumbnail relationship is not listed.
    return {
        { A::identifier(), QMJSONPropClass<QMJSONPropStr>() },
        { A::md5(), QMJSONPropClass<QMJSONPropStr>() },
        { A::type(), QMJSONPropClass<QMJSONPropStr>() },
        { A::creationDevice(), QMJSONPropClass<QMJSONPropStr>() },
        { A::recordingDevice(), QMJSONPropClass<QMJSONPropStr>() },
        { A::appleCloudIdentifier(), QMJSONPropClass<QMJSONPropStr>() },
        { A::appleLocalIdentifier(), QMJSONPropClass<QMJSONPropStr>() },
        { A::orderInEntry(), QMJSONPropClass<QMJSONPropNum>() },
        { A::width(), QMJSONPropClass<QMJSONPropNum>() },
        { A::height(), QMJSONPropClass<QMJSONPropNum>() },
        { A::duration(), QMJSONPropClass<QMJSONPropNum>() },
        { A::fileSize(), QMJSONPropClass<QMJSONPropNum>() },
        { A::favorite(), QMJSONPropClass<QMJSONPropBool>() },
        { A::date(), QMJSONPropClass<QMJSONPropDate>() },
        { A::userModifiedDate(), QMJSONPropClass<QMJSONPropDate>() },
        { QMAttachmentRelationships::location(),
            QMJSONPropManaged::propWithKeyPath(
                QMAttachmentRelationships::location(), QStringLiteral("Location"), true) },
    };
}

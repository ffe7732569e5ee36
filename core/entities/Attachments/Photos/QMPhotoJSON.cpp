// The JSON property map of a photo.

#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "core/model/ManagedObjects/QMJSONProp.h"

// Extends the attachment's map with the photo's own keys, each bound to a text, boolean or number
// property; fnumber and focalLength are text because applyPhotoMetadata stores them as formatted
// strings.
QMJSONProps QMPhoto::jsonProps() const
{
    using P = QMPhotoAttributes;
    QMJSONProps props = QMAttachment::jsonProps();
    for (const QString& text : { P::cameraMake(), P::cameraModel(), P::fnumber(), P::focalLength(), P::lensMake(),
             P::lensModel(), P::filename() })
        props.insert(text, QMJSONPropClass<QMJSONPropStr>());
    props.insert(P::isSketch(), QMJSONPropClass<QMJSONPropBool>());
    props.insert(P::exposureBiasValue(), QMJSONPropClass<QMJSONPropNum>());
    props.insert(P::iso(), QMJSONPropClass<QMJSONPropNum>());
    return props;
}

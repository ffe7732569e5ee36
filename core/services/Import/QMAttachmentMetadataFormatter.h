#pragma once
// The information texts of an entry's media for the media panes and the
// attachment details: a photo's camera and exposure lines, a video's
// duration and file name, the pixel and file size of any attachment, and a
// one-line "<type>: <time>, <date>" description.

#include "qmcoreservices_export.h"
#include <QString>

namespace platform {
class ManagedObject;
}
class QMAttachment;
class QMPhoto;
class QMVideo;

class QMCORESERVICES_TESTING_EXPORT QMAttachmentMetadataFormatter {
public:
    // An attachment's metadataStringForAttachment; "" for anything else.
    QString stringForObjectValue(platform::ManagedObject* object) const;
    // A photo's or video's text; "" for other kinds.
    QString metadataStringForAttachment(QMAttachment* attachment) const;
    // Camera, lens, "W x H", file name and the exposure line, each only
    // when known, one per line.
    QString metadataStringForPhoto(QMPhoto* photo) const;
    // "mm:ss" when the duration is above 0, then the file name.
    QString metadataStringForVideo(QMVideo* video) const;
    // "W x H" when both are above 0, then the file's size when it has data.
    QString sizeStringForAttachment(QMAttachment* attachment) const;
    // "<type>: <time>, <date>" in the zone of the attachment's entry;
    // "No Date" in place of the time and date when it has none.
    QString typeAndDateDescription(QMAttachment* attachment) const;
    // "JPEG Photo", "MOV Video", … for the known lower-case types; any
    // other type upper-cased.
    static QString localizedDisplayName(const QString& type);
};

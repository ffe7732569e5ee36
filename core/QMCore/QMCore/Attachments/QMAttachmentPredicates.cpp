// Predicates over attachments of every kind.

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/Attachments/QMVideo.h"

using platform::Expression;

platform::Predicate QMAttachment::predicateForAttachmentsMissingFullResolutionData()
{
    const QString key = QMAttachmentAttributes::hasData();
    return Expression::keyPath(key).equalTo(false) || Expression::keyPath(key).equalTo(QVariant());
}

platform::Predicate QMAttachment::predicateForAttachmentsNeedingDataWithLocalIdentifier(const QString& localIdentifier)
{
    return Expression::keyPath(QMAttachmentAttributes::appleLocalIdentifier()).equalTo(localIdentifier)
        && predicateForAttachmentsMissingFullResolutionData();
}

platform::Predicate QMAttachment::predicateForPhotoOrVideo()
{
    const QString key = QMAttachmentAttributes::qm_entityName();
    return Expression::keyPath(key).equalTo(QMPhoto::entityName())
        || Expression::keyPath(key).equalTo(QMVideo::entityName());
}

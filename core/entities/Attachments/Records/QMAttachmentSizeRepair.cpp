// Re-measuring the pixel size of a photo or video whose stored size is unusable, on its context's
// queue.
#include "core/entities/Attachments/Records/QMAttachmentSizeRepair.h"

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/foundation/Logging/QMLog.h"

namespace {

// A missing value and a stored 0 are equally unusable: 4032 by 0 fails just as a missing height
// does.
bool hasUsableSize(QMAttachment& attachment)
{
    const std::optional<qint32> width = attachment.width();
    const std::optional<qint32> height = attachment.height();
    return width && height && *width != 0 && *height != 0;
}

} // namespace

// The answer comes from measuring the outcome, not from the import or save status: those failures
// are only logged, and the size check at the end decides.
bool QMAttachmentRepairSizeIfNeeded(QMAttachment& attachment)
{
    const QString kind = attachment.momentType();
    // Audio and PDF attachments answer true here without being read or changed, so true does not
    // mean that a size exists.
    if ((kind != QMEmbeddedURLTypeImage && kind != QMEmbeddedURLTypeVideo) || hasUsableSize(attachment))
        return true;
    const QString name = attachment.identifier().isEmpty() ? QStringLiteral("(nil)") : attachment.identifier();
    const std::optional<QByteArray> bytes = attachment.data();
    if (!bytes) {
        QMLogInfo("Attempted to fix attachment %@ with invalid size, but we had no data.", name);
        return false;
    }
    QMLogInfo("Fixing attachment %@ with invalid size by re-importing data.", name);
    QMStatus repaired = attachment.importData(*bytes);
    if (repaired) {
        // Saves only after a successful import. The save covers the whole context, so other
        // unsaved changes in it are written too.
        if (platform::ManagedObjectContext* context = attachment.managedObjectContext())
            repaired = context->save();
    }
    if (!repaired)
        QMLogInfo("%@",
            QStringLiteral("Fixing attachment ") + name + QStringLiteral(" size failed: ")
                + repaired.error().description());
    if (!hasUsableSize(attachment)) {
        QMLogWarn("Even after re-importing data, attachment %@ has an invalid size.", name);
        return false;
    }
    return true;
}

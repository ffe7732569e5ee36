#pragma once
// The pictures of embedded media for printing: a photo through the image
// cache (its "pdf-context" form, made from the stored file when missing and
// not kept in memory), a video by its cover at most 1500 pixels on its
// longer side. Null for anything else, or when the attachment or its file is
// missing; `reason` then says why.
//
// Thread: the thread of `context` (the main thread when printing).

#include <QImage>
#include <QSizeF>
#include <QString>

class QMEmbeddedURL;

namespace platform {
class ManagedObjectContext;
}

namespace QMPDFMediaImages {

QImage imageForEmbeddedURL(
    const QMEmbeddedURL& url, platform::ManagedObjectContext* context, QString* reason = nullptr);
// The size of the attachment a photo or video object names, in points; the
// empty size when it is unknown.
QSizeF mediaSize(const QMEmbeddedURL& url, platform::ManagedObjectContext* context);

} // namespace QMPDFMediaImages

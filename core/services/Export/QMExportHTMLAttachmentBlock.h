#pragma once
// The HTML that stands for an attachment in a rendered page: a photo whose
// file is stored here shows as an image of that file; every attachment gets
// its one-line description ("JPEG Photo: 8:04 PM, Jan 27, 2021") below.
// Call on the queue of the attachment's context.

#include "qmcoreservices_export.h"
#include "core/services/Export/QMTextRenderer.h"

#include <QUrl>

#include <functional>

class QMAttachment;

// Where a page finds an attachment's stored file: the text of its link, or
// empty when the page cannot have it.
using QMExportHTMLMediaSource = std::function<QString(QMAttachment* attachment, const QUrl& storedFile)>;

QMCORESERVICES_EXPORT QString QMExportHTMLAttachmentMarkup(QMAttachment* attachment);
// With `source`, a photo shows from the link it gives, and any other
// attachment's description links to its file.
QMCORESERVICES_EXPORT QString QMExportHTMLAttachmentMarkup(
    QMAttachment* attachment, const QMExportHTMLMediaSource& source);
// A renderer's attachment block of QMExportHTMLAttachmentMarkup.
QMCORESERVICES_EXPORT QMTextRenderer::AttachmentBlock QMExportHTMLAttachmentBlock();

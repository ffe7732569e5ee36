#pragma once
// The HTML that stands for an attachment in a rendered page: a photo whose
// file is stored here shows as an image of that file; every attachment gets
// its one-line description ("JPEG Photo: 8:04 PM, Jan 27, 2021") below.
// Call on the queue of the attachment's context.

#include "QMCore/Export/QMTextRenderer.h"

class QMAttachment;

QString QMExportHTMLAttachmentMarkup(QMAttachment* attachment);
// A renderer's attachment block of QMExportHTMLAttachmentMarkup.
QMTextRenderer::AttachmentBlock QMExportHTMLAttachmentBlock();

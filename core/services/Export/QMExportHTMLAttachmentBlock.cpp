// The HTML of an attachment in a rendered page: the stored photo as an image and its one-line
// description.
#include "core/services/Export/QMExportHTMLAttachmentBlock.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Import/QMAttachmentMetadataFormatter.h"
#include "core/foundation/Types/QMHTMLText.h"

#include <QFileInfo>

// Turns one attachment into a figure element: an image if it is a photo with a link, then its
// caption. The one-argument form passes an empty source, which makes the other form link straight
// to the stored file's URL; the renderer's block wraps the one-argument form.
QString QMExportHTMLAttachmentMarkup(QMAttachment* attachment)
{
    return QMExportHTMLAttachmentMarkup(attachment, {});
}

QString QMExportHTMLAttachmentMarkup(QMAttachment* attachment, const QMExportHTMLMediaSource& source)
{
    if (!attachment)
        return QString();
    QString link;
    if (attachment->hasDataValue()) {
        const QUrl file = attachment->dataURL();
        // The link stays empty unless the file is on disk now, so a photo without its file shows
        // its caption and no broken image.
        if (file.isLocalFile() && QFileInfo::exists(file.toLocalFile()))
            link = source ? source(attachment, file) : file.toString(QUrl::FullyEncoded);
    }
    const bool photo = dynamic_cast<QMPhoto*>(attachment) != nullptr;
    QString html = QStringLiteral("<figure class='attachment'>");
    if (photo && !link.isEmpty())
        html += QStringLiteral("<img class='photo' src='") + htmlAttributeEncoding(link) + QStringLiteral("'><br>");
    const QString line = QMAttachmentMetadataFormatter().typeAndDateDescription(attachment);
    if (!line.isEmpty()) {
        QString caption = stringByAddingHTMLEncoding(line);
        // Only a caller with a source gets linked captions. The caption is already encoded as
        // text, so just the link is encoded here.
        if (!photo && source && !link.isEmpty())
            caption = QStringLiteral("<a href='") + htmlAttributeEncoding(link) + QStringLiteral("'>") + caption
                + QStringLiteral("</a>");
        html += QStringLiteral("<figcaption>") + caption + QStringLiteral("</figcaption>");
    }
    html += QStringLiteral("</figure>");
    return html;
}

QMTextRenderer::AttachmentBlock QMExportHTMLAttachmentBlock()
{
    return [](QMAttachment* attachment) { return QMExportHTMLAttachmentMarkup(attachment); };
}

#include "QMCore/Export/QMExportHTMLAttachmentBlock.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/Import/QMAttachmentMetadataFormatter.h"
#include "QMCore/Types/QMHTMLText.h"

#include <QFileInfo>

QString QMExportHTMLAttachmentMarkup(QMAttachment* attachment)
{
    if (!attachment)
        return QString();
    QString html = QStringLiteral("<figure class='attachment'>");
    if (dynamic_cast<QMPhoto*>(attachment) && attachment->hasDataValue()) {
        const QUrl file = attachment->dataURL();
        if (file.isLocalFile() && QFileInfo::exists(file.toLocalFile()))
            html += QStringLiteral("<img class='photo' src='") + htmlAttributeEncoding(file.toString(QUrl::FullyEncoded))
                + QStringLiteral("'><br>");
    }
    const QString line = QMAttachmentMetadataFormatter().typeAndDateDescription(attachment);
    if (!line.isEmpty())
        html += QStringLiteral("<figcaption>") + stringByAddingHTMLEncoding(line) + QStringLiteral("</figcaption>");
    html += QStringLiteral("</figure>");
    return html;
}

QMTextRenderer::AttachmentBlock QMExportHTMLAttachmentBlock()
{
    return [](QMAttachment* attachment) { return QMExportHTMLAttachmentMarkup(attachment); };
}

// The plain-text export's links of attachments into its media folders.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"

// Builds the markdown image link that stands for an attachment in a plain-text export and installs
// that builder as the exporter's embedded-content mapper. The attachment's class picks the folder,
// its MD5 and extension the file name: a photo with MD5 "ab12" and extension "jpeg" gives
// "![](photos/ab12.jpeg)".
std::optional<platform::AttributedString> QMEditorRichTextExporter::plainTextMediaLink(QMAttachment* attachment)
{
    if (!attachment)
        return std::nullopt;
    QString folder;
    if (dynamic_cast<QMPhoto*>(attachment))
        folder = QStringLiteral("photos");
    else if (dynamic_cast<QMVideo*>(attachment))
        folder = QStringLiteral("videos");
    else if (dynamic_cast<QMAudio*>(attachment))
        folder = QStringLiteral("audios");
    const QString md5 = attachment->md5();
    // Without an MD5 the file is named "Unknown", so the link still has a name before its
    // extension.
    return platform::AttributedString(QStringLiteral("![](") + folder + u'/'
        + (md5.isEmpty() ? QStringLiteral("Unknown") : md5) + u'.' + attachment->fileExtension() + u')');
}

void QMEditorRichTextExporter::setupEmbeddedContentMapperForPlainText()
{
    setEmbeddedContentMapper([](const QMEmbeddedURLRef&, QMAttachment* attachment) {
        return QMEditorRichTextExporter::plainTextMediaLink(attachment);
    });
}

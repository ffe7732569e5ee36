// The exporter's pasteboard forms: the archived editor text, RTF without
// attachments, the range's last photo as JPEG and plain text.
#include "core/entities/Attachments/QMEditorRichTextExporter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Body/QMRTFWriter.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/text/TextValues.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

using platform::MutableAttributedString;
using platform::TextRange;

namespace {

// JPEG bytes of an image file: JPEG files as they are, other decodable
// images re-encoded; empty for bytes that are no image.
QByteArray jpegDataFromImageData(const QByteArray& data)
{
    // Three leading bytes decide here: a match is returned without being decoded, so an existing
    // JPEG isn't compressed a second time.
    if (data.startsWith(QByteArrayLiteral("\xFF\xD8\xFF")))
        return data;
    QImage image;
    if (!image.loadFromData(data))
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArrayLiteral("jpeg"));
    writer.setQuality(90);
    // JPEG stores no transparency, so an image with an alpha channel is turned into RGB32 before
    // it is written.
    if (!writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image))
        return {};
    return jpeg;
}

} // namespace

// Walks the range from front to back and overwrites the result with each photo that converts, so
// the last usable one wins. With photos A, B and C where C has no stored bytes, B's JPEG is
// returned.
QByteArray QMEditorRichTextExporter::lastPhotoJPEGData(TextRange range) const
{
    QByteArray jpeg;
    if (!m_momentContext || !m_attachmentContentsReader)
        return jpeg;
    m_richText->enumerateAttribute(QMTextAttributes::embeddedContent(), range, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, TextRange, bool&) {
            const auto content = platform::attributeObject<QMTextEmbeddedContent>(value);
            const QMEmbeddedURLRef url = content ? content->embeddedURL() : nullptr;
            if (!url)
                return;
            // The cast gives null both for an unknown identifier and for an attachment of another
            // kind, so either is skipped.
            auto* photo = dynamic_cast<QMPhoto*>(
                QMAttachment::existingAttachmentWithIdentifier(url->identifier(), *m_momentContext));
            if (!photo)
                return;
            const std::optional<QMStoredAttachmentContents> contents = m_attachmentContentsReader(*photo);
            if (!contents || contents->data.isEmpty())
                return;
            const QByteArray converted = jpegDataFromImageData(contents->data);
            // A photo that can't be converted must not wipe out the result of an earlier one.
            if (!converted.isEmpty())
                jpeg = converted;
        });
    return jpeg;
}

QVariantMap QMEditorRichTextExporter::exportPasteboardTypes() const
{
    QVariantMap types;
    const TextRange range = effectiveExportRange();
    if (const QMResult<QByteArray> archive = m_richText->archivedAttributedStringInRange(range))
        types.insert(QMArchivedAttributedStringPasteboardType, *archive);

    MutableAttributedString exported = exportText();
    if (exported.containsAttribute(platform::AttributeName::attachment)) {
        // Files travel on their own: the photo as JPEG, none inside RTF.
        const QByteArray jpeg = lastPhotoJPEGData(range);
        if (!jpeg.isEmpty())
            types.insert(QMPasteboardTypeJPEG, jpeg);
        // Deletes from the back so that the positions still to be visited don't shift. With
        // attachment characters at 1 and 3, 3 goes first, then the search from 2 finds 1. Position
        // 0 ends the loop explicitly, because a start of -1 means the last character to
        // lastIndexOf.
        for (qsizetype at = exported.string().lastIndexOf(platform::AttachmentCharacter); at >= 0;
             at = at > 0 ? exported.string().lastIndexOf(platform::AttachmentCharacter, at - 1) : -1)
            exported.deleteCharacters(TextRange(at, 1));
    }

    // Must come after the deletions above, since it writes the same text they changed.
    if (const QMResult<QByteArray> rtf = QMRTFWriter::rtfData(exported))
        types.insert(QMPasteboardTypeRTF, *rtf);
    else
        types.remove(QMPasteboardTypeRTF);

    // Runs an export of its own, so the characters deleted from the RTF text don't affect it.
    types.insert(QMPasteboardTypeUTF8PlainText, exportPlainText());
    return types;
}

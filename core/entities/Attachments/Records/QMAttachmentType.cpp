// The attachment kind from a raw value, a moment type, an embedded-URL type or a uniform type
// identifier.
#include "core/entities/Attachments/Records/QMAttachmentType.h"

#include "core/foundation/Types/QMTypeIdentifiers.h"

namespace QMAttachmentTypes {

// The range is checked first because the cast itself would accept any int. With four cases, 3
// gives pdfAttachment while 4 and -1 give none. This holds only while the raw values run from 0
// without gaps and allCases lists each of them.
std::optional<QMAttachmentType> fromRawValue(int rawValue)
{
    if (rawValue < 0 || rawValue >= int(allCases.size()))
        return std::nullopt;
    return QMAttachmentType(rawValue);
}

// Matches whole strings with case respected, so "pdf" gives none; the moment type of a PDF is
// "pdfAttachment".
std::optional<QMAttachmentType> fromMomentType(const QString& momentType)
{
    if (momentType == QLatin1String("image"))
        return QMAttachmentType::image;
    if (momentType == QLatin1String("video"))
        return QMAttachmentType::video;
    if (momentType == QLatin1String("audio"))
        return QMAttachmentType::audio;
    if (momentType == QLatin1String("pdfAttachment"))
        return QMAttachmentType::pdfAttachment;
    return std::nullopt;
}

std::optional<QMAttachmentType> fromEmbeddedURLType(const QMEmbeddedURLType& type)
{
    if (type == QMEmbeddedURLTypeImage)
        return QMAttachmentType::image;
    if (type == QMEmbeddedURLTypeVideo)
        return QMAttachmentType::video;
    if (type == QMEmbeddedURLTypePDFAttachment)
        return QMAttachmentType::pdfAttachment;
    if (type == QMEmbeddedURLTypeAudio)
        return QMAttachmentType::audio;
    return std::nullopt;
}

// Conformance is tested rather than equality, so specific types find their family: public.jpeg is
// neither a movie nor audio and is answered as an image by the third test. Plain text passes none
// of the four and gives none.
std::optional<QMAttachmentType> fromUTType(const QString& typeIdentifier)
{
    // Movies first: a movie also counts as audio-visual content.
    if (UTTypeConformsToType(typeIdentifier, UTTypeMovie))
        return QMAttachmentType::video;
    if (UTTypeConformsToType(typeIdentifier, UTTypeAudio))
        return QMAttachmentType::audio;
    if (UTTypeConformsToType(typeIdentifier, UTTypeImage))
        return QMAttachmentType::image;
    if (UTTypeConformsToType(typeIdentifier, UTTypePDF))
        return QMAttachmentType::pdfAttachment;
    return std::nullopt;
}

// Not the inverse of fromMomentType(): a PDF is described as "pdf", which that function does not
// accept. Don't store this text as a moment type.
QString stringDescription(QMAttachmentType type)
{
    switch (type) {
    case QMAttachmentType::image:
        return QStringLiteral("image");
    case QMAttachmentType::video:
        return QStringLiteral("video");
    case QMAttachmentType::audio:
        return QStringLiteral("audio");
    case QMAttachmentType::pdfAttachment:
        return QStringLiteral("pdf");
    }
    // Reached only by a value outside the enum, such as one made by a cast. With no default label
    // in the switch, compilers can warn when a new case is left out.
    return {};
}

} // namespace QMAttachmentTypes

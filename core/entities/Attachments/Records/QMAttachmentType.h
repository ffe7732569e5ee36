#pragma once
// The four kinds of attachment, whatever form the kind arrives in: a raw
// value, a moment type, an embedded-URL type or a uniform type identifier.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

#include <QString>

#include <array>
#include <optional>

enum class QMAttachmentType : int {
    image = 0,
    video = 1,
    audio = 2,
    pdfAttachment = 3,
};

namespace QMAttachmentTypes {
// Every case, in raw-value order.
inline constexpr std::array<QMAttachmentType, 4> allCases
    = { QMAttachmentType::image, QMAttachmentType::video, QMAttachmentType::audio, QMAttachmentType::pdfAttachment };
// 0 to 3; none for any other value.
QMCOREENTITIES_EXPORT std::optional<QMAttachmentType> fromRawValue(int rawValue);
// "image", "video", "audio", "pdfAttachment"; none for anything else.
QMCOREENTITIES_EXPORT std::optional<QMAttachmentType> fromMomentType(const QString& momentType);
// The four attachment embed types; none for every other embed.
QMCOREENTITIES_EXPORT std::optional<QMAttachmentType> fromEmbeddedURLType(const QMEmbeddedURLType& type);
// The first family the type conforms to: movie, audio, image, PDF.
QMCOREENTITIES_EXPORT std::optional<QMAttachmentType> fromUTType(const QString& typeIdentifier);
// "image", "video", "audio", "pdf".
QMCOREENTITIES_EXPORT QString stringDescription(QMAttachmentType type);
} // namespace QMAttachmentTypes

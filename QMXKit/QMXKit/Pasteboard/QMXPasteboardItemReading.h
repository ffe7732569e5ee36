#pragma once
// What a pasteboard item holds (image, audio, video, PDF, text) and its
// image as entry image data: the questions the editor asks when it
// validates and performs a paste or a drop.

#include "qmxkit_export.h"
#include "platform/ui/Pasteboard.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace QMXPasteboardItemReading {

// The type under which a drag announces the kind of a promised file.
inline const QString promisedFileContentType = QStringLiteral("com.apple.pasteboard.promised-file-content-type");

QMXKIT_EXPORT bool hasRetrievableImage(const platform::Pasteboard& pasteboard);
// A file URL of an image, or any image or promise type of the readable list.
QMXKIT_EXPORT bool hasRetrievableImage(const platform::PasteboardItem& item);
QMXKIT_EXPORT bool hasRetrievableAudio(const platform::PasteboardItem& item);
QMXKIT_EXPORT bool hasRetrievableVideo(const platform::PasteboardItem& item);
// Offered PDF data counts only when the item does not offer text first.
QMXKIT_EXPORT bool hasRetrievablePDF(const platform::PasteboardItem& item);
QMXKIT_EXPORT bool hasRetrievableText(const platform::PasteboardItem& item);
// Rich text the content retriever reads: the editor's archived text, flat
// RTFD, or an RTFD package's file URL (RTF is read by the editor itself).
QMXKIT_EXPORT bool hasRetrievableRichText(const platform::PasteboardItem& item);
// The item's file, else its JPEG bytes, else its image bytes, as entry
// image data; none when none of them is an image.
QMXKIT_EXPORT std::optional<QByteArray> retrieveProcessedImageData(const platform::PasteboardItem& item);
// The bytes for `type` as entry image data; none for no or empty bytes.
QMXKIT_EXPORT std::optional<QByteArray> processedImageFromDataForType(
    const platform::PasteboardItem& item, const QString& type);

} // namespace QMXPasteboardItemReading

#pragma once
// What a pasteboard item holds (image, audio, video, PDF, text) and its
// image as entry image data: the questions the editor asks when it
// validates and performs a paste or a drop.

#include "platform/ui/Pasteboard.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace QMXPasteboardItemReading {

// The type under which a drag announces the kind of a promised file.
inline const QString promisedFileContentType = QStringLiteral("com.apple.pasteboard.promised-file-content-type");

bool hasRetrievableImage(const platform::Pasteboard& pasteboard);
// A file URL of an image, or any image or promise type of the readable list.
bool hasRetrievableImage(const platform::PasteboardItem& item);
bool hasRetrievableAudio(const platform::PasteboardItem& item);
bool hasRetrievableVideo(const platform::PasteboardItem& item);
// Offered PDF data counts only when the item does not offer text first.
bool hasRetrievablePDF(const platform::PasteboardItem& item);
bool hasRetrievableText(const platform::PasteboardItem& item);
// Rich text the content retriever reads: the editor's archived text, flat
// RTFD, or an RTFD package's file URL (RTF is read by the editor itself).
bool hasRetrievableRichText(const platform::PasteboardItem& item);
// The item's file, else its JPEG bytes, else its image bytes, as entry
// image data; none when none of them is an image.
std::optional<QByteArray> retrieveProcessedImageData(const platform::PasteboardItem& item);
// The bytes for `type` as entry image data; none for no or empty bytes.
std::optional<QByteArray> processedImageFromDataForType(const platform::PasteboardItem& item, const QString& type);

} // namespace QMXPasteboardItemReading

#pragma once
// The preview of one file for the shared preview panel, by its kind:
//  - text: the first MiB read-only, as UTF-8 (Latin-1 when it is not);
//  - PDF: its pages one under the other, drawn off the main thread when
//    they come into view, blank paper until then;
//  - pictures: upright, scaled to fit; a large one is read off the main
//    thread, its room empty meanwhile;
//  - sound and movies: a player (QtMultimedia) with play/pause and a
//    position slider, the movie's frames above it; its first frame is read
//    off the main thread, "Loading…" in its room until it comes;
//  - anything else, and any file of a kind that does not open: its icon,
//    name, kind, size and date of change.
//
// Main thread only.

#include "platform_quicklook_export.h"
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace platform {

enum class QuickLookPreviewKind { Text, PDF, Image, Audio, Movie, Other };

// The kind by the file's type (contents first, then its extension).
PLATFORM_QUICKLOOK_EXPORT QuickLookPreviewKind quickLookPreviewKind(const QString& path);

// The preview widget of `file`; its object name says its kind
// ("qm_quickLookText", "qm_quickLookPDF", "qm_quickLookImage",
// "qm_quickLookPlayer", "qm_quickLookFacts").
PLATFORM_QUICKLOOK_EXPORT QWidget* makeQuickLookPreview(const QUrl& file, QWidget* parent = nullptr);

// What the previews read off the main thread, each within `bound` (device
// pixels); a null picture when the file cannot be read. Called on a worker
// thread with the file's path only.
struct QuickLookDecoders {
    std::function<QImage(const QString& path, QSize bound)> movieFrame;
    std::function<QImage(const QString& path, QSize bound)> picture;
    // A page drawn to exactly `size`.
    std::function<QImage(const QString& path, int page, QSize size)> pdfPage;
};
// Replaces the decoders (tests hold them back); an empty one reads the file.
PLATFORM_QUICKLOOK_EXPORT void setQuickLookDecoders(QuickLookDecoders decoders);

// Makes the shared panel show these previews.
PLATFORM_QUICKLOOK_EXPORT void installQuickLookPreviews();

} // namespace platform

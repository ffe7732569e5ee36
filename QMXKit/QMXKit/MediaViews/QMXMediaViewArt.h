#pragma once
// The drawn artwork of the inline media views: their background colour and
// the small white glyphs of the video controls, made by code so they stay
// sharp at any scale.

#include <QColor>
#include <QIcon>
#include <QString>

namespace QMXMediaViewArt {
// "MediaBackgroundColor": the grey behind photos and videos.
QColor mediaBackgroundColor();
// "PDFAttachmentBackground": the card behind a PDF page.
QColor pdfAttachmentBackgroundColor();
// "entry-video-play", "entry-video-pause", "entry-video-audio-on",
// "entry-video-audio-off", "entry-video-expand", "audio-waveform",
// "more"; an empty icon for another name.
QIcon icon(const QString& name);
} // namespace QMXMediaViewArt

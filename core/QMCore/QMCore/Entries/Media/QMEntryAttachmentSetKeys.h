#pragma once
// The key names of the entry's computed attachment sets, as JSON and
// key-value lookups name them.

#include <QString>

namespace QMEntryAttachmentSetKeys {
inline const QString photos = QStringLiteral("photos");
inline const QString audios = QStringLiteral("audios");
inline const QString videos = QStringLiteral("videos");
inline const QString pdfAttachments = QStringLiteral("pdfAttachments");
} // namespace QMEntryAttachmentSetKeys

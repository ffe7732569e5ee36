#pragma once
// The key names of the entry's computed attachment sets ("photos",
// "videos", "audios", "pdfAttachments"), as observers and key-value callers
// spell them. Each is readable and writable process-wide; any thread.

#include "qmcoreentities_export.h"
#include <QString>

class QMCOREENTITIES_EXPORT QMEntryComputedProperties {
public:
    QMEntryComputedProperties() = delete;

    static QString photos();
    static void setPhotos(const QString& value);
    static QString videos();
    static void setVideos(const QString& value);
    static QString audios();
    static void setAudios(const QString& value);
    static QString pdfAttachments();
    static void setPdfAttachments(const QString& value);
};

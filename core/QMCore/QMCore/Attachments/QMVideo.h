#pragma once
// A stored "Video" record.

#include "_QMVideo.h"

#include "QMCore/Attachments/QMAttachmentStorage.h"

class QMVideo : public _QMVideo {
public:
    QString momentType() override { return QStringLiteral("video"); }

    // "QuillmarkVideos", "Quillmark Temp Videos",
    // "QMVideoTemporaryStorageLocationMetadataKey", "videoStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // `type` when set, not empty and usable in a file name, else "mov".
    QString fileExtension();
    // "video/<fileExtension>".
    QString contentType() { return QStringLiteral("video/") + fileExtension(); }
    // "<video folder>/<digest>.<fileExtension>".
    QUrl dataURLForMD5(const QString& digest) override;

    static QMVideo* existingVideoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);
};

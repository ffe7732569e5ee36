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
    // `type` when set and not empty, else "mov".
    QString fileExtension();
    // "video/<fileExtension>".
    QString contentType() { return QStringLiteral("video/") + fileExtension(); }
    // "<video folder>/<md5>.<fileExtension>"; empty while md5 is unset.
    QUrl dataURL() override;

    static QMVideo* existingVideoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);
};

#pragma once
// A stored "Video" record.

#include "_QMVideo.h"

#include "QMCore/Attachments/QMAttachmentStorage.h"
#include "QMCore/Types/QMTypeIdentifiers.h"

#include <QSizeF>

class QMVideo : public _QMVideo {
public:
    QString momentType() override { return QStringLiteral("video"); }
    QMAttachmentType attachmentType() override { return QMAttachmentType::video; }
    QString utiType() override { return UTTypeMovie; }

    // "QuillmarkVideos", "Quillmark Temp Videos",
    // "QMVideoTemporaryStorageLocationMetadataKey", "videoStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // `type` when set, not empty and usable in a file name, else "mov".
    QString fileExtension() override;
    // "video/<fileExtension>".
    QString contentType() override { return QStringLiteral("video/") + fileExtension(); }
    // "<video folder>/<digest>.<fileExtension>".
    QUrl dataURLForMD5(const QString& digest) override;

    // (width, height).
    QSizeF size() override { return QSizeF(widthValue(), heightValue()); }

    static QMVideo* existingVideoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);
    // A video of that photo-library identifier still lacking its movie: the
    // only match, else the first one not yet saved, else the first; null for
    // none or a failed fetch (QMVideoLookup.cpp).
    static QMVideo* existingVideoNeedingDataWithLocalIdentifier(const QString& localIdentifier,
                                                                platform::ManagedObjectContext& context);
    // Videos that belong to an entry.
    static platform::FetchRequest fetchRequestForAllUsedVideos();
};

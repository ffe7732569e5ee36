#pragma once
// The archive folder of each media kind, written by the exporters and read
// back by the importers: "photos", "videos", "audios", "pdfs".

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

#include <QList>
#include <QString>

struct QMExportMediaFolder {
    QString folder;
    QMEmbeddedURLType kind;
};

// In this order; a kind outside the list has no folder.
inline const QList<QMExportMediaFolder>& QMExportMediaFolders()
{
    static const QList<QMExportMediaFolder> folders {
        { QStringLiteral("photos"), QMEmbeddedURLTypeImage },
        { QStringLiteral("videos"), QMEmbeddedURLTypeVideo },
        { QStringLiteral("audios"), QMEmbeddedURLTypeAudio },
        { QStringLiteral("pdfs"), QMEmbeddedURLTypePDFAttachment },
    };
    return folders;
}

// The folder of `kind`; empty when it has none.
inline QString QMExportMediaFolderForKind(const QMEmbeddedURLType& kind)
{
    for (const QMExportMediaFolder& entry : QMExportMediaFolders()) {
        if (entry.kind == kind)
            return entry.folder;
    }
    return {};
}

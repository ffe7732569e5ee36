#pragma once
// The photo library: the image and video files below one folder are its
// assets. Each file's identifier is kept, by its path relative to the
// folder, in a small JSON index ("PhotoLibrary/index.json" in the container
// for the shared library), so it survives restarts; a file that goes away
// keeps its entry should it come back.
//
// The folder is the setting QUILLMARK_PHOTO_LIBRARY (environment) when set,
// else the user's pictures folder. The library is authorised while the
// folder exists and is readable.
//
// Listing every asset scans the folder afresh; a fetch by identifiers reads
// only the files the index names for them. Thread safety: any thread; index
// updates are serialised within the process.

#include "platform/photos/PhotoAsset.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QStringList>

namespace platform {

inline const QString kPhotoLibraryFolderVariable = QStringLiteral("QUILLMARK_PHOTO_LIBRARY");

class PhotoLibrary {
public:
    PhotoLibrary(QString folder, QString indexPath);

    // The library of defaultFolder(), its index in the container.
    static PhotoLibrary shared();
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }
    bool isAuthorized() const;

    // Every asset, oldest first (assets without a date first, then by path).
    QList<PhotoAsset> allAssets() const;
    // The assets of these identifiers, in the order of allAssets(); unknown
    // identifiers are skipped.
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) const;
    std::optional<PhotoAsset> fetchAsset(const QString& localIdentifier) const;
    // The file's bytes.
    QMResult<QByteArray> dataForAsset(const PhotoAsset& asset) const;

private:
    QString m_folder;
    QString m_indexPath;
};

} // namespace platform

#pragma once
// The photo library: the image and video files below one folder are its
// assets. Each file's identifier is kept, by its path relative to the
// folder, in a small JSON index ("PhotoLibrary/index.json" in the container
// for the shared library), so it survives restarts; a file that goes away
// keeps its entry should it come back. A device with another container
// gives the same files other local identifiers; their cloud identifiers,
// made from the relative path, are the same everywhere the folder is.
//
// The folder is the setting QUILLMARK_PHOTO_LIBRARY (environment) when set,
// else the user's pictures folder. The library is authorised while the
// folder exists and is readable, and denied otherwise.
//
// Listing every asset scans the folder afresh, reading again only the files
// whose size or time changed since the last scan of the process; a fetch by
// options reuses the last scan while no folder below the library changed;
// a fetch by identifiers reads only the files the index names for them.
// Thread safety: any thread; index updates are serialised within the
// process.

#include "platform_photos_export.h"
#include "platform/photos/PhotoAsset.h"

#include "platform/foundation/QMError.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace platform {

inline const QString kPhotoLibraryFolderVariable = QStringLiteral("QUILLMARK_PHOTO_LIBRARY");

enum PhotoLibraryErrorCode : int;
inline const QMErrorDomainOf<PhotoLibraryErrorCode> PhotoLibraryErrorDomain = QStringLiteral("PhotoLibraryErrorDomain");
enum PhotoLibraryErrorCode : int {
    PhotoLibraryErrorIdentifierNotFound = 1,
    PhotoLibraryErrorNotAuthorized = 2,
    PhotoLibraryErrorNoImage = 3,
};

class PLATFORM_PHOTOS_EXPORT PhotoLibrary {
public:
    PhotoLibrary(QString folder, QString indexPath);

    // The library of defaultFolder(), its index in the container.
    static PhotoLibrary shared();
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }
    bool isAuthorized() const;
    PhotoAuthorizationStatus authorizationStatus() const;

    // Every asset, oldest first (assets without a date first, then by path).
    QList<PhotoAsset> allAssets() const;
    // The assets of these identifiers, in the order of allAssets(); unknown
    // identifiers are skipped.
    QList<PhotoAsset> fetchAssets(const QStringList& localIdentifiers) const;
    std::optional<PhotoAsset> fetchAsset(const QString& localIdentifier) const;
    // The assets `options` admit, oldest first; assets without a date never
    // fall within a date bound.
    QList<PhotoAsset> fetchAssets(const PhotoFetchOptions& options) const;

    // The cloud identifier of each local identifier; an identifier the
    // library never gave out maps to PhotoLibraryErrorIdentifierNotFound.
    QHash<QString, QMResult<PhotoCloudIdentifier>> cloudIdentifierMappings(const QStringList& localIdentifiers) const;
    // The local identifier of each cloud identifier (new files get theirs);
    // one of no file in the folder maps to PhotoLibraryErrorIdentifierNotFound.
    QHash<PhotoCloudIdentifier, QMResult<QString>> localIdentifierMappings(
        const QList<PhotoCloudIdentifier>& cloudIdentifiers) const;

    // The file's bytes.
    QMResult<QByteArray> dataForAsset(const PhotoAsset& asset) const;
    // The picture to show for the asset: a picture's own bytes, a movie's
    // first frame as JPEG (PhotoLibraryErrorNoImage when none decodes).
    QMResult<QByteArray> imageDataForAsset(const PhotoAsset& asset) const;
    // Writes a movie's file to `destination`, replacing what is there. The
    // folder's movies are final files, so the export is their copy.
    QMStatus exportVideo(const PhotoAsset& asset, const QString& destination) const;

private:
    QString m_folder;
    QString m_indexPath;
};

} // namespace platform

#pragma once
// The vocabulary of the image cache: image types, retrieval options, the
// marker a data source answers to reuse an attachment's own file, and where
// cached files lie.

#include "qmcoreentities_export.h"
#include <QFlags>
#include <QString>
#include <QUrl>

#include <optional>

// Image types are plain strings; the data source declares all but these two.
using QMCacheImageType = QString;
// The attachment's own data file; always disk-cached, as a symbolic link.
inline const QMCacheImageType QMCacheImageTypeOriginal = QStringLiteral("original");
// Images for PDF rendering: never cached, always produced.
inline const QMCacheImageType QMCacheImageTypePDFOptimized = QStringLiteral("pdf-context");

enum QMImageCacheOption : unsigned {
    // Keep an image found on disk or produced in memory (memory-eligible types).
    QMImageCacheOptionStoreInMemory = 1,
    // First wait for a pending or running disk population of the identifier.
    QMImageCacheOptionWaitForPendingWrite = 2,
    QMImageCacheOptionSearchMemory = 4,
    QMImageCacheOptionSearchDisk = 8,
    // Make a missing image from the attachment's data file.
    QMImageCacheOptionProduce = 16,
    // For an attachment without data, answer the data source's placeholder.
    QMImageCacheOptionPlaceholder = 32,
};
using QMImageCacheOptions = unsigned;
// What an attachment-level request with options 0 means.
inline constexpr QMImageCacheOptions QMImageCacheDefaultOptions = 31;

// What a data source answers when the file of a type may simply be the
// attachment's own data file. Told apart by its type, never by any text.
struct QMImageCacheUseOriginal {
    friend bool operator==(QMImageCacheUseOriginal, QMImageCacheUseOriginal) { return true; }
};
inline constexpr QMImageCacheUseOriginal QMImageCacheResultUseOriginal {};

// "<folder>/<type>/<identifier>.jpg" (always ".jpg", whatever format the
// data source writes); without a type the file lies in the folder itself,
// without an identifier the answer is the (type) folder. Identifiers and
// types come from records and become file names only here: empty when a
// part is empty, holds a path separator, a NUL or "..", or the result would
// leave the folder.
QMCOREENTITIES_EXPORT QUrl QMDiskCacheURL(const QUrl& cacheFolder, const std::optional<QMCacheImageType>& imageType,
    const std::optional<QString>& identifier);
// Creates "<folder>/<type>" with its parents; failures are ignored.
QMCOREENTITIES_EXPORT void QMEnsureDiskCacheURL(const QUrl& cacheFolder, const QMCacheImageType& imageType);

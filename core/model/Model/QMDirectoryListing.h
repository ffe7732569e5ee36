#pragma once
// Shallow directory listings filtered by file name, in the order the file
// system lists the entries (not sorted). Hidden files are included; "." and
// ".." never are.
//
// A directory that cannot be listed gives the listing error: QMCocoaErrorDomain
// QMFileReadNoSuchFileError (260) when it does not exist, else
// QMFileReadUnknownError (256), with the path under QMFilePathErrorKey and
// the POSIX error as the underlying error.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// URLs of the entries whose last path component begins with `prefix`
// (case-sensitive; an empty prefix keeps every entry).
QMCOREMODEL_EXPORT QMResult<QList<QUrl>> contentsOfDirectoryAtURLWithFilenamePrefix(
    const QUrl& directory, const QString& prefix);

// URLs of the entries whose last path component ends with `suffix`
// (case-sensitive; an empty suffix keeps every entry).
QMCOREMODEL_EXPORT QMResult<QList<QUrl>> contentsOfDirectoryAtURLWithFilenameSuffix(
    const QUrl& directory, const QString& suffix);

// The names of the entries that are not directories (a link to a directory
// counts as a directory).
QMCOREMODEL_EXPORT QMResult<QStringList> filenamesInDirectoryAtURL(const QUrl& directory);

// The names of filenamesInDirectoryAtURL() without their last path extension
// ("a.tar.gz" gives "a.tar"; a name without extension is unchanged).
QMCOREMODEL_EXPORT QMResult<QStringList> filenamesWithoutExtensions(const QUrl& directory);

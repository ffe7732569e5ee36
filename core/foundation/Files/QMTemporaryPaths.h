#pragma once
// Temporary files and directories with the system's names. Every one is
// created exclusively (never a name that is merely checked and later
// reused), so no other process can slip a file or link in under it.
// Process-wide ones live in platform::TemporaryFiles' private root.

#include "qmcorefoundation_export.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A newly created, empty file "Quillmark_<unique>.tmp" (mode 0600) inside
// `directory`; its path. The caller may overwrite or remove it.
QMCOREFOUNDATION_EXPORT QMResult<QString> tempFilePathInDirectory(const QString& directory);
// tempFilePathInDirectory of the process's temporary directory.
QMCOREFOUNDATION_EXPORT QMResult<QString> tempFilePath();

// File URLs of tempFilePath() and of tempFilePathInDirectory(directory).
QMCOREFOUNDATION_EXPORT QMResult<QUrl> tempFileURL();
QMCOREFOUNDATION_EXPORT QMResult<QUrl> tempFileURL(const QUrl& directory);

// A newly created directory "quillmarkdir.<unique>" (mode 0700) in the
// process's temporary directory. Failing to create it fails the call.
// The process holds a shared lock on it while it exists, so the start-up
// sweep of another process leaves it alone.
QMCOREFOUNDATION_EXPORT QMResult<QUrl> tempDirectoryURL();

// Removes the "quillmarkdir.*" folders directly inside `root` that no live
// process holds (what a killed import or export left behind), together
// with everything below them; links are removed, never followed. Folders
// changed within the last minute are kept: their maker may be about to
// lock them. Answers how many folders went.
QMCOREFOUNDATION_EXPORT int deleteAbandonedTempDirectories(const QString& root);
// The same for the process's temporary directory.
QMCOREFOUNDATION_EXPORT int deleteAbandonedTempDirectories();

// URLs of every entry directly inside the process's temporary directory,
// whatever its name; nothing when the directory cannot be read.
QMCOREFOUNDATION_EXPORT std::optional<QList<QUrl>> existingQuillmarkTempFiles();

#pragma once
// Temporary files and directories with the system's names. Every one is
// created exclusively (never a name that is merely checked and later
// reused), so no other process can slip a file or link in under it.
// Process-wide ones live in platform::TemporaryFiles' private root.

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A newly created, empty file "Quillmark_<unique>.tmp" (mode 0600) inside
// `directory`; its path. The caller may overwrite or remove it.
QMResult<QString> tempFilePathInDirectory(const QString& directory);
// tempFilePathInDirectory of the process's temporary directory.
QMResult<QString> tempFilePath();

// File URLs of tempFilePath() and of tempFilePathInDirectory(directory).
QMResult<QUrl> tempFileURL();
QMResult<QUrl> tempFileURL(const QUrl& directory);

// A newly created directory "quillmarkdir.<unique>" (mode 0700) in the
// process's temporary directory. Failing to create it fails the call.
QMResult<QUrl> tempDirectoryURL();

// URLs of every entry directly inside the process's temporary directory,
// whatever its name; nothing when the directory cannot be read.
std::optional<QList<QUrl>> existingQuillmarkTempFiles();

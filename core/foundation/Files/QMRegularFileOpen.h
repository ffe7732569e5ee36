#pragma once
// Opens a file for reading only when it is a regular file (following a
// link). Opening a FIFO blocks until a writer appears and opening a device
// can act on it, so the path is stat'ed before it is ever opened, opened
// without blocking, and checked again on the descriptor: a file swapped for
// something else in between is closed again and reported as not regular.

#include "qmcorefoundation_export.h"
#include <QByteArray>

#include <sys/stat.h>

enum class QMRegularFileOpen {
    Opened, // `fd` is open for reading; `info` describes it
    NotRegular, // a FIFO, socket, device or folder; never opened, or closed again
    Failed, // missing, a broken link, or cannot be opened; errno tells why
};

// `path` in the file system's encoding. On Opened the caller owns `*fd`
// (close-on-exec, non-blocking, which regular files ignore); otherwise
// `*fd` is -1.
QMCOREFOUNDATION_EXPORT QMRegularFileOpen QMOpenRegularFileForReading(
    const QByteArray& path, int* fd, struct stat* info);

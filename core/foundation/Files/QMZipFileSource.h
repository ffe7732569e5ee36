#pragma once
// An archive source that reads one regular file by path. Opening a FIFO
// blocks until a writer appears and opening a device can act on it, so a
// file is stat'ed before it is ever opened, opened without blocking, and
// checked again on the open descriptor; the check repeats when the archive
// reads the bytes (at close), so a file swapped for a FIFO meanwhile fails
// instead of stalling. No descriptor is held between those reads.

#include <QString>

struct zip;
struct zip_source;

enum class QMZipFileKind {
    Regular, // the source was made
    NotRegular, // a FIFO, socket, device or folder (following a link); never opened
    Unreadable, // missing, a broken link, or cannot be opened
};

struct QMZipFileSourceResult {
    QMZipFileKind kind = QMZipFileKind::Unreadable;
    zip_source* source = nullptr; // set only for Regular; owned by the caller until added
};

QMZipFileSourceResult QMZipRegularFileSource(zip* archive, const QString& path);

#pragma once
// What a person is told when the shared store cannot be opened: whether the
// file is there but cannot be read (empty, damaged, not a store — it is
// left exactly as it is, never replaced), cannot be written (a read-only
// folder), was made by a newer version, or is only in use by another
// program, and the words for a window and for one line of the command line.

#include "qmxkitbase_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

#include <optional>

struct QMXStoreOpenFailure {
    // The title of the window's alert.
    QString title;
    // What happened and what to do, for the alert's text.
    QString explanation;
    // Both in one line (the command line, the log).
    QString line;
};

// The store file an open failure names when that file exists but cannot be
// read as a store; none for other failures (locked, full disk, a newer
// version, no store yet).
QMXKITBASE_EXPORT std::optional<QString> QMXUnreadableStorePath(const QMError& error);

// Whether the failure is a store another program kept locked: it is in
// use, not damaged, and opens once that program lets it go.
QMXKITBASE_EXPORT bool QMXStoreWasBusy(const QMError& error);

// Whether the store was made by a newer version of the system: no model
// this version knows matches it.
QMXKITBASE_EXPORT bool QMXStoreIsOfNewerVersion(const QMError& error);

// The folder of a store that is there but cannot be written (a read-only
// folder, file or disk), when that is why it did not open.
QMXKITBASE_EXPORT std::optional<QString> QMXUnwritableStoreFolder(const QMError& error, const QString& storePath);

// The words for any failure to open the store at `storePath` (the error's
// own file when it names one).
QMXKITBASE_EXPORT QMXStoreOpenFailure QMXDescribeStoreOpenFailure(const QMError& error, const QString& storePath);

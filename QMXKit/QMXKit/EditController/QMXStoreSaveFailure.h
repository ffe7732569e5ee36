#pragma once
// What a person is told when what they wrote cannot be saved: the store's
// file left its place while the program ran (it is saved once the file is
// back), or the store refuses writes (a full disk, a folder made
// read-only; it is tried again). Either way the words say that the text is
// kept and what to do.

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

struct QMXStoreSaveFailure {
    // The title of the alert.
    QString title;
    // What happened and what to do, for the alert's text.
    QString explanation;
};

// Whether the save was refused because the store's file was moved,
// removed or replaced since it was opened.
QMXKIT_TESTING_EXPORT bool QMXStoreFileVanished(const QMError& error);

// The words for a save that failed with `error`; `retrySeconds` is how
// often the save is tried again.
QMXKIT_TESTING_EXPORT QMXStoreSaveFailure QMXDescribeStoreSaveFailure(const QMError& error, int retrySeconds);

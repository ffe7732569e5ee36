#pragma once
// The removal of the folder an audio recorder made for its recording, once
// the recording has been imported and transcribed.

#include "qmxkit_export.h"

#include <QString>
#include <QUrl>

// Removes `folder` with what it holds only when `file` is a local file
// directly inside it: a URL that is not a local file, an empty one, a file
// elsewhere or an empty folder name remove nothing. True when it was removed.
QMXKIT_EXPORT bool QMXRemoveRecordingFolder(const QUrl& file, const QString& folder);

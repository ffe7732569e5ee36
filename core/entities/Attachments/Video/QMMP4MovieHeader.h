#pragma once
// The duration of an MPEG-4 / QuickTime file, read from the movie header
// box ("mvhd", versions 0 and 1) inside the top-level "moov" box.
//
// Only box headers and the one header are read, every size checked against
// the file's end, so a truncated or hostile file fails with an error rather
// than reading out of bounds or looping.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include <QIODevice>
#include <QString>

enum QMMP4MovieHeaderError : int;
inline const QMErrorDomainOf<QMMP4MovieHeaderError> QMMP4MovieHeaderErrorDomain
    = QStringLiteral("QMMP4MovieHeaderErrorDomain");

enum QMMP4MovieHeaderError : int {
    QMMP4MovieHeaderErrorUnreadable = 1, // the file cannot be opened or read
    QMMP4MovieHeaderErrorMalformed = 2, // a box size is impossible or runs past the end
    QMMP4MovieHeaderErrorNoHeader = 3, // no moov/mvhd box
    QMMP4MovieHeaderErrorNoDuration = 4, // zero time scale or the "unknown" duration
};

// Seconds (duration ÷ time scale) of the file at `path`.
QMCOREENTITIES_TESTING_EXPORT QMResult<double> QMMP4MovieDurationAtPath(const QString& path);
// The same for an open, seekable device.
QMCOREENTITIES_TESTING_EXPORT QMResult<double> QMMP4MovieDuration(QIODevice& device);

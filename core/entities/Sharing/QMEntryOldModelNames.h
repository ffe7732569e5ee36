#pragma once
// The names an entry answered to in the older model, read off its current
// values. Call on the queue of the entry's context. QMEntry's members of the
// same names forward here.

#include "qmcoreentities_export.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QMEntry;

class QMCOREENTITIES_EXPORT QMEntryOldModelNames {
public:
    QMEntryOldModelNames() = delete;

    // hasPhotos().
    static bool hasPhoto(QMEntry& entry);

    // Now when the entry has a photo, else invalid.
    static QDateTime photoModified(QMEntry& entry);

    // markdownText.
    static QString entryText(QMEntry& entry);

    // The step count, activity name and hide-step-count flag of the entry's
    // user activity; none (the null text) without one. The Value forms read
    // a missing one as 0 and false.
    static std::optional<qint64> stepCount(QMEntry& entry);
    static QString activity(QMEntry& entry);
    static qint32 stepCountValue(QMEntry& entry);
    static std::optional<bool> ignoreStepCount(QMEntry& entry);
    static bool ignoreStepCountValue(QMEntry& entry);
};

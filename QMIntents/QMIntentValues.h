#pragma once
// The value kinds of the shortcut intents: response codes, enumerations,
// files, places and date components. They carry data only; a host reads
// them from a request and hands them to a handler.

#include "qmintents_export.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The codes every intent response answers with (each intent's own code
// enumeration has these seven values).
enum class QMIntentResponseCode {
    unspecified = 0,
    ready = 1,
    continueInApp = 2,
    inProgress = 3,
    success = 4,
    failure = 5,
    failureRequiringAppLaunch = 6,
};
// None outside 0 to 6.
QMINTENTS_EXPORT std::optional<QMIntentResponseCode> QMIntentResponseCodeFromRawValue(qint64 rawValue);

enum class FindEntriesEntryLimitUnsupportedReason {
    negativeNumbersNotSupported = 1,
    greaterThanMaximumValue = 2,
    lessThanMinimumValue = 3,
};
QMINTENTS_EXPORT std::optional<FindEntriesEntryLimitUnsupportedReason>
FindEntriesEntryLimitUnsupportedReasonFromRawValue(qint64 rawValue);

// Passed through unread by the handlers that take them.
enum class EntryInitialContent { unknown = 0, blank = 1, dailyPrompt = 2, fromTemplate = 3, fromClipboard = 4 };
QMINTENTS_EXPORT std::optional<EntryInitialContent> EntryInitialContentFromRawValue(qint64 rawValue);
enum class MediaType { unknown = 0, audio = 1, photo = 2, video = 3, document = 4 };
QMINTENTS_EXPORT std::optional<MediaType> MediaTypeFromRawValue(qint64 rawValue);

// A file a shortcut hands over: its bytes, or the address of a file the
// caller may read, or both.
struct QMIntentFile {
    QString fileName;
    std::optional<QString> typeIdentifier;
    QByteArray data;
    std::optional<QUrl> fileURL;
};

// A place a shortcut names: a position with the placemark's names.
struct QMIntentPlacemark {
    QMLocationFix location;
    QMPlacemark placemark;
};

// Calendar date components; a missing field is absent.
struct QMDateComponents {
    std::optional<int> year, month, day, hour, minute, second;
    bool operator==(const QMDateComponents&) const = default;
};

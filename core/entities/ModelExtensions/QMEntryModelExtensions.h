#pragma once
// The weather request the entry entity makes when its all-day flag changes.
// By default it is QMEntry::fetchWeatherIfPossible with the weather manager's
// client; a replacement requester lets callers observe or redirect the
// requests (tests, tools).

#include "qmcoreentities_export.h"
#include <functional>

class QMEntry;

class QMCOREENTITIES_EXPORT QMEntryModelExtensions {
public:
    QMEntryModelExtensions() = delete;

    // Hands the entry to the requester; returns at once.
    static void fetchWeatherIfPossible(QMEntry& entry);
    using WeatherRequester = std::function<void(QMEntry&)>;
    // Replaces the requester (an empty function restores the default). Call
    // on the thread that uses the entries (start-up or test set-up).
    static void setWeatherRequester(WeatherRequester requester);
};

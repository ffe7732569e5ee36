#pragma once
// A weather service: looks up the weather at a coordinate for a date.

#include "qmcoreentities_export.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>

#include <functional>

class QMCOREENTITIES_TESTING_EXPORT QMWeatherServiceClient {
public:
    virtual ~QMWeatherServiceClient() = default;

    // The weather record is a detached "Weather" object (null when the
    // service knows no weather there).
    using Success = std::function<void(const QMDetachedObject& weather)>;
    using Failure = std::function<void(const QMError& error)>;

    // Calls exactly one of the callbacks once, on any thread.
    virtual void weather(double latitude, double longitude, const QDateTime& date, Success success, Failure failure)
        = 0;
};

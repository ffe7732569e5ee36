#pragma once
// A weather client for tests: answers every lookup at once with a fixed
// outcome (a weather of `description`, or `failure`) and records the request.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <utility>

class QMFakeWeatherClient : public QMWeatherServiceClient {
public:
    std::optional<QMError> failure;
    QString description = QStringLiteral("Sunny");
    QList<QDateTime> requestedDates;
    QList<std::pair<double, double>> requestedCoordinates;

    void weather(double latitude, double longitude, const QDateTime& date, Success success, Failure fail) override
    {
        requestedDates.append(date);
        requestedCoordinates.append({ latitude, longitude });
        if (failure) {
            fail(*failure);
            return;
        }
        QMDetachedObject weather(
            platform::ManagedObject::makeForEntity(QMTestStore::model().entityNamed(QStringLiteral("Weather"))));
        if (auto* typed = dynamic_cast<QMWeather*>(weather.get()))
            typed->setValueViaOriginalCoreDataMethod(description, QMWeatherAttributes::conditionsDescription());
        success(weather);
    }
};

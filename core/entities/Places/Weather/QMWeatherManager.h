#pragma once
// Chooses the weather service for a date. This system has no platform
// weather framework, so every date goes to the REST client
// (QMWeatherKitAPIClient) unless another choice is installed.

#include "qmcoreentities_export.h"
#include <QDateTime>

#include <functional>
#include <memory>

#include <QString>

#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "platform/foundation/QMError.h"

// The error of a weather lookup for which no service is installed.
enum QMWeatherManagerErrorCode : int;
inline const QMErrorDomainOf<QMWeatherManagerErrorCode> QMWeatherManagerErrorDomain
    = QStringLiteral("QMWeatherManager");
enum QMWeatherManagerErrorCode : int {
    QMWeatherManagerNoServiceError = 1,
};

class QMCOREENTITIES_TESTING_EXPORT QMWeatherManager {
public:
    QMWeatherManager() = delete;

    // The client to use for `date` (an invalid date: now): the installed
    // choice, else the shared REST client; a test host without an
    // installed choice reaches no service (null).
    static std::shared_ptr<QMWeatherServiceClient> weatherServiceClient(const QDateTime& date);

    // Installs the choice of client (an empty function removes it). Call at
    // start-up, before weather is fetched.
    using Chooser = std::function<std::shared_ptr<QMWeatherServiceClient>(const QDateTime& date)>;
    static void setServiceClientChooser(Chooser chooser);

    // Looks the weather up through the client for `date`; without one,
    // `failure` is called once with QMWeatherManagerNoServiceError.
    static void weather(double latitude, double longitude, const QDateTime& date,
        QMWeatherServiceClient::Success success, QMWeatherServiceClient::Failure failure);
};

#pragma once
// Chooses the weather service for a date.

#include <QDateTime>

#include <functional>
#include <memory>

#include <QString>

class QMWeatherServiceClient;

// The error of a weather lookup for which no service is installed.
inline const QString QMWeatherManagerErrorDomain = QStringLiteral("QMWeatherManager");
inline constexpr int QMWeatherManagerNoServiceError = 1;

class QMWeatherManager {
public:
    QMWeatherManager() = delete;

    // The client to use for `date`; null while no weather service is
    // installed.
    static std::shared_ptr<QMWeatherServiceClient> weatherServiceClient(const QDateTime& date);

    // Installs the choice of client (an empty function removes it). Call at
    // start-up, before weather is fetched.
    using Chooser = std::function<std::shared_ptr<QMWeatherServiceClient>(const QDateTime& date)>;
    static void setServiceClientChooser(Chooser chooser);
};

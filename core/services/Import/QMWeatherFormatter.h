#pragma once
// An entry's weather as one line of text: the temperature in the user's
// scale and the conditions ("22°C Partly Cloudy").
//
// A formatter made with the plain constructor follows the
// shouldShowFahrenheit preference: changes reach it on the main operation
// queue until its scale is set by hand or it is destroyed. One made with a
// fixed scale never follows. Call from the queue that owns the weather.

#include "qmcoreservices_export.h"
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QMWeather;
class QM_PFBlockObserver;

namespace platform {
class ManagedObject;
}

class QMCORESERVICES_EXPORT QMWeatherFormatter {
public:
    // 0: degrees Celsius; 1: degrees Fahrenheit; any other value: the bare
    // number.
    enum Scale : qint64 { celsius = 0, fahrenheit = 1 };

    // Follows the preference (the scale read from it at once).
    QMWeatherFormatter();
    explicit QMWeatherFormatter(qint64 scale);
    ~QMWeatherFormatter();
    QMWeatherFormatter(const QMWeatherFormatter&) = delete;
    QMWeatherFormatter& operator=(const QMWeatherFormatter&) = delete;

    qint64 scale() const { return m_state->scale.load(); }
    // Ends the following of the preference, then stores the scale.
    void setScale(qint64 scale);
    // Whether the formatter still follows the preference.
    bool followsPreference() const;
    // While following: the scale from shouldShowFahrenheit.
    void updateScaleFromPrefs();

    // A weather: the temperature text and the conditions description, the
    // non-empty ones joined by one space; anything else: null.
    QString stringForObjectValue(platform::ManagedObject* object) const;
    QString stringFromWeather(QMWeather* weather) const;
    // "" without a temperature; else the value in the scale, rounded half
    // away from zero, in "%d°C", "%d°F" or "%d" (localised formats and
    // locale-aware digits).
    QString temperatureStringFromWeather(QMWeather* weather) const;
    QString temperatureStringFromCelsius(std::optional<float> degreesCelsius) const;

private:
    struct State {
        std::atomic<qint64> scale { celsius };
        std::atomic<bool> following { false };
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::shared_ptr<QM_PFBlockObserver> m_fahrenheitObserver;
};

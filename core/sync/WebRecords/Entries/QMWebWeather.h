#pragma once
// The weather of an entry as entry sync carries it: fourteen lenient values
// in one flat object, each left out when absent. The keys are the local
// attribute names except "description", "pressureMb", "windSpeedKph" and
// "visibilityKm". Values travel unconverted.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QDateTime>

#include <optional>

class QMWeather;

class QMCORESYNC_EXPORT QMWebWeather {
public:
    static constexpr const char* jsonTypeName = "QMWebWeather";

    struct BackingData {
        Lenient<QString> weatherDescription;
        Lenient<QString> code;
        Lenient<double> tempCelsius;
        Lenient<QString> service;
        Lenient<double> relativeHumidity;
        Lenient<double> pressureMB;
        Lenient<double> windSpeedKPH;
        Lenient<double> windBearing;
        Lenient<double> windChillCelsius;
        Lenient<double> visibilityKM;
        Lenient<QDateTime> sunriseDate;
        Lenient<QDateTime> sunsetDate;
        Lenient<double> moonPhase;
        Lenient<QString> moonPhaseCode;

        static constexpr auto jsonFields()
        {
            return std::make_tuple(QMJSONField { "description", &BackingData::weatherDescription },
                QMJSONField { "code", &BackingData::code }, QMJSONField { "tempCelsius", &BackingData::tempCelsius },
                QMJSONField { "service", &BackingData::service },
                QMJSONField { "relativeHumidity", &BackingData::relativeHumidity },
                QMJSONField { "pressureMb", &BackingData::pressureMB },
                QMJSONField { "windSpeedKph", &BackingData::windSpeedKPH },
                QMJSONField { "windBearing", &BackingData::windBearing },
                QMJSONField { "windChillCelsius", &BackingData::windChillCelsius },
                QMJSONField { "visibilityKm", &BackingData::visibilityKM },
                QMJSONField { "sunriseDate", &BackingData::sunriseDate },
                QMJSONField { "sunsetDate", &BackingData::sunsetDate },
                QMJSONField { "moonPhase", &BackingData::moonPhase },
                QMJSONField { "moonPhaseCode", &BackingData::moonPhaseCode });
        }
        // Doubles numerically (NaN equals nothing), dates by instant.
        bool operator==(const BackingData& other) const = default;
    };

    // Every value absent.
    QMWebWeather() = default;
    explicit QMWebWeather(BackingData data)
        : m_data(std::move(data))
    {
    }

    // None without weather or without a finite temperature (JSON has no
    // form for NaN or infinities, and an entry carrying one could never be
    // sent); else the temperature and the other thirteen values, absent
    // where the weather has none (non-finite numbers count as none).
    static std::optional<QMWebWeather> fromWeather(QMWeather* weather);

    // A new detached weather object (in no context) with all fourteen
    // attributes from the record; absent values leave them unset.
    QMDetachedObject entryWeather() const;

    const BackingData& backingData() const { return m_data; }
    BackingData& backingData() { return m_data; }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebWeather& other) const = default;

private:
    BackingData m_data;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebWeather& weather, size_t seed = 0);

#pragma once
// A stored "Weather" record.

#include "_QMWeather.h"

#include <QVariantMap>

#include <optional>

class QMWeather : public _QMWeather {
public:
    // A new weather from a legacy file's weather values ("Weather Code",
    // "Description", "Celsius", "Weather Service Name"); null without values.
    static QMWeather* weatherForEntryFileWeather(const std::optional<QVariantMap>& values,
                                                 platform::ManagedObjectContext& context);
};

#pragma once
// A stored "Weather" record.

#include "_QMWeather.h"

class QMWeather : public _QMWeather {
};

#pragma once
// A stored "BookSeries" record.

#include "_QMBookSeries.h"

class QMBookSeries : public _QMBookSeries {
};

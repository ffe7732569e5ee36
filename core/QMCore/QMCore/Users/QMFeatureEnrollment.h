#pragma once
// A stored "FeatureEnrollment" record.

#include "_QMFeatureEnrollment.h"

class QMFeatureEnrollment : public _QMFeatureEnrollment {
};

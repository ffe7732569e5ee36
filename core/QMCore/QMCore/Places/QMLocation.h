#pragma once
// A stored "Location" record.

#include "_QMLocation.h"

class QMLocation : public _QMLocation {
};

#pragma once
// A stored "NamedRegion" record.

#include "_QMNamedRegion.h"

class QMNamedRegion : public _QMNamedRegion {
};

#pragma once
// A stored "Visit" record.

#include "_QMVisit.h"

class QMVisit : public _QMVisit {
};

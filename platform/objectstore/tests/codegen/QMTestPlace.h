#pragma once
// The hand-written class of the test model's "Place" entity: no behaviour of its own.

#include "_QMTestPlace.h"

class QMTestPlace : public _QMTestPlace { };

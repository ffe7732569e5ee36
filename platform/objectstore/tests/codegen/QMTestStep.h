#pragma once
// The hand-written class of the test model's "Step" entity: no behaviour of its own.

#include "_QMTestStep.h"

class QMTestStep : public _QMTestStep { };

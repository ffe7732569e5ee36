#pragma once
// The hand-written class of the test model's "Label" entity: no behaviour of its own.

#include "_QMTestLabel.h"

class QMTestLabel : public _QMTestLabel { };

#pragma once
// The hand-written class of the test model's "Notebook" entity: no behaviour of its own.

#include "_QMTestNotebook.h"

class QMTestNotebook : public _QMTestNotebook { };

#pragma once
// A stored "BookOrder" record.

#include "_QMBookOrder.h"

class QMBookOrder : public _QMBookOrder {
};

#pragma once
// A stored "BookCart" record.

#include "_QMBookCart.h"

class QMBookCart : public _QMBookCart {
};

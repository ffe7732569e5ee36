#pragma once
// A stored "BookCart" record: the holder of the book order being put
// together. No part of the system makes or reads carts; the class exists
// because the model names it for the entity.

#include "_QMBookCart.h"

class QMBookCart : public _QMBookCart {
};

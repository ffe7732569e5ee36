#pragma once
// A stored "Book" record.

#include "_QMBook.h"

class QMBook : public _QMBook {
};

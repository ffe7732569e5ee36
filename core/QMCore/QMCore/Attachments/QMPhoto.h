#pragma once
// A stored "Photo" record.

#include "_QMPhoto.h"

class QMPhoto : public _QMPhoto {
};

#pragma once
// A stored "Tag" record.

#include "_QMTag.h"

class QMTag : public _QMTag {
};

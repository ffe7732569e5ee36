#pragma once
// A stored "Audio" record.

#include "_QMAudio.h"

class QMAudio : public _QMAudio {
};

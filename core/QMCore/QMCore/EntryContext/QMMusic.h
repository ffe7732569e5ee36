#pragma once
// A stored "Music" record.

#include "_QMMusic.h"

class QMMusic : public _QMMusic {
};

#pragma once
// A stored "Video" record.

#include "_QMVideo.h"

class QMVideo : public _QMVideo {
};

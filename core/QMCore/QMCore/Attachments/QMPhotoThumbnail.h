#pragma once
// A stored "PhotoThumbnail" record.

#include "_QMPhotoThumbnail.h"

class QMPhotoThumbnail : public _QMPhotoThumbnail {
};

#pragma once
// The card that stands for a photo whose picture is not here.

#include "qmxkitbase_export.h"
#include <QImage>
#include <QSize>

class QMPhoto;

// A card of `size` in 0xE1E1E1 (rounded by `cornerRadius`, transparent
// outside) with the picture glyph as a square of `iconMagnitude` whose left
// and top edges lie `inset` from the card's (clamped at 0).
QMXKITBASE_EXPORT QImage QMXPhotoPlaceholderImage(QSize size, int iconMagnitude, int inset, qreal cornerRadius = 0);
// The card of a photo that has neither its file nor a thumbnail: the
// photo's pixel size, icon 75 at inset 45.
QMXKITBASE_EXPORT QImage QMXPhotoPlaceholderImageForPhoto(QMPhoto* photo);

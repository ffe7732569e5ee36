#pragma once
// Image operations kept beside the preview formatting.

#include <QImage>

// A new image of the same size holding `image` drawn upside down (the first
// row becomes the last), composed source-over at full opacity onto a
// transparent image, in premultiplied ARGB. A null image gives a null image.
QImage flipVertically(const QImage& image);

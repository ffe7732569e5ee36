#pragma once
// Small encoded images for attachment and thumbnail tests.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace attachmenttest {

// A flat-coloured JPEG of the given size.
inline QByteArray jpegOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace attachmenttest

// The master key's link as a QR code for another device to scan.

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"

#include <qrencode.h>

#include <memory>

namespace {

// Light margin in modules, left on all four sides because QR readers need it to find the symbol. A
// 25-module code gives an image 25 + 2 * 4 = 33 modules wide.
constexpr int kQuietZoneModules = 4;
constexpr int kMinimumWidth = 200;

} // namespace

QImage UserMasterKey::urlQRCodeModules() const
{
    const QByteArray message = url().toString(QUrl::FullyEncoded).toLatin1();
    // Version 0 lets the library pick the smallest symbol that fits. The deleter frees the result
    // on the early returns as well.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(message.size()), reinterpret_cast<const unsigned char*>(message.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return {};
    const int side = code->width + 2 * kQuietZoneModules;
    QImage image(side, side, QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        // The row pointer is fetched anew for each line because QImage pads rows to a multiple of
        // four bytes.
        uchar* line = image.scanLine(y + kQuietZoneModules);
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module byte is "dark"; the others describe it.
            if (code->data[y * code->width + x] & 1)
                line[x + kQuietZoneModules] = 0;
        }
    }
    return image;
}

QImage UserMasterKey::urlQRCode() const
{
    const QImage modules = urlQRCodeModules();
    if (modules.isNull())
        return {};
    // Rounding up makes the result at least kMinimumWidth wide: 33 modules give (200 + 32) / 33 =
    // 7, so 231 pixels. A whole factor with the fast transformation keeps module edges sharp,
    // without grey pixels.
    const int scale = (kMinimumWidth + modules.width() - 1) / modules.width();
    return modules.scaled(
        modules.width() * scale, modules.height() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

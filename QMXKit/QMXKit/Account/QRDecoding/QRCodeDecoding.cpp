// Decoding QR codes with ZBar; in its own library, loaded on first use.
#include "QMXKit/Account/QRDecoding/QRCodeDecoding.h"

#include <zbar.h>

#include <cstring>
#include <memory>

namespace {

// Copies a picture into tightly packed grey bytes, lets a ZBar scanner limited to QR symbols
// search them and collects the decoded texts in ZBar's order. The exported entry point at the end
// hands out a pointer to this function, so a loader has to look up just one symbol. Scanner, image
// and pixel buffer are made anew on each call, so calls on different threads share no state here.
QStringList decodedMessages(const QImage& image)
{
    if (image.isNull())
        return {};
    // ZBar reads 8-bit grey ("Y800") rows without padding.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    // QImage pads rows to a multiple of four bytes: 301 grey pixels take 304 bytes. Copying row by
    // row drops the padding, so row y starts at y * 301. The buffer is declared before the ZBar
    // image that points into it and so outlives it.
    QByteArray pixels(qsizetype(width) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + qsizetype(y) * width, grey.constScanLine(y), size_t(width));

    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    if (!scanner)
        return {};
    // The order matters: ZBAR_NONE addresses all symbologies, so this call made second would
    // switch QR off again.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> zimage(
        zbar::zbar_image_create(), &zbar::zbar_image_destroy);
    if (!zimage)
        return {};
    zbar::zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage.get(), unsigned(width), unsigned(height));
    // The bytes stay ours: no cleanup handler.
    zbar::zbar_image_set_data(zimage.get(), pixels.constData(), size_t(pixels.size()), nullptr);
    if (zbar::zbar_scan_image(scanner.get(), zimage.get()) <= 0)
        return {};
    QStringList found;
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(zimage.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE)
            continue;
        const char* data = zbar::zbar_symbol_get_data(symbol);
        const unsigned length = zbar::zbar_symbol_get_data_length(symbol);
        // A key link is Latin-1 text; ZBar hands over the bytes it decoded.
        found.append(QString::fromUtf8(data, qsizetype(length)));
    }
    return found;
}

} // namespace

extern "C" __attribute__((visibility("default"))) qrdecoding::Decoder qmx_qr_code_decoder()
{
    return &decodedMessages;
}

#pragma once
// The QR decoder over ZBar, in a library of its own (QMXKitQRDecoding) that
// QRCodeReader loads the first time a picture is searched, so a process
// that never reads a code never maps ZBar and the video libraries under it.

#include <QImage>
#include <QStringList>

namespace qrdecoding {

// Every QR text of `image` in the order ZBar reports them; other barcodes
// are ignored. Any thread.
using Decoder = QStringList (*)(const QImage& image);

} // namespace qrdecoding

// The library's one entry point, looked up by name.
extern "C" qrdecoding::Decoder qmx_qr_code_decoder();

#pragma once
// Finds QR codes in a picture with ZBar and gives their decoded texts in the
// order ZBar reports them. Only QR symbols are looked for; other barcodes
// in the picture are ignored. Any thread.

#include "qmxkit_export.h"
#include <QImage>
#include <QStringList>

#include <functional>
#include <optional>

class QMXKIT_TESTING_EXPORT QRCodeReader {
public:
    QRCodeReader() = delete;

    // Every QR text found; empty for a null picture or one without codes.
    static QStringList messages(const QImage& image);
    // The first QR text found, or none.
    static std::optional<QString> firstMessage(const QImage& image);
    // `firstMessage` searched off the main thread, its answer given on the
    // main queue: the scanners' road, which keeps their windows responsive.
    static void findFirstMessage(const QImage& image, std::function<void(std::optional<QString>)> onMainQueue);
};

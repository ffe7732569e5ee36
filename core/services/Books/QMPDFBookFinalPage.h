#pragma once
// The closing page of a PDF book: only the one-colour logo, unscaled, at
// (84, 240) measured from the top-left corner. It draws with any QPainter
// (a PDF page, an image), so it needs no widget.

#include "qmcoreservices_export.h"
#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

class QMCORESERVICES_TESTING_EXPORT QMPDFBookFinalPage {
public:
    // Loads the logo: the core bundle's image resource "one-color-logo".
    explicit QMPDFBookFinalPage(const QRectF& frame);
    // With a given logo (none: the page stays blank).
    QMPDFBookFinalPage(const QRectF& frame, std::optional<QImage> logoImage);

    // The logo from the core bundle; none when the resource is missing or
    // unreadable.
    static std::optional<QImage> loadLogoImage();

    const std::optional<QImage>& logoImage() const { return m_logoImage; }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    // Positions grow downward from the top edge.
    bool isFlipped() const { return true; }

    // Draws the logo, if any, at (84, 240) in its own size; nothing else (no
    // background). `dirtyRect` is ignored. The painter's origin is the
    // page's top-left corner.
    void draw(QPainter& painter, const QRectF& dirtyRect = {}) const;

    static constexpr double logoX = 84;
    static constexpr double logoY = 240;

private:
    QRectF m_frame;
    std::optional<QImage> m_logoImage;
};

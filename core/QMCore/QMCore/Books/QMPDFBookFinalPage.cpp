/*
 * Draws the closing page of a book: the logo from the core bundle at a fixed position, or nothing
 * when there is no logo.
 */
#include "QMCore/Books/QMPDFBookFinalPage.h"

#include "QMCore/Localization/QMLocalizedString.h"

#include <QPainter>

QMPDFBookFinalPage::QMPDFBookFinalPage(const QRectF& frame)
    : QMPDFBookFinalPage(frame, loadLogoImage())
{
}

QMPDFBookFinalPage::QMPDFBookFinalPage(const QRectF& frame, std::optional<QImage> logoImage)
    : m_frame(frame), m_logoImage(std::move(logoImage))
{
}

std::optional<QImage> QMPDFBookFinalPage::loadLogoImage()
{
    const QString path = coreBundle().pathForResource(QStringLiteral("one-color-logo"), QStringLiteral("png"));
    if (path.isEmpty())
        return std::nullopt;
    // QImage reports a file it cannot read as a null image.
    QImage image(path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

void QMPDFBookFinalPage::draw(QPainter& painter, const QRectF& /*dirtyRect*/) const
{
    if (!m_logoImage)
        return;
    // The image's own size in points, whatever its pixel density.
    const QSizeF size = m_logoImage->deviceIndependentSize();
    // The target size does the scaling: 200 pixels at a ratio of 2 cover 100 points.
    painter.drawImage(QRectF(QPointF(logoX, logoY), size), *m_logoImage);
}

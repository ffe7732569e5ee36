// The final book page: loading the one-colour logo and drawing it unscaled at (84, 240) with any
// painter.
#include "core/services/Books/QMPDFBookFinalPage.h"

#include "core/foundation/Support/QMCoreBundle.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QPainter>

QMPDFBookFinalPage::QMPDFBookFinalPage(const QRectF& frame)
    : QMPDFBookFinalPage(frame, loadLogoImage())
{
}

QMPDFBookFinalPage::QMPDFBookFinalPage(const QRectF& frame, std::optional<QImage> logoImage)
    : m_frame(frame)
    , m_logoImage(std::move(logoImage))
{
}

std::optional<QImage> QMPDFBookFinalPage::loadLogoImage()
{
    const std::shared_ptr<const QImage> image = QMCoreBundle::imageNamed(QStringLiteral("one-color-logo"));
    if (!image || image->isNull())
        return std::nullopt;
    return *image;
}

void QMPDFBookFinalPage::draw(QPainter& painter, const QRectF& /*dirtyRect*/) const
{
    if (!m_logoImage)
        return;
    // The image's own size in points, whatever its pixel density.
    const QSizeF size = m_logoImage->deviceIndependentSize();
    painter.drawImage(QRectF(QPointF(logoX, logoY), size), *m_logoImage);
}

// Where the rich layout manager puts its control views.

#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "platform/text/TextContainer.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// Smallest size of a code-block button.
constexpr double codeBlockButtonMinimumWidth = 40;
constexpr double codeBlockButtonMinimumHeight = 36;

// Whole points, halves away from zero.
QRectF controlFrameRounded(const QRectF& rect)
{
    return QRectF(std::round(rect.x()), std::round(rect.y()), std::round(rect.width()), std::round(rect.height()));
}

} // namespace

double QMRichLayoutManager::markerOriginX(const QMTextLineStyle& lineStyle, int writingDirection,
    const platform::TextContainer& container, double baseX, double markerWidth) const
{
    const QMTextStylistMetrics m = metrics();
    const bool checkbox = lineStyle.listStyle() == QMTextLineListStyleChecked;
    const double level = double(lineStyle.indentLevel() - (checkbox ? 1 : 0));
    double offset = 0;
    if (lineStyle.listStyle() == QMTextLineListStyleBullet)
        offset = m.bulletOffsetFromText;
    else if (lineStyle.listStyle() == QMTextLineListStyleNumbered)
        offset = m.numberListOffsetFromText;
    const QMTextStylist* textStylist = stylist();
    const double indent = textStylist ? textStylist->defaultIndentForBaseParagraphStyle() : 0;
    const double leading = indent + level * m.indentPointsPerLevel + offset;
    if (writingDirection == 1)
        return container.size().width() + baseX - markerWidth - leading;
    return leading + baseX;
}

void QMRichLayoutManager::positionTextControl(
    QMRichTextControl& control, const platform::TextContainer& container, int writingDirection, QRectF characterRect)
{
    const QMTextStylist* textStylist = stylist();
    if (!textStylist)
        return;
    const QMTextStylistMetrics m = metrics();
    const QMEdgeInsets margins = contentMargins();
    const double indent = textStylist->defaultIndentForBaseParagraphStyle();
    const std::shared_ptr<const QMTextLineStyle> lineStyle = control.lineStyle();
    QRectF target = characterRect;

    if (lineStyle && lineStyle->buttonStyle()) {
        QRectF frame = control.frame();
        if (frame.width() < codeBlockButtonMinimumWidth) {
            frame.setWidth(codeBlockButtonMinimumWidth);
            control.setFrame(frame);
        }
        if (frame.height() < codeBlockButtonMinimumHeight) {
            frame.setHeight(codeBlockButtonMinimumHeight);
            control.setFrame(frame);
        }
        const double trailingX = margins.left + container.size().width() - frame.width() - m.codeBlockPadding.width();
        double x = 0;
        double y = 0;
        if (lineStyle->isCodeBlock()) {
            y = characterRect.bottom() + m.codeBlockButtonVerticalPadding;
            x = writingDirection == 1 ? margins.left + indent : trailingX;
        } else if (characterRect.height() > 4) {
            y = characterRect.bottom() - 2 - 4;
            x = trailingX;
        } else {
            // Too little of a line to sit on: hidden.
            if (control.frame() != QRectF(0, 0, 0, 0))
                control.setFrame(QRectF(0, 0, 0, 0));
            return;
        }
        target = QRectF(x, y, frame.width(), frame.height());
    } else if (lineStyle && lineStyle->listStyle() == QMTextLineListStyleChecked) {
        const double x = markerOriginX(*lineStyle, writingDirection, container, margins.left, m.checkboxWidth);
        const QMRichTextStorage* storage = richStorage();
        const QFont font = storage && storage->defaultFont() ? *storage->defaultFont() : systemFontOfSize(15);
        const double ascender = QFontMetricsF(platform::LayoutManager::layoutFont(font)).ascent();
        const double y = margins.top + characterRect.y() + ascender - 0.78 * m.checkboxHeight;
        const QSizeF padding = control.requestedPadding();
        target = QRectF(x - padding.width(), y - padding.height(), m.checkboxWidth + 2 * padding.width(),
            m.checkboxHeight + 2 * padding.height());
    }

    const QRectF rounded = controlFrameRounded(target);
    if (control.frame() != rounded)
        control.setFrame(rounded);
}

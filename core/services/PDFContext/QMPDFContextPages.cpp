// Page geometry, the page lifecycle, footers and strings of a PDF context.

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFDebugText.h"

#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <QPainter>

namespace {

// By value: the optional is mostly a temporary, which a reference would
// outlive.
QMEdgeInsets orZero(const std::optional<QMEdgeInsets>& insets)
{
    return insets ? *insets : QMEdgeInsets::zero();
}

// The string laid out once in a column of `width`, for measuring and drawing.
struct StringLayout {
    // The order of these members matters: the storage is built first and destroyed last, with the
    // layout manager attached to it in between.
    platform::TextStorage storage;
    platform::LayoutManager layoutManager;
    std::shared_ptr<platform::TextContainer> container;
    QRectF usedRect;

    // The container is 1000 high, which bounds how much text one string can lay out.
    StringLayout(const platform::AttributedString& string, double width)
        : storage(string)
        , container(std::make_shared<platform::TextContainer>(QSizeF(width, 1000)))
    {
        // Without this the text would be inset from x and wrap earlier than the given width.
        container->setLineFragmentPadding(0);
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
        // The used rectangle is read straight after, so the layout has to be complete by then.
        layoutManager.ensureLayoutForTextContainer(*container);
        usedRect = layoutManager.usedRectForTextContainer(*container);
    }
    // The layout manager is destroyed before the storage, which must not keep a pointer to it.
    ~StringLayout() { storage.removeLayoutManager(&layoutManager); }
};

} // namespace

std::optional<QMEdgeInsets> QMPDFContext::oddPageMargins() const
{
    if (!m_style.useInnerMargin)
        return std::nullopt;
    // Left and right change by opposite amounts, so the column moves sideways but keeps its width.
    // A string measured on an odd page therefore has the same height on an even one.
    const double s = m_style.paper.innerMarginShift;
    return QMEdgeInsets { 0, s, 0, -s };
}

std::optional<QMEdgeInsets> QMPDFContext::evenPageMargins() const
{
    if (!m_style.useInnerMargin)
        return std::nullopt;
    const double s = m_style.paper.innerMarginShift;
    return QMEdgeInsets { 0, -s, 0, s };
}

std::optional<QMEdgeInsets> QMPDFContext::innerMarginInsets() const
{
    // pageNum rises when a page starts, not when it ends; between two pages the insets are still
    // those of the page just closed.
    return m_state.pageNum % 2 != 0 ? oddPageMargins() : evenPageMargins();
}

double QMPDFContext::textAreaTop() const
{
    // Page coordinates run upwards from the paper's bottom edge: paper 800 high with a top margin
    // of 50 gives 750. The painter's run downwards, hence the conversions in drawString().
    return m_style.paper.size.height() - (baseMargins().top + orZero(innerMarginInsets()).top);
}

double QMPDFContext::textAreaBottom() const
{
    return baseMargins().bottom + orZero(innerMarginInsets()).bottom;
}

double QMPDFContext::textColumnLeft() const
{
    return baseMargins().left + orZero(innerMarginInsets()).left + m_style.paper.textMargin;
}

double QMPDFContext::textColumnRight() const
{
    return m_style.paper.size.width()
        - (baseMargins().right + orZero(innerMarginInsets()).right + m_style.paper.textMargin);
}

double QMPDFContext::textColumnWidth() const
{
    return textColumnRight() - textColumnLeft();
}

double QMPDFContext::usablePageHeight() const
{
    return textAreaTop() - textAreaBottom();
}

QMPDFStatus QMPDFContext::beginPage()
{
    // graphicsContext() gets the first chance to set m_pdf; makePDFContext() follows if it is
    // still null.
    if (!m_pdf) {
        const QMPDFStatus made = graphicsContext(nullptr);
        if (!made.ok())
            return made;
        if (!m_pdf) {
            const QMPDFStatus remade = makePDFContext();
            if (!remade.ok())
                return remade;
        }
    }
    if (!m_pdf || !m_pdf->beginPage(m_style.paper.size))
        return Error::cgContext(
            QStringLiteral("After attempting to allocate pdf-style CGContext, we did not end up with one."));
    return {};
}

QMPDFStatus QMPDFContext::startNewPageIfNeeded()
{
    // A set realPageY is the mark of an open page, which makes repeated calls harmless.
    if (m_state.realPageY)
        return {};
    const std::optional<int>& hard = m_style.limits.hardMaxPage;
    // With a limit of 3 the third page still starts, as pageNum is 2 then; the attempt at a fourth
    // returns limitsBreached().
    if (hard && m_state.pageNum >= *hard) {
        // A pass that does not render returns the same error without logging it.
        if (m_state.renderIntoContext) {
            const QString line = QStringLiteral("We reached pageNum (%1) but have a hard limit (%2) and I attempted to "
                                                "make a new page in PDF.")
                                     .arg(m_state.pageNum)
                                     .arg(*hard);
            debugLog(line);
            QMLogError("%@", line);
        }
        return Error::limitsBreached();
    }
    const QMPDFStatus begun = beginPage();
    if (!begun.ok())
        return begun;
    // Counted after beginPage() succeeded, so a failure leaves the state as it was, and before
    // textAreaTop(), whose insets depend on whether the page is odd or even.
    m_state.pageNum += 1;
    m_state.realPageY = textAreaTop();
    return {};
}

QMPDFStatus QMPDFContext::endPage(bool drawPageNumber)
{
    if (!m_state.realPageY)
        return {};
    // The footer needs the page still open and pageNum still its own, so it comes before the page
    // is closed below.
    if (drawPageNumber)
        drawFooter();
    if (m_state.debug && m_state.renderIntoContext) {
        if (QPainter* painter = pagePainter()) {
            const QMEdgeInsets insets = orZero(innerMarginInsets());
            const QMEdgeInsets base = baseMargins();
            const double t = m_style.paper.textMargin;
            const QSizeF paper = m_style.paper.size;
            // The text area, in page coordinates turned to the painter's.
            const QRectF frame(base.left + insets.left + t, base.top + insets.top,
                paper.width() - (base.left + insets.left + t) - (base.right + insets.right + t),
                paper.height() - (base.bottom + insets.bottom) - (base.top + insets.top));
            painter->save();
            painter->setPen(QPen(Qt::gray, 0.5));
            painter->drawRect(
                QRectF(frame.x(), paper.height() - frame.y() - frame.height(), frame.width(), frame.height()));
            painter->restore();
        }
    }
    debugLog(QStringLiteral("Ending Page"));
    if (!m_pdf) {
        const QMPDFStatus made = makePDFContext();
        if (!made.ok())
            return made;
    }
    m_pdf->endPage();
    // Marks that no page is open; the next startNewPageIfNeeded() then begins one.
    m_state.realPageY.reset();
    return {};
}

void QMPDFContext::drawFooter()
{
    if (!m_style.usePageNumbers)
        return;
    QFont font = systemFontOfSize(7);
    font.setBold(true);
    platform::ParagraphStyle centred;
    centred.alignment = platform::TextAlignment::Center;
    const platform::AttributedString number(QString::number(m_state.pageNum),
        { { platform::AttributeName::font, QVariant::fromValue(font) },
            { platform::AttributeName::paragraphStyle, QVariant::fromValue(centred) } });
    // drawString() takes y as the top of the text, so the number hangs down from 23 above the
    // paper's bottom edge, whatever the bottom margin is.
    const QPointF point(textColumnLeft(), 23.0);
    debugLog(QStringLiteral("Draw Footer - Point (%1, %2) - Insets.Bottom %3")
                 .arg(point.x())
                 .arg(point.y())
                 .arg(baseMargins().bottom + orZero(innerMarginInsets()).bottom));
    // Both coordinates are given and advancing is off, so the footer leaves realPageY alone.
    drawString(number, point, false);
}

double QMPDFContext::measuredStringHeight(const platform::AttributedString& string, double x) const
{
    // The same width as in drawString(). If one changes without the other, the height measured for
    // a page break is not the height consumed.
    const double width = m_style.paper.size.width() - x
        - (baseMargins().right + orZero(innerMarginInsets()).right + m_style.paper.textMargin);
    return StringLayout(string, width).usedRect.height();
}

void QMPDFContext::drawString(const platform::AttributedString& string, const QPointF& point, bool advancing)
{
    double x = textColumnLeft();
    double y = m_state.realPageY.value_or(0);
    // The point counts only when advancing is off. A negative x then means the column's left edge;
    // a negative y means the current position and turns advancing on.
    if (!advancing) {
        if (point.x() >= 0)
            x = point.x();
        if (point.y() >= 0)
            y = point.y();
        else
            advancing = true;
    }
    const double width = m_style.paper.size.width() - x
        - (baseMargins().right + orZero(innerMarginInsets()).right + m_style.paper.textMargin);
    StringLayout layout(string, width);
    const QRectF r = layout.usedRect;
    // y is the top of the text and the rectangle's own y its lower edge. For y 700 and a height of
    // 20 it spans 680 to 700; on paper 800 high the painter's rectangle then starts at 100.
    const QRectF drawRect(x, y - r.height() + r.y(), width, r.height());
    const double paperHeight = m_style.paper.size.height();
    // The drawing rectangle in the painter's coordinates (origin top left).
    const QRectF painterRect(
        drawRect.x(), paperHeight - drawRect.y() - drawRect.height(), drawRect.width(), drawRect.height());

    QPainter* painter = m_state.renderIntoContext ? pagePainter() : nullptr;
    if (painter && m_state.debug) {
        painter->save();
        painter->setPen(QPen(Qt::red, 0.5));
        painter->drawRect(painterRect);
        painter->restore();
    }
    debugLog(QStringLiteral("Drawing String at rect %1 - %2").arg(QMPDFDebugText::rect(drawRect), string.string()));
    m_state.currentLogIndentLevel += 1;
    if (m_state.renderIntoContext) {
        // Only onto this context's own pages: a context closed while another
        // is current must not draw its footer there.
        QMPDFGraphicsContext* current = currentGraphicsContext();
        const bool own = current && &current->owner() == this;
        if (QPainter* surface = own ? current->painter() : nullptr) {
            surface->save();
            // The background goes first, or it would cover the glyphs.
            layout.layoutManager.drawBackgroundForGlyphRange(
                *surface, platform::TextRange(0, string.length()), painterRect.topLeft());
            layout.layoutManager.drawGlyphsForGlyphRange(
                *surface, platform::TextRange(0, string.length()), painterRect.topLeft());
            surface->restore();
        }
    }
    // Also done when nothing is rendered, so a pass without drawing moves down the page by the
    // same amounts.
    if (advancing)
        consumeHeight(r.height());
    m_state.currentLogIndentLevel -= 1;
}

void QMPDFContext::consumeHeight(double height)
{
    debugLog(QStringLiteral("pageDown by deltaY %1").arg(height));
    // No page is ended here, and realPageY may sink below the text area; callers compare it with
    // textAreaBottom() themselves. Between pages there is nothing to lower.
    if (m_state.realPageY)
        *m_state.realPageY -= height;
}

// The journal colour grid: swatch placement, highlighting under the pointer, and choosing on
// release.
#include "QMXKit/Pickers/QMXJournalColorOptionsView.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Journals/QMJournal.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// Draws the colours as a grid of swatches and turns mouse and keyboard input into one choice. Both
// kinds of input move a single highlighted index, which painting reads, and both end in choose(),
// which clears the highlight, stores the colour and then emits activated(). The same rectangle
// calculation serves drawing and hit testing, so a swatch reacts exactly where it is painted. An
// index of -1 stands for no swatch throughout.
QMXJournalColorOptionsView::QMXJournalColorOptionsView(QWidget* parent)
    : QWidget(parent)
    , m_colors(QMJournal::colorOptions())
{
    setObjectName(QStringLiteral("journalColorOptions"));
    setAccessibleName(QMXKitLocalizedString(
        QStringLiteral("Journal Colours"), QStringLiteral("Accessible name of the grid of journal colours")));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void QMXJournalColorOptionsView::setColors(const QList<QColor>& colors)
{
    m_colors = colors;
    // The size hint depends on the number of colours, so the layout has to be told as well as the
    // widget repainted.
    updateGeometry();
    update();
}

QRect QMXJournalColorOptionsView::frameForColorCellAtIndex(int index) const
{
    if (index < 0 || index >= m_colors.size())
        return {};
    // Index 4, for example, is column 1 of row 1, so its rectangle starts at 5 + 30 = 35 in both
    // directions and is 28 wide and high.
    return QRect(Margin + Pitch * (index % PerRow), Margin + Pitch * (index / PerRow), SwatchSide, SwatchSide);
}

int QMXJournalColorOptionsView::cellIndexForPoint(const QPoint& point) const
{
    // Truncated towards zero: the margin above the first row counts as row
    // 0 and misses its swatches' rectangles.
    const int row = (point.y() - Margin) / Pitch;
    // Rows above the grid or past the last colour end here, before any rectangle is tested.
    if (row < 0 || row * PerRow >= m_colors.size())
        return -1;
    // Only the swatches of that row are tested, and qMin stops at the last colour when the row is
    // not full. A point at y = 40 gives row 35 / 30 = 1, so indexes 3 to 5 are tried; a point in a
    // gap lies in none of them.
    for (int index = row * PerRow; index < qMin<int>(row * PerRow + PerRow, m_colors.size()); ++index) {
        if (frameForColorCellAtIndex(index).contains(point))
            return index;
    }
    return -1;
}

QColor QMXJournalColorOptionsView::borderColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Qt reports a hue of -1 for greys; 0 replaces it, which changes nothing to the eye because
    // their saturation is 0. A brightness of 0.8 becomes 0.68.
    return QColor::fromHsvF(rgb.hsvHueF() < 0 ? 0 : rgb.hsvHueF(), rgb.hsvSaturationF(), rgb.valueF() * 0.85, 1.0);
}

QSize QMXJournalColorOptionsView::sizeHint() const
{
    return QSize(98, Pitch * int(m_colors.size() / PerRow) + 8);
}

void QMXJournalColorOptionsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(background, palette().color(QPalette::Window));
    QPainterPath frame;
    // Moving the path in by half a pixel keeps the one-pixel line wholly inside the widget and on
    // whole pixels, so it is not blurred or clipped. The swatch edges below do the same.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.strokePath(frame, QPen(palette().color(QPalette::Mid), 1));
    for (int index = 0; index < m_colors.size(); ++index) {
        const QColor color = m_colors.at(index);
        const QColor border = borderColor(color);
        const QRectF swatch = frameForColorCellAtIndex(index);
        QPainterPath fill;
        fill.addRoundedRect(swatch, 2, 2);
        // The highlighted swatch is filled with its own border colour, so it looks pressed in
        // without needing a second palette.
        painter.fillPath(fill, index == m_highlightedIndex ? border : color);
        QPainterPath edge;
        edge.addRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter.strokePath(edge, QPen(border, 1));
        // The keyboard's place, in the text colour so it shows on any swatch.
        if (index == m_highlightedIndex && hasFocus() && !m_tracking) {
            QPainterPath ring;
            ring.addRoundedRect(swatch.adjusted(-2, -2, 2, 2), 3, 3);
            painter.strokePath(ring, QPen(palette().color(QPalette::Highlight), 2));
        }
    }
}

void QMXJournalColorOptionsView::setHighlightedIndex(int index)
{
    if (m_highlightedIndex == index)
        return;
    m_highlightedIndex = index;
    // Gives assistive tools the highlighted colour's name, or nothing when the highlight is
    // cleared. Index -1 must not reach at().
    setAccessibleDescription(index >= 0 ? m_colors.at(index).name() : QString());
    update();
}

void QMXJournalColorOptionsView::choose(int index)
{
    // Cleared before the range check, so that a release over a gap also removes the highlight
    // although nothing is chosen.
    setHighlightedIndex(-1);
    if (index < 0 || index >= m_colors.size())
        return;
    // Stored before the signal, so that a slot can read the new colour from selectedColor().
    m_selectedColor = m_colors.at(index);
    emit activated();
}

void QMXJournalColorOptionsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Tracking starts even when the press lands in a gap; dragging from there onto a swatch still
    // highlights it.
    m_tracking = true;
    setHighlightedIndex(cellIndexForPoint(event->position().toPoint()));
}

void QMXJournalColorOptionsView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking)
        setHighlightedIndex(cellIndexForPoint(event->position().toPoint()));
}

void QMXJournalColorOptionsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Ended before choose(), so that slots of activated() find the press already over.
    m_tracking = false;
    choose(cellIndexForPoint(event->position().toPoint()));
}

void QMXJournalColorOptionsView::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_colors.size());
    const int current = m_highlightedIndex;
    int next = current;
    // With nothing highlighted, each arrow key starts at the first swatch. At the edges the
    // highlight stays where it is: with eight colours, Down from index 5 would give 8, which does
    // not exist, so 5 remains.
    switch (event->key()) {
    case Qt::Key_Left:
        next = current <= 0 ? 0 : current - 1;
        break;
    case Qt::Key_Right:
        next = current < 0 ? 0 : qMin(count - 1, current + 1);
        break;
    case Qt::Key_Up:
        next = current < 0 ? 0 : (current >= PerRow ? current - PerRow : current);
        break;
    case Qt::Key_Down:
        next = current < 0 ? 0 : (current + PerRow < count ? current + PerRow : current);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current >= 0) {
            choose(current);
            return;
        }
        // With nothing highlighted there is nothing to choose, so the key is passed on to the
        // parent widget, as are the keys not handled here.
        event->ignore();
        return;
    default:
        event->ignore();
        return;
    }
    // Without colours the arrows would otherwise highlight an index that has no swatch.
    if (count > 0)
        setHighlightedIndex(next);
}

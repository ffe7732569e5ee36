// The widgets' photo collage: proportional rows or columns of cells with fixed gaps, lengths
// rounded to whole points.
#include "widgets/QMCollage.h"

#include <QResizeEvent>

#include <cmath>
#include <numeric>

namespace {

double sum(const QList<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// std::round takes halves away from zero.
double rounded(double value)
{
    return std::round(value);
}

} // namespace

int collageItemIndexForStartOfRow(const QList<CollageRow>& rows, int row)
{
    Q_ASSERT(row >= 0 && row <= rows.size());
    int index = 0;
    for (int r = 0; r < row; ++r)
        index += int(rows[r].widths.size());
    return index;
}

QList<CollageCell> collageCells(const QList<CollageRow>& rows, double spacing, const QSizeF& size, bool useVerticalRows)
{
    QList<CollageCell> cells;
    if (rows.isEmpty())
        return cells;
    // Lay out as horizontal rows in (across, along) = (height, width); the
    // vertical form swaps the axes at the end.
    const double along = useVerticalRows ? size.height() : size.width();
    const double across = useVerticalRows ? size.width() : size.height();
    const int rowCount = int(rows.size());
    double heightSum = 0;
    for (const CollageRow& row : rows)
        heightSum += row.height;

    QList<double> rowThickness;
    for (const CollageRow& row : rows)
        rowThickness.append(rounded(row.height / heightSum * (across - spacing * (rowCount - 1))));
    const double stackThickness = sum(rowThickness) + spacing * (rowCount - 1);
    double offsetAcross = (across - stackThickness) / 2;

    for (int r = 0; r < rowCount; ++r) {
        const CollageRow& row = rows[r];
        const int cellCount = int(row.widths.size());
        const double widthSum = sum(row.widths);
        QList<double> cellLengths;
        for (double width : row.widths)
            cellLengths.append(rounded(width / widthSum * (along - spacing * (cellCount - 1))));
        const double rowLength = sum(cellLengths) + spacing * (cellCount - 1);
        double offsetAlong = (along - rowLength) / 2;
        const int start = collageItemIndexForStartOfRow(rows, r);
        for (int p = 0; p < cellCount; ++p) {
            const QRectF frame = useVerticalRows ? QRectF(offsetAcross, offsetAlong, rowThickness[r], cellLengths[p])
                                                 : QRectF(offsetAlong, offsetAcross, cellLengths[p], rowThickness[r]);
            cells.append({ start + p, p, frame });
            offsetAlong += cellLengths[p] + spacing;
        }
        offsetAcross += rowThickness[r] + spacing;
    }
    return cells;
}

Collage::Collage(bool useVerticalRows, QList<CollageRow> rows, double spacing, Content content, QWidget* parent)
    : QWidget(parent)
    , m_useVerticalRows(useVerticalRows)
    , m_rows(std::move(rows))
    , m_spacing(spacing)
{
    const int total = collageItemIndexForStartOfRow(m_rows, int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const int start = collageItemIndexForStartOfRow(m_rows, r);
        for (int p = 0; p < m_rows[r].widths.size() && start + p < total; ++p) {
            auto* frame = new QWidget(this);
            QWidget* cell = content ? content(start + p, p) : nullptr;
            if (!cell)
                cell = new QWidget;
            cell->setParent(frame);
            m_frames.append(frame);
            m_cells.append(cell);
        }
    }
    layoutCells();
}

void Collage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCells();
}

void Collage::layoutCells()
{
    // A child widget is drawn inside its own geometry only, so a cell view
    // larger than its frame is cut there and never covers a gap. Half-point
    // offsets of a centred row round the same way for every cell, so the
    // gaps stay one spacing wide.
    const QList<CollageCell> cells = collageCells(m_rows, m_spacing, QSizeF(size()), m_useVerticalRows);
    for (const CollageCell& cell : cells) {
        if (cell.itemIndex >= m_cells.size())
            continue;
        const QRect frame(int(std::floor(cell.frame.x() + 0.5)), int(std::floor(cell.frame.y() + 0.5)),
            int(cell.frame.width()), int(cell.frame.height()));
        m_frames[cell.itemIndex]->setGeometry(frame);
        QWidget* view = m_cells[cell.itemIndex];
        const QSize size = frame.size().expandedTo(view->minimumSize());
        view->setGeometry(
            QRect(QPoint((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2), size));
    }
}

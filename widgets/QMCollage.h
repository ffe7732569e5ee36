#pragma once
// The photo collage of the widgets: proportional rows of cells that fill the
// space they are given, with a fixed gap between cells. VCollage stacks rows
// top to bottom, each spanning the full width; HCollage sets columns side by
// side, each spanning the full height. The collage knows nothing of photos:
// it asks its caller for the view of each cell by number.
//
// Sizes are relative: a row's `height` is its share across the stacking
// direction, its `widths` the shares of its cells along it. Every length is
// rounded to the nearest whole point (halves away from zero) on its own, so a
// row may come out a point longer or shorter than the space; rows and cells
// stay centred on it. Callers pass positive values and rows with cells.

#include "qmwidgets_export.h"
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>

struct CollageRow {
    double height = 1;
    QList<double> widths;
};

// One laid-out cell: its item index in reading order over the whole collage,
// its place within its own row, and its frame.
struct CollageCell {
    int itemIndex = 0;
    int positionInRow = 0;
    QRectF frame;
};

// The item index of the first cell of `row`: the number of cells of the rows
// before it. `row` from 0 to rows.size().
QMWIDGETS_TESTING_EXPORT int collageItemIndexForStartOfRow(const QList<CollageRow>& rows, int row);

// The layout in a space of `size`: horizontal rows (`useVerticalRows` false)
// or vertical columns (true), cells in reading order.
QMWIDGETS_TESTING_EXPORT QList<CollageCell> collageCells(
    const QList<CollageRow>& rows, double spacing, const QSizeF& size, bool useVerticalRows);

// The view that lays its cells out; cell views come from `content` (item
// index, position in row) and are owned by the collage. Each sits centred in
// a frame of its cell's size, at least as large as the cell, so the frame
// cuts whatever of it overflows (the widgets scale photos to fill).
class QMWIDGETS_TESTING_EXPORT Collage : public QWidget {
public:
    using Content = std::function<QWidget*(int itemIndex, int positionInRow)>;

    Collage(bool useVerticalRows, QList<CollageRow> rows, double spacing, Content content, QWidget* parent = nullptr);

    const QList<CollageRow>& rows() const { return m_rows; }
    bool useVerticalRows() const { return m_useVerticalRows; }
    // The cell views and the frames holding them, in reading order.
    const QList<QWidget*>& cellViews() const { return m_cells; }
    const QList<QWidget*>& cellFrames() const { return m_frames; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCells();

    bool m_useVerticalRows;
    QList<CollageRow> m_rows;
    double m_spacing;
    QList<QWidget*> m_cells;
    QList<QWidget*> m_frames;
};

class QMWIDGETS_TESTING_EXPORT VCollage : public Collage {
public:
    VCollage(QList<CollageRow> rows, double spacing, Content content, QWidget* parent = nullptr)
        : Collage(false, std::move(rows), spacing, std::move(content), parent)
    {
    }
};

class QMWIDGETS_TESTING_EXPORT HCollage : public Collage {
public:
    HCollage(QList<CollageRow> columns, double spacing, Content content, QWidget* parent = nullptr)
        : Collage(true, std::move(columns), spacing, std::move(content), parent)
    {
    }
};

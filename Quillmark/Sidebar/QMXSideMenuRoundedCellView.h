#pragma once
// The base of the sidebar's basic and journal cells: a row-wide cell whose
// content reaches 5 points beyond the row's inset on both sides (negative
// side insets), drawn without clipping to the cell's own frame; the rows
// leave room for it.

#include <QWidget>

class QHBoxLayout;

class QMXSideMenuRoundedCellView : public QWidget {
    Q_OBJECT
public:
    explicit QMXSideMenuRoundedCellView(QWidget* parent = nullptr);

    // The cell's row of contents: leading and trailing inset as given.
    QHBoxLayout* contentRow() const { return m_row; }
    // The side insets (leading, trailing): the row's inset minus 5 points.
    static constexpr int sideInset = 12 - 5;
    // The swatch column of journal rows (12 points and the spacing), which
    // the texts of the other rows leave free so that all names line up.
    static constexpr int iconColumnWidth = 12 + 6;
    // The swatch's side as the desktop's font makes it (12 points at the
    // design's font), and the column with its spacing: where every row's
    // name starts after the side inset.
    static int markSide();
    static int iconColumn();

private:
    QHBoxLayout* m_row;
};

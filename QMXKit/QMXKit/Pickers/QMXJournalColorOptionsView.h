#pragma once
// The grid of journal colours: 28-point swatches in rows of three on a
// 30-point pitch inside a 5-point margin. A press highlights the swatch
// under the pointer, dragging moves the highlight, and the release over a
// swatch chooses it and sends activated(); a release over a gap or outside
// chooses nothing. The arrow keys move the highlight and Return or Space
// choose it, so the grid works without a mouse.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QMXKIT_TESTING_EXPORT QMXJournalColorOptionsView : public QWidget {
    Q_OBJECT
public:
    explicit QMXJournalColorOptionsView(QWidget* parent = nullptr);

    static constexpr int SwatchSide = 28;
    static constexpr int Pitch = 30;
    static constexpr int Margin = 5;
    static constexpr int PerRow = 3;

    // The journals' palette unless set.
    const QList<QColor>& colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);
    // The colour of the last choice; none before one (and after clearing).
    const std::optional<QColor>& selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const std::optional<QColor>& color) { m_selectedColor = color; }
    // The swatch drawn pressed; -1 for none.
    int highlightedIndex() const { return m_highlightedIndex; }

    // The swatch's rectangle; empty for an index outside the colours.
    QRect frameForColorCellAtIndex(int index) const;
    // The swatch under `point`; -1 over a gap, the margin or below the rows.
    int cellIndexForPoint(const QPoint& point) const;
    // The same hue and saturation at 85 % of the brightness, opaque.
    static QColor borderColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A swatch was chosen (selectedColor() holds it).
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHighlightedIndex(int index);
    void choose(int index);

    QList<QColor> m_colors;
    std::optional<QColor> m_selectedColor;
    int m_highlightedIndex = -1;
    bool m_tracking = false;
};

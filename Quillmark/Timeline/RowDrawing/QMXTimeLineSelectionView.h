#pragma once
// A rounded selection and hover background for a list row, with a bottom
// hairline. Placed by interface layouts; nothing in the application sets
// its flags itself.

#include <QColor>
#include <QWidget>

#include <optional>

class QMXTimeLineSelectionView : public QWidget {
    Q_OBJECT
public:
    // 80 × 30 points.
    explicit QMXTimeLineSelectionView(QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);
    bool isHovered() const { return m_hovered; }
    void setIsHovered(bool hovered);
    bool contextMenuOpen() const { return m_contextMenuOpen; }
    // Redraws on every set.
    void setContextMenuOpen(bool open);
    // Emphasised: the row is drawn for a focused selection (a border).
    bool emphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);
    const QColor& selectionColor() const { return m_selectionColor; }
    // An invalid colour clears both the selection and the border colour; a
    // colour also makes the border that colour blended with 10 % black.
    void setSelectionColor(const QColor& color);
    const QColor& borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color) { m_borderColor = color; }

    static QColor defaultSelectionColor();
    static QColor defaultBorderColor();

    // What a paint fills and strokes, for the current state.
    struct Drawing {
        bool hasShape = false;
        std::optional<QColor> fill;
        int strokeWidth = 0; // 0: no stroke; the widest stroke drawn
        bool hairline = false;
    };
    Drawing drawing() const;
    // Redraws a selected row's fill while the application turns inactive
    // or active again.
    void appActiveStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    bool m_dragging = false;
    bool m_hovered = false;
    bool m_contextMenuOpen = false;
    bool m_emphasized = false;
    QColor m_selectionColor;
    QColor m_borderColor;
};

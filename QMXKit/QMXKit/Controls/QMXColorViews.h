#pragma once
// Plain views that paint colour behind other views.
//
// PlainColorView is filled with one colour by a box child that always stays
// behind every other child, so the view can host content; it can have a
// border, rounded corners and a hover colour (painted where the box's fill
// leaves the view clear).
//
// BackgroundView fills itself and can draw a line along its top and bottom
// edges; assigning a value it already has does not redraw it.
//
// QMMSinglePixelHeightView is a separator exactly one device pixel high at
// its top or bottom, on any screen scale.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QMXKIT_EXPORT PlainColorView : public QWidget {
    Q_OBJECT
public:
    enum class Place { Below = -1, Above = 1 };

    explicit PlainColorView(QWidget* parent = nullptr);

    // The fill, always the back-most child.
    QWidget* drawingView() const { return m_drawingView; }

    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor>& color);
    std::optional<QColor> borderColor() const { return m_borderColor; }
    void setBorderColor(const std::optional<QColor>& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    std::optional<QColor> hoverBackgroundColor() const { return m_hoverBackgroundColor; }
    // A colour makes the view follow the pointer; none stops it and clears
    // the hover at once.
    void setHoverBackgroundColor(const std::optional<QColor>& color);
    bool isHovered() const { return m_hovered; }
    void setIsHovered(bool hovered);

    // The child widgets, back to front.
    QList<QWidget*> subviews() const;
    // Replaces the children's order (and membership) with the list; the box
    // stays first when the list lacks it. Children left out are detached;
    // the caller owns them then.
    void setSubviews(QList<QWidget*> views);
    // Adds the view below or above the reference; below with no reference
    // puts it directly above the box, so nothing goes behind the fill.
    void addSubview(QWidget* view, Place place, QWidget* reference);

    // Grows with the parent, shows itself and takes the named palette colour.
    void setVisibleWithColorNamed(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_drawingView;
    std::optional<QColor> m_color;
    std::optional<QColor> m_borderColor;
    double m_borderWidth = 0;
    double m_cornerRadius = 0;
    std::optional<QColor> m_hoverBackgroundColor;
    bool m_hovered = false;
};

class QMXKIT_EXPORT BackgroundView : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultBorderWidth = 1.0;

    explicit BackgroundView(QWidget* parent = nullptr);

    std::optional<QColor> fillColor() const { return m_fillColor; }
    void setFillColor(const std::optional<QColor>& color);
    std::optional<QColor> borderColor() const { return m_borderColor; }
    void setBorderColor(const std::optional<QColor>& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    bool drawsTopBorder() const { return m_drawsTopBorder; }
    void setDrawsTopBorder(bool draws);
    bool drawsBottomBorder() const { return m_drawsBottomBorder; }
    void setDrawsBottomBorder(bool draws);

protected:
    // Asks for a repaint; called only for changed values.
    virtual void setNeedsDisplay();
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_fillColor;
    std::optional<QColor> m_borderColor;
    double m_borderWidth = defaultBorderWidth;
    bool m_drawsTopBorder = false;
    bool m_drawsBottomBorder = false;
};

class QMXKIT_EXPORT QMMSinglePixelHeightView : public QWidget {
    Q_OBJECT
public:
    explicit QMMSinglePixelHeightView(QWidget* parent = nullptr);

    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor>& color);
    bool drawsAtBottom() const { return m_drawsAtBottom; }
    void setDrawsAtBottom(bool atBottom);
    bool allowsVibrancy = false;

    // The row painted for a view of `size` on a screen of `scale`.
    static QRectF lineRect(const QSizeF& size, double scale, bool atBottom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_color;
    bool m_drawsAtBottom = false;
};

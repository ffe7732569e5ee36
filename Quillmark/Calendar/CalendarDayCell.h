#pragma once
// One day tile of a month grid: its date (none for the blank cells before
// day 1 and after the last day), its entries, whether it is selected or
// under the pointer, and the day's photo. The tile is a rounded rectangle
// coloured by the entries' journal (one journal: its colour; several: the
// multi-journal colour; none: clear, or the hover colour under the
// pointer), a ring for the selection (accent) or a hovered day with entries,
// and the day number at the top right; a photo fills the tile, cropped
// around its centre, under a dimming veil.
//
// Main thread only.

#include <QColor>
#include <QDate>
#include <QImage>
#include <QList>
#include <QRectF>

#include <optional>

class QMEntry;
class QPainter;

class CalendarDayCell {
public:
    static constexpr qreal cornerRadius = 5;
    static constexpr qreal ringWidth = 4;

    bool isSelected = false;
    bool mouseIsOver = false;
    std::optional<QDate> dateValue;
    QImage mediaImage;
    int row = 0;
    int col = 0;

    const QList<QMEntry*>& entries() const { return m_entries; }
    // Also picks the tile colour.
    void setEntries(const QList<QMEntry*>& entries);
    const QColor& hasContentCellColor() const { return m_contentColor; }

    // What a draw puts down, for the grid and its tests.
    struct Drawing {
        QColor fill;
        std::optional<QColor> ring;
        QColor text;
        // The part of the photo that is drawn (empty without a photo).
        QRectF imageSource;
        QString number;
    };
    // `accent` is the system's accent colour. Nothing for a blank cell.
    std::optional<Drawing> drawing(const QRectF& frame, const QColor& accent) const;
    void draw(QPainter& painter, const QRectF& frame, const QColor& accent) const;

    // The centred crop of an image of `imageSize` that fills `frame`.
    static QRectF cropRect(const QSizeF& imageSize, const QSizeF& frame);

private:
    QList<QMEntry*> m_entries;
    QColor m_contentColor = Qt::transparent;
};

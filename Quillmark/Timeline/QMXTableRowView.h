#pragma once
// A list row's background with an optional 1-point separator along its
// bottom edge; used for the timeline's header rows and the calendar's rows.
// Its "selection" is the plain control background, so a selected header row
// never looks selected.

#include <QRectF>

class QPainter;
class QPalette;

class QMXTableRowView {
public:
    bool drawSeparator() const { return m_drawSeparator; }
    // True when the value changed (the caller redraws the separator).
    bool setDrawSeparator(bool draw);

    // The bottom line of `bounds`.
    static QRectF separatorRect(const QRectF& bounds);

    // The background, then the separator. A floating row (a pinned header)
    // gets its separator painted over whatever was there.
    void draw(QPainter& painter, const QRectF& bounds, const QPalette& palette, bool floating = false) const;
    void fillInSeparator(QPainter& painter, const QRectF& bounds, bool floating = false) const;

private:
    bool m_drawSeparator = false;
};

#pragma once
// A ring in the palette's highlight colour around a scroll area's viewport
// while the area has the keyboard focus, so that a list with nothing
// selected still shows where the keys go. Drawn by a child on top of the
// viewport that takes no mouse events; it follows the viewport's size and
// the focus of the area (and of the area's viewport).
//
// Main thread only.

#include "qmxkit_export.h"
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

class QMXKIT_EXPORT QMXFocusRing : public QWidget {
public:
    // Shows the ring on `area`; the ring is the viewport's child.
    static QMXFocusRing* attach(QAbstractScrollArea* area);

    // Whether the ring is drawn now (the area has the focus).
    bool isLit() const { return isVisible(); }
    // How wide the ring is drawn, from the system font's size.
    int ringWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit QMXFocusRing(QAbstractScrollArea* area);
    void follow();

    QPointer<QAbstractScrollArea> m_area;
};

#pragma once
// An icon drawn from SVG text (already in its colour) at the size each use
// asks for, when first asked: a toolbar shows one or two sizes of each
// icon, so drawing every size up front wasted most of a window's opening.
// Each size and mode is drawn once and kept; the disabled and selected
// looks come from the application's style, as for pixmap icons.
//
// Main thread only.

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>

class QMXTintedSvgIconEngine final : public QIconEngine {
public:
    explicit QMXTintedSvgIconEngine(QByteArray svg);

    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    // Sizes of toolbars and menus, each also at twice the pixels, and of a
    // toolbar grown with a large font on a 2x screen; any other is drawn too.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

    // Pictures drawn so far (every size and mode counted), for tests.
    int drawnPictures() const { return int(m_drawn.size()); }

private:
    QPixmap drawn(int side, QIcon::Mode mode);

    QByteArray m_svg;
    QHash<quint64, QPixmap> m_drawn; // by side and mode
};

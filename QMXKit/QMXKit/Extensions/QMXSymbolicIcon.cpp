// Symbolic icons painted in the palette's button text when drawn.
#include "QMXKit/Extensions/QMXSymbolicIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <utility>

namespace {

// Wraps the shape and keeps no tinted pixmap: every request recolours it afresh, which is how a
// palette change shows without making a new icon.
class SymbolicIconEngine final : public QIconEngine {
public:
    explicit SymbolicIconEngine(QIcon shape)
        : m_shape(std::move(shape))
    {
    }

    QIconEngine* clone() const override { return new SymbolicIconEngine(m_shape); }
    QString key() const override { return QStringLiteral("QMXSymbolicIconEngine"); }
    bool isNull() override { return m_shape.isNull(); }
    QString iconName() override { return m_shape.name(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State state) override
    {
        return m_shape.availableSizes(QIcon::Normal, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State state) override
    {
        return m_shape.actualSize(size, QIcon::Normal, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The shape is always fetched in Normal mode, so a disabled look of its own is not mixed
        // with the palette's disabled colour.
        QPixmap drawn = m_shape.pixmap(size, 1.0, QIcon::Normal, state);
        if (drawn.isNull())
            return drawn;
        // At ratio 1 the painter's coordinates equal the pixmap's pixels, so the fill below covers
        // all of it.
        drawn.setDevicePixelRatio(1.0);
        const QPalette palette = QGuiApplication::palette();
        const QColor colour
            = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        QPainter painter(&drawn);
        // SourceIn keeps the alpha already there and replaces the colour: a half-transparent edge
        // pixel becomes half-transparent text colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(drawn.rect(), colour);
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A 16 × 16 rect at ratio 2 is rendered as 32 × 32 pixels and drawn back into 16 × 16, so
        // it stays sharp.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    QIcon m_shape;
};

} // namespace

QIcon QMXSymbolicIcon(const QIcon& shape)
{
    if (shape.isNull())
        return shape;
    return QIcon(new SymbolicIconEngine(shape));
}

QIcon QMXFollowingTextWhenSymbolic(const QIcon& icon)
{
    return icon.name().endsWith(QLatin1String("-symbolic")) ? QMXSymbolicIcon(icon) : icon;
}

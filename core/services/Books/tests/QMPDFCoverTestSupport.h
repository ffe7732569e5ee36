#pragma once
// A text engine for cover tests whose sizes follow from the text and the
// font size alone (no installed font enters), and that records what it is
// asked to draw, in the painter's coordinates and on the device.

#include "core/services/Books/QMPDFCoverText.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>

namespace covertest {

struct DrawnText {
    QString text;
    QRectF rect;
    // The rectangle as it lands on the device.
    QRectF deviceRect;
    QColor color;
    double fontSize = 0;
};

// Each character is half the font size wide; a line is 1.2 times the size
// high (wrapped lines step by 0.85 of that plus 1, as the real engine).
class FakeTextEngine final : public QMPDFCoverTextEngine {
public:
    static double charWidth(double size) { return size / 2; }
    static double lineHeight(double size) { return size * 1.2; }

    QSizeF naturalSize(const QString& text, const QMPDFCoverTextAttributes& attributes) const override
    {
        if (text.isEmpty())
            return {};
        const double size = attributes.font.pointSizeF();
        return { text.size() * charWidth(size), lineHeight(size) };
    }

    QSizeF wrappedSize(
        const QString& text, const QMPDFCoverTextAttributes& attributes, double widthLimit) const override
    {
        const QStringList lines = wrap(text, attributes.font.pointSizeF(), widthLimit);
        if (lines.isEmpty())
            return {};
        const double size = attributes.font.pointSizeF();
        double width = 0;
        for (const QString& line : lines)
            width = std::max(width, line.size() * charWidth(size));
        const double height = lines.size() * lineHeight(size) * 0.85 + (lines.size() - 1);
        return { width, height };
    }

    // Greedy word wrapping by character count.
    static QStringList wrap(const QString& text, double size, double widthLimit)
    {
        QStringList lines;
        QString line;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && candidate.size() * charWidth(size) > widthLimit) {
                lines.append(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        if (!line.isEmpty())
            lines.append(line);
        return lines;
    }

    void draw(QPainter& painter, const QString& text, const QMPDFCoverTextAttributes& attributes,
        const QRectF& rect) const override
    {
        drawn->append(
            { text, rect, painter.worldTransform().mapRect(rect), attributes.color, attributes.font.pointSizeF() });
    }

    std::shared_ptr<QList<DrawnText>> drawn = std::make_shared<QList<DrawnText>>();
};

inline std::shared_ptr<FakeTextEngine> fakeEngine()
{
    return std::make_shared<FakeTextEngine>();
}

// A transparent canvas of the size in points, one pixel a point.
inline QImage clearCanvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

inline QImage solidImage(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Colours compared loosely: antialiasing and smoothing blur edges.
inline bool near(QRgb a, const QColor& b, int tolerance = 6)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance && std::abs(qAlpha(a) - b.alpha()) <= tolerance;
}

inline bool rectsNear(const QRectF& a, const QRectF& b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

} // namespace covertest

#define EXPECT_RECT_NEAR(actual, expected)                                                                             \
    EXPECT_TRUE(::covertest::rectsNear((actual), (expected), 1e-6))                                                    \
        << "actual (" << (actual).x() << ", " << (actual).y() << ", " << (actual).width() << ", " << (actual).height() \
        << ") expected (" << (expected).x() << ", " << (expected).y() << ", " << (expected).width() << ", "            \
        << (expected).height() << ")"

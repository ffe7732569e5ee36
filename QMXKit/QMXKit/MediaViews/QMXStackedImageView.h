#pragma once
// Up to six attachment pictures as a stack of cards: the first large, the
// next ones as cards 10 points higher and 20 points narrower peeking out
// above it, each framed in white with a faint dark line inside. Drawing
// only.
//
// Geometry is computed with y growing upwards from the bottom edge (as the
// card rules are stated); drawing flips it into the widget.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QMXKIT_TESTING_EXPORT QMXStackedImageView : public QWidget {
    Q_OBJECT
public:
    explicit QMXStackedImageView(QWidget* parent = nullptr);

    QList<QImage> images() const { return m_images; }
    void setImages(const QList<QImage>& images);
    // Top, left, bottom, right.
    QMarginsF edgeInset() const { return m_edgeInset; }
    void setEdgeInset(const QMarginsF& inset);
    // Cards shown behind the first image; set by frameForFirstImage.
    int realDisplayCount() const { return m_realDisplayCount; }
    void setRealDisplayCount(int count) { m_realDisplayCount = count; }

    QSizeF firstImageMaxSize() const;
    QRectF frameForFirstImage();
    // One entry per image (the first image's frame first), and one more
    // that belongs to no image; none where a card is not shown.
    QList<std::optional<QRectF>> rectValuesForImages();
    static QRectF truncateRectFraction(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QImage> m_images;
    QMarginsF m_edgeInset;
    int m_realDisplayCount = 0;
};

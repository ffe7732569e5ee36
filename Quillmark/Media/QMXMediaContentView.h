#pragma once
// The view of one media grid cell, back to front: the picture (scaled to
// fit), the hover video, the veil over entries of concealed journals, the
// date badge in the bottom-right corner, the information strip along the
// top, and the border: 3 points in the selection colour handed in (the
// journal's; "CharcoalText" without one) while the cell is selected, in the
// midnight colour while its context menu is open, with 6-point corners.
//
// Main thread only.

#include <QColor>
#include <QImage>
#include <QWidget>

class QMXMediaDateView;
class QMXMediaInfoView;
class QMXMediaTimelineVideoPlayerView;

class QMXMediaContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 8;
    static constexpr qreal cornerRadius = 6;
    static constexpr qreal selectedBorderWidth = 3;

    explicit QMXMediaContentView(QWidget* parent = nullptr);

    QMXMediaDateView* dateView() const { return m_dateView; }
    QMXMediaInfoView* infoView() const { return m_infoView; }
    QMXMediaTimelineVideoPlayerView* videoPlayerView() const { return m_videoPlayerView; }
    QWidget* backgroundImageView() const { return m_backgroundImageView; }
    QWidget* concealView() const { return m_concealView; }

    bool showsBorder() const { return m_showsBorder; }
    void setShowsBorder(bool shows);
    bool highlighted() const { return m_highlighted; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    QImage backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QImage& image);

    // The context menu opens and closes.
    void willOpenMenu();
    void didCloseMenu();

    // What the border is drawn with now: no width when neither selected
    // nor highlighted.
    qreal drawnBorderWidth() const;
    QColor drawnBorderColor() const;
    // The named colour "CharcoalText".
    static QColor charcoalTextColor();
    // Places the layers, the badge and the strip (after their texts change).
    void layOutSubviews();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_backgroundImageView;
    QMXMediaTimelineVideoPlayerView* m_videoPlayerView;
    QWidget* m_concealView;
    QMXMediaDateView* m_dateView;
    QMXMediaInfoView* m_infoView;
    QWidget* m_borderView;
    bool m_showsBorder = false;
    bool m_highlighted = false;
    QColor m_borderColor;
    QImage m_backgroundImage;
};

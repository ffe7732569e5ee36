#pragma once
// Two image views.
//
// ScaleAspectFillImageView shows an image filling its bounds (cropped,
// never letterboxed) with optional rounded corners and border. Given a file
// URL it becomes a button and a drag source: a press and release within 3
// points of each other sends its action, any drag after the press drags the
// file out.
//
// WindowDraggableImageView is an image label that moves its window when
// the mouse is pressed in it (the window manager moves it).
//
// AspectPreservingImageView keeps its height at most its width times the
// image's height-to-width ratio (1 without an image), as a constraint at
// priority 800 and as its height for width in Qt layouts.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/LayoutConstraints.h"

#include <QColor>
#include <QLabel>
#include <QImage>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QMXKIT_EXPORT ScaleAspectFillImageView : public QWidget {
    Q_OBJECT
public:
    explicit ScaleAspectFillImageView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    std::optional<QColor> borderColor() const { return m_borderColor; }
    void setBorderColor(const std::optional<QColor>& color);
    // With a URL the view is a button and a drag source.
    std::optional<QUrl> draggableFileURL() const { return m_draggableFileURL; }
    void setDraggableFileURL(const std::optional<QUrl>& url) { m_draggableFileURL = url; }
    std::optional<QString> draggedFileName() const { return m_draggedFileName; }
    void setDraggedFileName(const std::optional<QString>& name) { m_draggedFileName = name; }
    // Sent with the view on a click while a draggable URL is set.
    std::function<void(ScaleAspectFillImageView* sender)> action;

    // Opaque exactly while the radius is 0.
    bool isOpaque() const { return m_radius == 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    double m_radius = 0;
    double m_borderWidth = 0;
    std::optional<QColor> m_borderColor;
    std::optional<QUrl> m_draggableFileURL;
    std::optional<QString> m_draggedFileName;
    QPointF m_mouseDownLocation;
    bool m_pressed = false;
};

class QMXKIT_EXPORT AspectPreservingImageView : public QWidget {
    Q_OBJECT
public:
    explicit AspectPreservingImageView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool baseWidthOnHeight() const { return m_baseWidthOnHeight; }
    void setBaseWidthOnHeight(bool base);
    // Whether a change of the base dimension updates the limit.
    bool updateConstraintsIfBaseInFrameChanges = false;
    double aspectRatio() const { return m_aspectRatio; }
    const platform::LayoutConstraints& aspectRatioConstraints() const { return m_aspectRatioConstraints; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Builds the height limit from the present width and activates it.
    void updateAspectRatioConstraints();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void configureAspectRatio();

    QImage m_image;
    bool m_baseWidthOnHeight = false;
    double m_aspectRatio = 0;
    platform::LayoutConstraints m_aspectRatioConstraints;
};

class QMXKIT_EXPORT WindowDraggableImageView : public QLabel {
    Q_OBJECT
public:
    explicit WindowDraggableImageView(QWidget* parent = nullptr);
    bool mouseDownCanMoveWindow() const { return true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

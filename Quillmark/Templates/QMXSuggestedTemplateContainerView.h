#pragma once
// One card of the template gallery: the template's colour, its picture (when
// its image address loads) and its title in white, with rounded corners. A
// click tells the click delegate.
//
// Main thread only.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QMTemplate;

// Told when a card is clicked; the gallery window controller adopts it.
class QMXSuggestedTemplateContainerViewDelegate {
public:
    virtual ~QMXSuggestedTemplateContainerViewDelegate() = default;
    virtual void templateWasClicked(QMTemplate* aTemplate) = 0;
};

class QMXSuggestedTemplateContainerView : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 8;
    static constexpr int labelInset = 13;

    // Fetches the bytes at an address off the main thread and hands them
    // back on the main thread (empty on failure). Replaceable for tests.
    using ImageLoader = std::function<void(const QUrl& url, std::function<void(QByteArray)> done)>;
    static void setImageLoader(ImageLoader loader);

    QMXSuggestedTemplateContainerView(QMTemplate* aTemplate, QWidget* parent = nullptr);

    QMTemplate* shownTemplate() const { return m_template; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QImage image() const { return m_image; }
    QLabel* templateNameLabel() const { return m_templateNameLabel; }

    QMXSuggestedTemplateContainerViewDelegate* clickDelegate() const { return m_clickDelegate; }
    void setClickDelegate(QMXSuggestedTemplateContainerViewDelegate* delegate) { m_clickDelegate = delegate; }

    // The click: tells the delegate, when there is one.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadImage();

    QMTemplate* m_template;
    QColor m_backgroundColor;
    QImage m_image;
    QLabel* m_templateNameLabel;
    QMXSuggestedTemplateContainerViewDelegate* m_clickDelegate = nullptr;
    bool m_pressed = false;
};

#pragma once
// The photos of a journal window's media pane, one scrubber item per
// attachment, for a photo strip (a touch strip over the keyboard shows
// it; nothing on this desktop does): a media list of its own over the
// pane's filter, told of every change, and the shared image cache for the
// items' pictures. It keeps neither the strip nor the pane alive.
//
// Main thread only.

#include "core/services/Lists/QMMediaResultsController.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMImageCache;
class QMXMediaViewController;

// One photo of the strip.
class QMXPhotoScrubberItemView : public QWidget {
    Q_OBJECT
public:
    explicit QMXPhotoScrubberItemView(QWidget* parent = nullptr);
    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

class QMXPhotoScrubberDataSource : public QMMediaResultsControllerDelegate {
public:
    static inline const QString itemIdentifier = QStringLiteral("photo");

    // The strip (any widget that shows the items) and the pane whose filter
    // it follows.
    QMXPhotoScrubberDataSource(QWidget* scrubber, QMXMediaViewController* photoController);
    ~QMXPhotoScrubberDataSource() override;
    QMXPhotoScrubberDataSource(const QMXPhotoScrubberDataSource&) = delete;
    QMXPhotoScrubberDataSource& operator=(const QMXPhotoScrubberDataSource&) = delete;

    QWidget* scrubber() const { return m_scrubber.data(); }
    QMXMediaViewController* photoController() const { return m_photoController.data(); }
    QMMediaResultsController* photoResults() const { return m_photoResults.get(); }
    const std::shared_ptr<QMImageCache>& imageCache() const { return m_imageCache; }
    // The item view made for an identifier; only "photo" is registered.
    QWidget* makeItemForIdentifier(const QString& identifier, QWidget* parent) const;

    qsizetype numberOfItems() const;
    // The attachment's item, its picture filled from the image cache.
    QMXPhotoScrubberItemView* viewForItemAtIndex(qsizetype index, QWidget* parent) const;

    // Runs after each change of the media list.
    std::function<void()> mediaChanged;
    void mediaDataSourceDidChange(QMMediaResultsController& controller) override;

private:
    QPointer<QWidget> m_scrubber;
    QPointer<QMXMediaViewController> m_photoController;
    std::shared_ptr<QMMediaResultsController> m_photoResults;
    std::shared_ptr<QMImageCache> m_imageCache;
    QHash<QString, std::function<QWidget*(QWidget*)>> m_itemViews;
};

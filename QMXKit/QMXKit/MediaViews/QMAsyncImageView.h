#pragma once
// An image loaded from a web address: the placeholder until the bytes are
// there (or when they do not decode), then the image, either one scaled with
// its aspect ratio kept so that it fills the view. The bytes come through
// the shared web image cache; a new request keeps the old image on screen
// until its bytes arrive, and a view that goes away cancels its load.
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/entities/Attachments/ImageCache/AsyncImageCache.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>

class QMXKIT_TESTING_EXPORT QMAsyncImageView : public QWidget {
public:
    // A request for `url` (60 s time-out), or none: the placeholder for good.
    QMAsyncImageView(const std::optional<QUrl>& url, QImage placeholder, QWidget* parent = nullptr);
    QMAsyncImageView(std::optional<QMHTTPRequest> request, QImage placeholder, QWidget* parent = nullptr);
    ~QMAsyncImageView() override;

    // Restarts the load for `request`.
    void setRequest(std::optional<QMHTTPRequest> request);
    // Loads through `loader` instead of the shared cache and the network.
    void setLoader(std::shared_ptr<QMAsyncImageLoader> loader);

    const std::optional<QByteArray>& imageData() const { return m_imageData; }
    // A load was started and has not answered yet.
    bool isLoading() const { return bool(m_loading); }
    // What the view draws now: the decoded bytes, else the placeholder.
    QImage displayedImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startLoading();
    void cancelLoading();

    std::optional<QMHTTPRequest> m_request;
    QImage m_placeholder;
    std::optional<QByteArray> m_imageData;
    std::shared_ptr<QMAsyncImageLoader> m_loader;
    QMAsyncImageLoader::Cancellation m_loading;
    bool m_loadedCurrentRequest = false;
};

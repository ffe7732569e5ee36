#pragma once
// Pictures of photo-library assets at a size, made off the calling thread:
// a picture's own pixels (turned upright), a movie's first frame, scaled
// to fill the target size (the smaller side fits, the aspect kept, never
// enlarged). Each request answers its handler exactly once, on a worker
// thread: with the picture, a null picture when none could be made, or a
// null picture marked cancelled when it was cancelled before its turn.
//
// Any thread.

#include "qmcoreentities_export.h"
#include "platform/photos/PhotoLibrary.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

struct QMPhotoImageResult {
    QImage image;
    // This stand-in delivers final pictures only; kept for callers that
    // wait for the final one after a quick one.
    bool isDegraded = false;
    bool isCancelled = false;
};

class QMCOREENTITIES_EXPORT QMPhotoImageManager {
public:
    using ResultHandler = std::function<void(const QMPhotoImageResult& result)>;

    explicit QMPhotoImageManager(platform::PhotoLibrary library);
    // The manager over the shared photo library.
    static QMPhotoImageManager& shared();

    // A request identifier, never 0.
    qint32 requestImage(const platform::PhotoAsset& asset, const QSize& targetSize, ResultHandler handler);
    // Unknown and finished requests are ignored.
    void cancelImageRequest(qint32 requestIdentifier);

    // The picture itself, made on the calling thread.
    QImage imageForAsset(const platform::PhotoAsset& asset, const QSize& targetSize) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

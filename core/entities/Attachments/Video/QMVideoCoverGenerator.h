#pragma once
// Cover images of videos: one frame, turned as a player shows it and
// optionally bounded by a largest size. The shared generator makes at most
// four covers at a time on its own operation queue; completions run on that
// queue's threads, and callers move to their own queue themselves.

#include "qmcoreentities_export.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/QMError.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMVideo;

enum QMVideoCoverGeneratorError : int;
inline const QMErrorDomainOf<QMVideoCoverGeneratorError> QMVideoCoverGeneratorErrorDomain
    = QStringLiteral("QMVideoCoverGenerator.Error");

enum QMVideoCoverGeneratorError : int {
    // The video file is not there.
    QMVideoCoverGeneratorErrorNoData = 0,
};

class QMCOREENTITIES_EXPORT QMVideoCoverGenerator {
public:
    using Completion = std::function<void(QMResult<QImage>)>;

    static constexpr int maxConcurrentCovers = 4;

    QMVideoCoverGenerator();

    // The process's generator, made on first use.
    static QMVideoCoverGenerator& sharedGenerator();

    // The first frame of the file at `url`, at full size. Returns at once.
    void generateCoverImage(const QUrl& url, Completion completion);
    // The frame at `seconds` (the first frame when the video is shorter),
    // within `maxSize` when given. Returns at once.
    void generateCoverImage(const QUrl& url, std::optional<QSize> maxSize, double seconds, Completion completion);

    // The first frame of `video`'s data file, within `maxSize` when given,
    // made on the caller's thread; noData unless the video has a data URL
    // and hasData set.
    static QMResult<QImage> coverImage(QMVideo& video, std::optional<QSize> maxSize);

    // The common step: noData when no file is at `path`.
    static QMResult<QImage> coverImageAtPath(const QString& path, std::optional<QSize> maxSize, double seconds);

    platform::OperationQueue& queue() { return m_queue; }

private:
    platform::OperationQueue m_queue;
};

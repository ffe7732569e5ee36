// Video cover images: the shared generator's queue of at most four, one upright frame per video,
// optionally size-bounded.
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"

#include "core/entities/Attachments/Video/QMVideo.h"

#include "platform/av/AVEngine.h"
#include <QFileInfo>

QMVideoCoverGenerator::QMVideoCoverGenerator()
    : m_queue(QStringLiteral("QMVideoCoverGenerator"))
{
    m_queue.setMaxConcurrentOperationCount(maxConcurrentCovers);
}

QMVideoCoverGenerator& QMVideoCoverGenerator::sharedGenerator()
{
    // Never destroyed: operations may still be running at exit.
    static auto* generator = new QMVideoCoverGenerator();
    return *generator;
}

QMResult<QImage> QMVideoCoverGenerator::coverImageAtPath(
    const QString& path, std::optional<QSize> maxSize, double seconds)
{
    // isFile() also refuses a directory, so a path that exists but isn't a file ends in the same
    // error as an empty path.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QMError::withDescription(QMVideoCoverGeneratorErrorDomain, QMVideoCoverGeneratorErrorNoData,
            QStringLiteral("The video file is not there."));
    double time = seconds;
    // At zero or below there is nothing to compare with the length, so the media info isn't read.
    // For an 8 s video asked for 20 s, the time becomes 0 and the first frame is used. If the info
    // can't be read, the requested time is kept.
    if (time > 0) {
        const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(path);
        if (info && info->durationSeconds < time)
            time = 0;
    }
    return platform::av::engine().copyVideoFrame(path, time, maxSize);
}

void QMVideoCoverGenerator::generateCoverImage(const QUrl& url, Completion completion)
{
    generateCoverImage(url, std::nullopt, 0, std::move(completion));
}

void QMVideoCoverGenerator::generateCoverImage(
    const QUrl& url, std::optional<QSize> maxSize, double seconds, Completion completion)
{
    // The path is taken before queuing. A URL that isn't a local file gives an empty path, so its
    // completion receives the no-data error. The operation captures no generator state, as
    // coverImageAtPath is static.
    m_queue.addOperation([path = url.toLocalFile(), maxSize, seconds, completion = std::move(completion)] {
        QMResult<QImage> result = coverImageAtPath(path, maxSize, seconds);
        if (completion)
            completion(std::move(result));
    });
}

QMResult<QImage> QMVideoCoverGenerator::coverImage(QMVideo& video, std::optional<QSize> maxSize)
{
    const QUrl url = video.dataURL();
    // The empty path is passed on purpose, so that the no-data error is built in one place.
    if (url.isEmpty() || !video.hasDataValue())
        return coverImageAtPath(QString(), maxSize, 0);
    return coverImageAtPath(url.toLocalFile(), maxSize, 0);
}

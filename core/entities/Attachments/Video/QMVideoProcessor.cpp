// Preparing a chosen movie as a video: the export preset and its dimensions, the temporary export
// and its import with a thumbnail.
#include "core/entities/Attachments/Video/QMVideoProcessor.h"

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Scheduling/QMOnceCallback.h"

#include "platform/av/AVEngine.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <memory>

// Accepts a name with or without the platform prefix and looks up its box in pixels. A name
// outside the table, such as a quality preset or passthrough, has no dimensions; callers must
// handle that.
std::optional<QSize> QMVideoExportPresets::presetDimensions(const QString& preset)
{
    QString name = preset;
    static const QString platformPrefix = QStringLiteral("AVAssetExportPreset");
    if (name.startsWith(platformPrefix))
        name = name.mid(platformPrefix.size());
    static const QList<QPair<QString, QSize>> sizes = {
        { hevc3840x2160, { 3840, 2160 } },
        { preset3840x2160, { 3840, 2160 } },
        { hevc1920x1080, { 1920, 1080 } },
        { preset1920x1080, { 1920, 1080 } },
        { preset1280x720, { 1280, 720 } },
        { preset960x540, { 960, 540 } },
        { preset640x480, { 640, 480 } },
    };
    for (const auto& [known, size] : sizes)
        if (known == name)
            return size;
    return std::nullopt;
}

QString QMVideoProcessor::exportPreset(const QUrl& assetURL)
{
    const QString stored = QMPrefs::shared().videoExportPreset();
    // Without a stored preference the choice is the 1920x1080 preset.
    const QString preferred = stored.isEmpty() ? QMVideoExportPresets::preset1920x1080 : stored;
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(assetURL.toLocalFile());
    // When the movie can't be measured there is nothing to compare, so the preferred preset is
    // used unchanged.
    if (!info || !info->hasVideo || !info->videoSize.isValid())
        return preferred;
    const std::optional<QSize> bound = QMVideoExportPresets::presetDimensions(preferred);
    if (!bound)
        return QMVideoExportPresets::passthrough;
    const QSize coded = info->videoSize;
    // One side over its bound is enough. With a bound of 1920x1080, a 3840x2160 movie gets the
    // preferred preset, a 1280x720 one passes through, and a 1080x1920 one gets the preferred
    // preset because its height exceeds 1080. Smaller movies are thus never assigned a larger
    // size.
    if (coded.width() > bound->width() || coded.height() > bound->height())
        return preferred;
    return QMVideoExportPresets::passthrough;
}

// Work moves from the caller to a background queue for the export, then to the main queue, then
// into the video's context for the import. The once-callback is shared because each of these steps
// captures it by copy and any of them may be the one to finish.
void QMVideoProcessor::requestVideoDataAndThumbnailData(QMVideo* video, const QUrl& assetURL, Completion completion)
{
    // Every path ends in the completion once, with none unless the import
    // handed the video back.
    const auto once = std::make_shared<QMOnceCallback<QMVideo*>>(std::move(completion), std::tuple<QMVideo*>(nullptr));
    platform::ManagedObjectContext* context = video ? video->managedObjectContext() : nullptr;
    const QMResult<QUrl> temporary = tempFileURL();
    if (!context || !temporary) {
        // Even this early failure is reported through the main queue, so the completion doesn't
        // run inside the call itself.
        platform::DispatchQueue::main().async([once] { (*once)(nullptr); });
        return;
    }
    // The suffix is compared without regard to case: "clip.MP4" is stored as mp4, while any other
    // suffix becomes mov. The stored type and the container chosen below come from the same flag
    // and must stay in step.
    const bool mpeg4 = QFileInfo(assetURL.path()).suffix().toLower() == QLatin1String("mp4");
    const QString storedType = mpeg4 ? QStringLiteral("mp4") : QStringLiteral("mov");
    const QString preset = exportPreset(assetURL);
    platform::av::MovieExportSettings settings;
    settings.container = mpeg4 ? platform::av::MovieContainer::MPEG4 : platform::av::MovieContainer::QuickTime;
    // With passthrough, fitInside stays unset and no size limit is requested.
    if (preset != QMVideoExportPresets::passthrough)
        settings.fitInside = QMVideoExportPresets::presetDimensions(preset);
    // A preferred preset named by quality is exported as it is; so is a
    // movie whose size is unknown but whose preset has none either.
    const QString identifier = video->identifier().isEmpty() ? QStringLiteral("???") : video->identifier();
    const QString temporaryPath = temporary->toLocalFile();
    // Each path after the export has started must call this before finishing, or the temporary
    // movie stays on disk.
    const auto removeTemporary = [temporaryPath] { QFile::remove(temporaryPath); };
    const bool keepOnFailure = keepsVideoOnFailure;

    // The context is held weakly, so a long export doesn't keep it alive. The video is a plain
    // pointer and must not be used until the check inside the context below.
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([=, weakContext = context->weakRef()] {
            QElapsedTimer timer;
            timer.start();
            // The export's own outcome is not looked at: a failed export
            // leaves no movie, which the import refuses.
            (void)platform::av::engine().exportMovie(assetURL.toLocalFile(), temporaryPath, settings);
            QMLogInfo("%@",
                QStringLiteral("Transcoding video for %1 took %2s")
                    .arg(identifier, QString::number(double(timer.elapsed()) / 1000.0, 'f', 2)));
            platform::DispatchQueue::main().async([=] {
                const auto pinned = weakContext.lock();
                if (!pinned) {
                    removeTemporary();
                    (*once)(nullptr);
                    return;
                }
                platform::ManagedObjectContext* videoContext = pinned.get();
                videoContext->perform([=] {
                    // The order matters: membership is tested by pointer value alone, and only a
                    // video still registered is dereferenced for isDeleted(). It may have been
                    // released or deleted during the export.
                    if (!videoContext->registeredObjects().contains(video) || video->isDeleted()) {
                        removeTemporary();
                        (*once)(nullptr);
                        return;
                    }
                    video->processVideo(
                        QUrl::fromLocalFile(temporaryPath), storedType,
                        [=](QMVideo* processed, std::optional<QMError>) {
                            // The temporary movie is the import's source, so it is removed only
                            // once the import reports back. The import's error is dropped here;
                            // the caller learns the outcome only from the video it receives.
                            removeTemporary();
                            (*once)(processed);
                        },
                        keepOnFailure);
                });
            });
        });
}

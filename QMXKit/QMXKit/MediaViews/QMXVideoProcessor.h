#pragma once
// The kit's side of turning a movie into a video of an entry: the
// "Processing Video" sheet over a window, the video's creation in the
// right context, the core processing (QMVideoProcessor), and the closing
// of its own sheet before the caller's completion. A sheet the caller
// already shows (the pasteboard import's) only gets the label; the caller
// closes it.
//
// Cancel on the processor's own sheet closes it and sets didCancel; the
// processing runs on and the completion still comes with its result: the
// caller that cares (the pasteboard import) reads didCancel and drops the
// video.
//
// Main thread only; the completion runs on the video context's queue (the
// main queue for the main context).

#include "qmxkit_export.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMVideo;

class QMXKIT_EXPORT QMXVideoProcessor : public std::enable_shared_from_this<QMXVideoProcessor> {
public:
    using Completion = std::function<void(QMVideo* video)>;

    static std::shared_ptr<QMXVideoProcessor> make();
    // A processor showing its sheet over `window` (none without a window).
    static std::shared_ptr<QMXVideoProcessor> displayedIn(QWidget* window);

    const std::shared_ptr<QMXWaitForPromiseDragSheetController>& progressSheetController() const
    {
        return m_progressSheetController;
    }
    // The sheet's label becomes "Processing Video" on the main queue.
    void setProgressSheetController(std::shared_ptr<QMXWaitForPromiseDragSheetController> controller);
    QPointer<QWidget> progressSheetWindow;
    bool didCancel() const { return m_didCancel; }
    bool shouldDismissSelf() const { return m_shouldDismissSelf; }

    void displayProgressSheet();
    void dismissProgressSheet();

    // The core processing of `assetURL` into `video`; an own sheet is
    // closed before `completion` gets the video or none.
    void requestVideoDataAndThumbnailData(QMVideo* video, const QUrl& assetURL, Completion completion);
    // A new video in `context` (with the photo-library identifier and the
    // media source when given), then as requestVideoDataAndThumbnailData.
    void processVideoAsset(const QUrl& assetURL, platform::ManagedObjectContext& context,
        const std::optional<QString>& localIdentifier, const std::optional<QString>& mediaSource,
        Completion completion);

private:
    QMXVideoProcessor() = default;

    std::shared_ptr<QMXWaitForPromiseDragSheetController> m_progressSheetController;
    bool m_didCancel = false;
    bool m_shouldDismissSelf = false;
};

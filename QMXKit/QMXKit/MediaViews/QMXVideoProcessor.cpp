// Turning a movie into an entry's video: the "Processing Video" sheet, the video's creation and
// core processing.
#include "QMXKit/MediaViews/QMXVideoProcessor.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoProcessor.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

// Creates a video in an object context, has the core fill it from a movie file, and can show a
// progress sheet meanwhile. Instances come from make, because the methods call shared_from_this
// and so need a shared owner. Callbacks hold the processor strongly while work runs, whereas the
// sheet's handler holds it weakly.
std::shared_ptr<QMXVideoProcessor> QMXVideoProcessor::make()
{
    return std::shared_ptr<QMXVideoProcessor>(new QMXVideoProcessor());
}

std::shared_ptr<QMXVideoProcessor> QMXVideoProcessor::displayedIn(QWidget* window)
{
    std::shared_ptr<QMXVideoProcessor> processor = make();
    // The window has to be set first: displayProgressSheet does nothing without it.
    processor->progressSheetWindow = window;
    processor->displayProgressSheet();
    return processor;
}

void QMXVideoProcessor::setProgressSheetController(std::shared_ptr<QMXWaitForPromiseDragSheetController> controller)
{
    m_progressSheetController = std::move(controller);
    if (!m_progressSheetController)
        return;
    // The label is set later on the main queue; if the sheet has gone by then, the block does
    // nothing.
    std::weak_ptr<QMXWaitForPromiseDragSheetController> weak = m_progressSheetController;
    platform::DispatchQueue::main().async([weak] {
        if (const auto sheet = weak.lock())
            sheet->setText(QMXKitLocalizedString(
                QStringLiteral("Processing Video"), QStringLiteral("Set progress label to Processing Video")));
    });
}

void QMXVideoProcessor::displayProgressSheet()
{
    if (!progressSheetWindow)
        return;
    setProgressSheetController(std::make_shared<QMXWaitForPromiseDragSheetController>());
    // The processor owns the sheet and the sheet owns this handler, so strong pointers here would
    // form a cycle and neither would be freed.
    std::weak_ptr<QMXVideoProcessor> weak = shared_from_this();
    std::weak_ptr<QMXWaitForPromiseDragSheetController> sheet = m_progressSheetController;
    m_progressSheetController->setCompletionHandler([weak, sheet](platform::ModalResponse response) {
        if (response == platform::ModalResponseOK)
            return;
        if (const auto self = weak.lock())
            self->m_didCancel = true;
        if (const auto controller = sheet.lock())
            controller->dismissSheet();
    });
    // Marks the sheet as the processor's own. A sheet handed in through setProgressSheetController
    // leaves this false and is not closed when processing ends.
    m_shouldDismissSelf = true;
    m_progressSheetController->presentOverWindow(progressSheetWindow);
}

void QMXVideoProcessor::dismissProgressSheet()
{
    if (!m_progressSheetController)
        return;
    // Closing by this method counts as a cancel, whoever calls it.
    m_didCancel = true;
    m_progressSheetController->dismissSheet();
}

void QMXVideoProcessor::requestVideoDataAndThumbnailData(QMVideo* video, const QUrl& assetURL, Completion completion)
{
    const std::shared_ptr<QMXVideoProcessor> self = shared_from_this();
    QMVideoProcessor core;
    core.requestVideoDataAndThumbnailData(video, assetURL, [self, completion](QMVideo* processed) {
        // The sheet goes before the completion runs, so anything the completion shows does not
        // meet it.
        if (self->m_shouldDismissSelf && self->m_progressSheetController)
            self->m_progressSheetController->dismissSheet();
        if (completion)
            completion(processed);
    });
}

void QMXVideoProcessor::processVideoAsset(const QUrl& assetURL, platform::ManagedObjectContext& context,
    const std::optional<QString>& localIdentifier, const std::optional<QString>& mediaSource, Completion completion)
{
    const std::shared_ptr<QMXVideoProcessor> self = shared_from_this();
    // The insertion runs on the context's own queue. The context is captured by reference and has
    // to outlive the block.
    context.perform([self, assetURL, &context, localIdentifier, mediaSource, completion] {
        QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
        // A missing value leaves the attribute untouched, while an empty string that is present is
        // still written.
        if (localIdentifier)
            video->setAppleLocalIdentifier(*localIdentifier);
        if (mediaSource)
            video->setMediaSource(*mediaSource);
        self->requestVideoDataAndThumbnailData(video, assetURL, completion);
    });
}

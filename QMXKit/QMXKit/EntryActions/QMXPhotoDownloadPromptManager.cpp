// The prompt before media-needing actions: download missing media now with progress, or go on
// without them.
#include "QMXKit/EntryActions/QMXPhotoDownloadPromptManager.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/QMSyncer.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>

#include <atomic>

namespace {

// Asks before an action that needs media, and reports through one completion whether the action
// may go on. Showing the prompt first looks for missing attachments; if there are none, the
// completion runs at once. Otherwise a sheet opens whose first button starts the download and
// stays open, while progress updates the button's title. The end of the download closes the sheet
// with the first button's response, so every way out of the sheet meets in sheetEnded. The manager
// holds itself while the sheet is up, and the requester, clock and window provider are
// process-wide slots that replace the defaults when set.
QMXPhotoDownloadPromptManager::MediaRequester& mediaRequester()
{
    static QMXPhotoDownloadPromptManager::MediaRequester requester;
    return requester;
}

std::shared_ptr<QMClock>& throttleClock()
{
    static std::shared_ptr<QMClock> clock;
    return clock;
}

std::function<QWidget*()>& windowProvider()
{
    static std::function<QWidget*()> provider;
    return provider;
}

std::shared_ptr<QMNSProgress> requestMediaDownload(const QMMediaDownloadRequest& request)
{
    if (mediaRequester())
        return mediaRequester()(request);
    // A null result means that no download was started, because there is no syncer or it gave no
    // progress; the caller then goes on as if the download had succeeded.
    const std::shared_ptr<QMNetServices> services = QMNetServices::s();
    const std::shared_ptr<QMSyncer> syncer = services ? services->syncer() : nullptr;
    return syncer ? syncer->requestMedia(request) : nullptr;
}

QWidget* promptWindow()
{
    if (windowProvider())
        return windowProvider()();
    if (QWidget* main = platform::CommandRouter::mainWindow())
        return main;
    // Without a main window, any visible top-level window can carry the sheet.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->isVisible())
            return widget;
    }
    return nullptr;
}

QString downloadingLabel()
{
    return QMXKitLocalizedString(QStringLiteral("Downloading"),
        QStringLiteral("Label next to a download progress indicator for downloading photos"));
}

} // namespace

QMXPhotoDownloadPromptManager::QMXPhotoDownloadPromptManager(Passkey, QMMediaDownloadRequest request)
    : m_request(std::move(request))
{
}

QMXPhotoDownloadPromptManager::~QMXPhotoDownloadPromptManager() = default;

// Instances are made as shared pointers because showing the prompt calls shared_from_this, which
// throws on an object no shared_ptr owns.
std::shared_ptr<QMXPhotoDownloadPromptManager> QMXPhotoDownloadPromptManager::initWithMediaDownloadRequest(
    QMMediaDownloadRequest request)
{
    return std::make_shared<QMXPhotoDownloadPromptManager>(Passkey(), std::move(request));
}

void QMXPhotoDownloadPromptManager::setMediaRequester(MediaRequester requester)
{
    mediaRequester() = std::move(requester);
}

std::shared_ptr<QMNSProgress> QMXPhotoDownloadPromptManager::requestMedia(const QMMediaDownloadRequest& request)
{
    return requestMediaDownload(request);
}

void QMXPhotoDownloadPromptManager::setThrottleClock(std::shared_ptr<QMClock> clock)
{
    throttleClock() = std::move(clock);
}

void QMXPhotoDownloadPromptManager::setWindowProvider(std::function<QWidget*()> provider)
{
    windowProvider() = std::move(provider);
}

QString QMXPhotoDownloadPromptManager::downloadingTitle(double fraction)
{
    // Clamped first, then rounded to the nearest whole percent: 0.456 gives 45.6 + 0.5 and so 46,
    // and 1.2 gives 100. The number and the percent sign follow the user's locale.
    const int percent = int(std::clamp(fraction, 0.0, 1.0) * 100.0 + 0.5);
    return QStringLiteral("%1 (%2%3)").arg(downloadingLabel(), QLocale().toString(percent), QLocale().percent());
}

void QMXPhotoDownloadPromptManager::showDownloadPromptWithContext(
    platform::ManagedObjectContext& context, Completion completion)
{
    QList<platform::ManagedObjectID> missing;
    // The lookup fills a local by reference, which works because performAndWait returns only once
    // the block has run.
    context.performAndWait([&] { missing = m_request.attachmentIDsNeedingDownload(context); });
    if (missing.isEmpty()) {
        if (completion)
            completion(true);
        return;
    }
    QWidget* window = promptWindow();
    // With nowhere to show the question, the action goes ahead without the missing media.
    if (!window) {
        if (completion)
            completion(true);
        return;
    }

    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("PhotoDownloadPrompt"));
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Download Media?"),
        QStringLiteral("Title for an alert warning user that some images, audios, & videos haven't been downloaded")));
    alert->setInformativeText(QMXKitLocalizedString(
        QStringLiteral("Some selected media are not currently stored on this device. Would you like to download them "
                       "now before continuing?"),
        QStringLiteral("Message for an alert warning user that some media hasn't been downloaded.")));
    // The order in which buttons are added sets their response codes: sheetEnded reads the first
    // as the download, the second as proceeding, and anything else as cancelling.
    QPushButton* download = alert->addButton(
        QMXKitLocalizedString(QStringLiteral("Download now"), QStringLiteral("Button that downloads photos now")));
    // "Download now" starts the download instead of closing the prompt; the
    // end of the download closes it as that button would have.
    QObject::disconnect(download, &QPushButton::clicked, nullptr, nullptr);
    const std::weak_ptr<QMXPhotoDownloadPromptManager> weakSelf = weak_from_this();
    QObject::connect(download, &QPushButton::clicked, alert, [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->downloadMissingPhotos();
    });
    m_finishedDownloadingHandler = [weakSelf](bool success) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        // The result is stored before the sheet is closed, since sheetEnded reads it once the
        // first button's response arrives.
        self->m_returnValue = success;
        platform::DispatchQueue::main().async([weakSelf] {
            const auto self = weakSelf.lock();
            // The user may have closed the sheet while this block was waiting, so it must still be
            // open before it is ended here.
            if (self && self->m_alert && !self->m_ended)
                self->m_alert->done(int(platform::AlertFirstButtonReturn));
        });
    };
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Proceed Anyway"),
        QStringLiteral("Message for a button to continue exporting content, even with some photos missing")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Button to dismiss alert")));

    m_alert = alert;
    m_downloadButton = download;
    m_completion = std::move(completion);
    m_ended = false;
    // The caller may drop its reference as soon as this method returns; this one lasts until the
    // sheet ends.
    m_keepAlive = shared_from_this();
    alert->beginSheetModal(
        window, [self = m_keepAlive](platform::ModalResponse response) { self->sheetEnded(response); });
}

void QMXPhotoDownloadPromptManager::sheetEnded(long response)
{
    if (m_ended)
        return;
    m_ended = true;
    // The observation goes before the cancel below, so that cancelling is not reported back as the
    // end of the download.
    m_progressObservation.reset();
    bool proceed = false;
    // The first button's response comes from the end of the download, so the stored result
    // decides. "Proceed Anyway" goes on without the media and "Cancel" does not; both stop a
    // running download.
    if (response == platform::AlertFirstButtonReturn) {
        proceed = m_returnValue;
    } else {
        if (m_progress)
            m_progress->cancel();
        proceed = response == platform::AlertSecondButtonReturn;
    }
    m_finishedDownloadingHandler = nullptr;
    if (m_alert)
        m_alert->deleteLater();
    // Moved out before the call, so the completion runs once and the manager holds no state of
    // this prompt if it is shown again from inside it.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    // The completion may start the action, which may outlive the prompt.
    const std::shared_ptr<QMXPhotoDownloadPromptManager> keep = std::move(m_keepAlive);
    if (completion)
        completion(proceed);
}

void QMXPhotoDownloadPromptManager::finishedDownloading(bool success)
{
    if (m_finishedDownloadingHandler)
        m_finishedDownloadingHandler(success);
}

void QMXPhotoDownloadPromptManager::downloadMissingPhotos()
{
    m_progress = requestMediaDownload(m_request);
    // Nothing to wait for, so the sheet closes and the action proceeds.
    if (!m_progress) {
        finishedDownloading(true);
        return;
    }
    if (!m_downloadButton || !m_alert) {
        QMXLogWarn("Somehow, the download button has already disappeared. Oh well?");
        return;
    }
    // The blocks below can outlast the prompt, so they hold the manager weakly and look it up
    // again when they run.
    const std::weak_ptr<QMXPhotoDownloadPromptManager> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self || !self->m_downloadButton)
            return;
        self->m_downloadButton->setText(downloadingTitle(0));
        self->m_downloadButton->setEnabled(false);
        if (self->m_alert)
            self->m_alert->adjustSize();
    });

    // The latest fraction, written from any thread; the title follows it at
    // most five times a second.
    auto fraction = std::make_shared<std::atomic<float>>(0.0f);
    const std::shared_ptr<QMBlockThrottle> throttle = QMBlockThrottle::create(
        platform::DispatchQueue::main(), 0.2,
        [weakSelf, fraction] {
            const float value = fraction->load();
            const auto self = weakSelf.lock();
            // Zero is skipped because the title already shows 0% from the start of the download.
            if (value == 0.0f || !self || !self->m_downloadButton)
                return;
            self->m_downloadButton->setText(downloadingTitle(value));
            if (self->m_alert && self->m_alert->isVisible())
                self->m_alert->adjustSize();
        },
        throttleClock());
    // Held weakly so that the observer does not keep alive the progress it is attached to.
    const std::weak_ptr<QMNSProgress> weakProgress = m_progress;
    m_progressObservation
        = m_progress->observeFractionCompleted([weakSelf, weakProgress, fraction, throttle](double value) {
              // The value is stored before the work is scheduled, so the throttled block reads
              // this fraction or a newer one. If 0.31, 0.35 and 0.42 arrive within one interval,
              // the title can go straight to 42%.
              fraction->store(float(value));
              throttle->scheduleWork();
              const auto progress = weakProgress.lock();
              const bool cancelled = progress && progress->isCancelled();
              // A cancelled download may stop short of 1.0, so the fraction alone would not show
              // that it has ended.
              if (value >= 1.0 || cancelled || (progress && progress->isFinished())) {
                  platform::DispatchQueue::main().async([weakSelf, cancelled] {
                      const auto self = weakSelf.lock();
                      // Several reports can meet the end condition, each queuing this block. The
                      // first one clears the observation and the later ones stop here, as they do
                      // once the sheet has ended.
                      if (!self || !self->m_progressObservation)
                          return;
                      self->m_progressObservation.reset();
                      self->finishedDownloading(!cancelled);
                  });
              }
          });
}

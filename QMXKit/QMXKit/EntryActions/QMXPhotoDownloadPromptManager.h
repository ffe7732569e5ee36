#pragma once
// Before an action that needs the media of entries as files (an export,
// opening entries in another application, printing), asks whether to
// download the media that are not on this device: "Download now" (the
// button then shows the progress and the prompt closes itself when the
// download ends), "Proceed Anyway" or "Cancel". The completion is called
// exactly once: true to go on with the action, false to stop.
//
// Without missing media, or without any window to show the prompt on, the
// completion gets true at once. A download the sync machinery does not
// start (no sync running) counts as finished.
//
// The prompt keeps the manager alive while it shows; callers need not.
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"

#include "platform/ui/Alert.h"

#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

class QMClock;
class QMNSProgress;
class QWidget;

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_EXPORT QMXPhotoDownloadPromptManager : public std::enable_shared_from_this<QMXPhotoDownloadPromptManager> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Completion = std::function<void(bool proceed)>;
    // Starts the download of a request; none when nothing was started.
    using MediaRequester = std::function<std::shared_ptr<QMNSProgress>(const QMMediaDownloadRequest& request)>;

    QMXPhotoDownloadPromptManager(Passkey, QMMediaDownloadRequest request);
    ~QMXPhotoDownloadPromptManager();
    static std::shared_ptr<QMXPhotoDownloadPromptManager> initWithMediaDownloadRequest(QMMediaDownloadRequest request);

    const QMMediaDownloadRequest& mediaDownloadRequest() const { return m_request; }
    platform::Alert* alert() const { return m_alert.data(); }
    QPushButton* downloadButton() const { return m_downloadButton.data(); }
    const std::shared_ptr<QMNSProgress>& mediaDownloadProgress() const { return m_progress; }

    void showDownloadPromptWithContext(platform::ManagedObjectContext& context, Completion completion);
    // The download button's action.
    void downloadMissingPhotos();

    // The text of the download button while downloading: "Downloading (42%)".
    static QString downloadingTitle(double fraction);

    // The running sync's media downloads by default (none without one);
    // tests put theirs. Empty restores the default.
    static void setMediaRequester(MediaRequester requester);
    // Starts the download of `request` through the media requester above,
    // without a prompt (the entry pane asks so for the entry it shows).
    static std::shared_ptr<QMNSProgress> requestMedia(const QMMediaDownloadRequest& request);
    // The clock of the title throttle; null: the system clock.
    static void setThrottleClock(std::shared_ptr<QMClock> clock);
    // The window the prompt shows on; the main window, else the first
    // visible window, by default.
    static void setWindowProvider(std::function<QWidget*()> provider);

private:
    void finishedDownloading(bool success);
    void sheetEnded(long response);

    QMMediaDownloadRequest m_request;
    QPointer<platform::Alert> m_alert;
    QPointer<QPushButton> m_downloadButton;
    std::function<void(bool)> m_finishedDownloadingHandler;
    bool m_returnValue = false;
    bool m_ended = false;
    Completion m_completion;
    std::shared_ptr<QMNSProgress> m_progress;
    std::shared_ptr<void> m_progressObservation;
    std::shared_ptr<QMXPhotoDownloadPromptManager> m_keepAlive;
};

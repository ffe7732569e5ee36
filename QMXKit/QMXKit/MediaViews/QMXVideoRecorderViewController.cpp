// The video recorder window: live preview, elapsed time against the limit, record, pause, devices
// and saving.
#include "QMXKit/MediaViews/QMXVideoRecorderViewController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"
#include "QMXKit/MediaViews/QMXRecordButton.h"
#include "QMXKit/MediaViews/QMXVideoPreviewView.h"
#include "QMXKit/MediaViews/QMXVideoProcessor.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/foundation/Files/TemporaryFiles.h"
#include "platform/ui/Alert.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The window a message about the recording goes over once the recorder has
// hidden itself: the one behind it, else any other window shown.
QWidget* windowBehind(QWidget* recorder, QWidget* preferred)
{
    if (preferred && preferred->isVisible())
        return preferred;
    // With no preferred window, the first visible top-level one that is neither popup nor tooltip
    // is taken. With none at all the result is null, and tellRecordingNotKept then just writes its
    // log line.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != recorder && top->isVisible() && top->isWindow() && top->windowType() != Qt::Popup
            && top->windowType() != Qt::ToolTip)
            return top;
    return nullptr;
}

// A recording the entry could not take is said so, not dropped in silence:
// over the length limit with the limit alert, else with the reason unknown.
void tellRecordingNotKept(QWidget* window, const QUrl& movie)
{
    QMXLogError("Mac Video Recorder - the recording %@ did not become a video", movie.toLocalFile());
    if (!window)
        return;
    // The movie's length is checked again here, as the failed processing gives no reason of its
    // own.
    if (!QMVideo::videoLengthPermittedFrom(movie)) {
        QMXAttachmentLimitAlerts::maxVideoLengthAlert(window, { movie.fileName() });
        return;
    }
    auto* alert = new platform::Alert(window);
    // The alert belongs to the window behind, not to the recorder, which closes right after this
    // call. It deletes itself when dismissed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("The video could not be added to the entry."),
        QStringLiteral("Alert title when a recorded video could not be made an attachment")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("OK")));
    alert->displayForWindow(window);
}

} // namespace

// Builds the controls and timers but opens no device: the session begins with startSession. Record
// and device buttons stay disabled until sessionDidStart.
QMXVideoRecorderViewController::QMXVideoRecorderViewController(QWidget* parent)
    : QWidget(parent)
    , m_previewView(new QMXVideoPreviewView(this))
    , m_timestampLabel(new QLabel(this))
    , m_recordButton(new QMXRecordButton(this))
    , m_deviceButton(new QToolButton(this))
    , m_doneButton(new QPushButton(QMXKitLocalizedString(QStringLiteral("Done")), this))
{
    setObjectName(QStringLiteral("QMXVideoRecorderViewController"));
    QMEventTrackingManager::trackScreenViewed(QStringLiteral("video_recorder"));
    m_maximumVideoDuration = double(QMXPrefs::sharedPrefs().videoMaxLengthSeconds());
    // A negative limit means no limit and shows as "--:--"; 300 seconds shows as "05:00".
    m_formattedMaximumDuration
        = m_maximumVideoDuration < 0 ? QStringLiteral("--:--") : formattedDuration(m_maximumVideoDuration);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_previewView, 1);
    auto* controls = new QHBoxLayout;
    // Digits of equal width keep the label from shifting as the time counts up; its usual point
    // size is kept.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(m_timestampLabel->font().pointSizeF());
    m_timestampLabel->setFont(digits);
    m_timestampLabel->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Recording time")));
    controls->addWidget(m_timestampLabel);
    controls->addStretch(1);
    m_recordButton->setEnabled(false);
    controls->addWidget(m_recordButton);
    controls->addStretch(1);
    m_deviceButton->setIcon(
        QIcon::fromTheme(QStringLiteral("camera-web"), style()->standardIcon(QStyle::SP_ComputerIcon)));
    m_deviceButton->setAccessibleName(QMXKitLocalizedString(QStringLiteral("Switch video or audio device")));
    m_deviceButton->setToolTip(m_deviceButton->accessibleName());
    m_deviceButton->setAutoRaise(true);
    m_deviceButton->setEnabled(false);
    controls->addWidget(m_deviceButton);
    m_doneButton->setAccessibleName(m_doneButton->text());
    m_doneButton->setDefault(true);
    controls->addWidget(m_doneButton);
    layout->addLayout(controls);

    connect(m_recordButton, &QToolButton::clicked, this, &QMXVideoRecorderViewController::recordButtonClicked);
    connect(m_deviceButton, &QToolButton::clicked, this, &QMXVideoRecorderViewController::deviceButtonClicked);
    connect(m_doneButton, &QPushButton::clicked, this, &QMXVideoRecorderViewController::doneClicked);

    // One alert for a burst of device news.
    m_deviceAlertTimer.setSingleShot(true);
    m_deviceAlertTimer.setInterval(deviceAlertDebounceMilliseconds);
    connect(&m_deviceAlertTimer, &QTimer::timeout, this, [this] {
        showAlert(QMXKitLocalizedString(QStringLiteral("No video or audio devices found")),
            QMXKitLocalizedString(QStringLiteral(
                "There doesn't appear to be both a camera and a microphone connected to this computer.")));
    });
    // Runs from startRecording until the recorder reports recordingStarted. If that report does
    // not come in time, the alert is shown and dismissing it closes the window.
    m_sessionStartTimeout.setSingleShot(true);
    m_sessionStartTimeout.setInterval(sessionStartTimeoutMilliseconds);
    connect(&m_sessionStartTimeout, &QTimer::timeout, this, [this] {
        showAlert(QMXKitLocalizedString(QStringLiteral("Failed to Start Recording")),
            QMXKitLocalizedString(QStringLiteral(
                "There was a problem starting your recording. Please check your audio and video devices.")),
            [this] { closeWindow(); });
    });
    refreshTimestamp();
}

QMXVideoRecorderViewController::~QMXVideoRecorderViewController()
{
    // This calls the builder's own release(), not that of unique_ptr, so the builder is still
    // deleted along with this object.
    if (m_inputPickerMenuBuilder)
        m_inputPickerMenuBuilder->release();
    // The recorder is a member and is destroyed after this body. Without the disconnect, a signal
    // sent during its shutdown would reach an object already partly torn down.
    if (m_recorder)
        disconnect(m_recorder.get(), nullptr, this, nullptr);
}

QMXVideoRecorderViewController* QMXVideoRecorderViewController::makeWindow(
    QMXVideoRecorderViewControllerDelegate* delegate, QMEntry* entry)
{
    // Without a parent the widget is a window of its own, and with WA_DeleteOnClose it deletes
    // itself on closing, so the caller must not keep a plain pointer past that. It is returned
    // neither shown nor started.
    auto* controller = new QMXVideoRecorderViewController;
    controller->setDelegate(delegate);
    controller->setEntry(entry);
    controller->setWindowTitle(QMXKitLocalizedString(QStringLiteral("Record Video")));
    controller->setAttribute(Qt::WA_DeleteOnClose);
    controller->resize(640, 440);
    return controller;
}

QMXVideoInputPickerMenuBuilder& QMXVideoRecorderViewController::inputPickerMenuBuilder()
{
    if (!m_inputPickerMenuBuilder)
        m_inputPickerMenuBuilder = std::make_unique<QMXVideoInputPickerMenuBuilder>(this);
    return *m_inputPickerMenuBuilder;
}

platform::Alert* QMXVideoRecorderViewController::visibleAlert() const
{
    // showAlert and askToKeepVideo make their alerts children of this widget, which is how they
    // are found here.
    for (platform::Alert* alert : findChildren<platform::Alert*>())
        if (alert->isVisible())
            return alert;
    return nullptr;
}

QString QMXVideoRecorderViewController::formattedDuration(double seconds)
{
    // Unlike the player's format there is no hours field and minutes are padded: 65.9 gives
    // "01:05" and 3725 gives "62:05".
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("--:--");
    const qint64 total = qint64(seconds);
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

// ---- Session ----

void QMXVideoRecorderViewController::startSession()
{
    // A running session is left alone. A recorder that exists but is not running is reused, so its
    // signals are connected once, in the block below.
    if (m_recorder && m_recorder->isSessionRunning())
        return;
    if (!m_recorder) {
        QMResult<std::unique_ptr<platform::VideoRecorder>> made = platform::VideoRecorder::make();
        if (!made) {
            QMXLogError("Mac Video Recorder - %@", made.error().localizedDescription());
            // There is no recorder yet at this point, so this leads to the delayed "no devices"
            // alert rather than the question about keeping a video.
            handleNoDeviceConnected();
            return;
        }
        m_recorder = std::move(*made);
        platform::VideoRecorder* recorder = m_recorder.get();
        connect(recorder, &platform::VideoRecorder::sessionDidStart, this,
            &QMXVideoRecorderViewController::sessionDidStart);
        connect(recorder, &platform::VideoRecorder::previewFrame, m_previewView, &QMXVideoPreviewView::showFrame);
        // Stopping the timeout is essential: if it ran on, a recording in good order would get the
        // failure alert.
        connect(recorder, &platform::VideoRecorder::recordingStarted, this, [this] {
            m_sessionStartTimeout.stop();
            refreshRecordButton();
        });
        connect(recorder, &platform::VideoRecorder::recordingPaused, this,
            &QMXVideoRecorderViewController::refreshRecordButton);
        connect(recorder, &platform::VideoRecorder::recordingResumed, this,
            &QMXVideoRecorderViewController::refreshRecordButton);
        connect(
            recorder, &platform::VideoRecorder::durationChanged, this, &QMXVideoRecorderViewController::setElapsedTime);
        // The file is just logged; the insertion later uses m_movieFileURL, the path given to
        // record().
        connect(recorder, &platform::VideoRecorder::didFinishRecording, this,
            [this](const QUrl& file, const QString& error) {
                QMXLogInfo("Delegate Callback For Mac Video Recorder Finished For File (%@)", file.toLocalFile());
                recordingFinished(error);
            });
        connect(recorder, &platform::VideoRecorder::deviceConnected, this,
            &QMXVideoRecorderViewController::captureDeviceWasConnected);
        connect(recorder, &platform::VideoRecorder::deviceDisconnected, this,
            &QMXVideoRecorderViewController::captureDeviceWasDisconnected);
    }
    // A missing or refused device is logged and the other is still tried, so the preview can work
    // without a microphone. Whether recording is possible is judged after the loop.
    for (const bool video : { true, false }) {
        const std::optional<platform::CaptureDevice> device = preferredOrDefaultDevice(video);
        if (!device) {
            QMXLogError("%@",
                video ? QStringLiteral("Can't get video device for an unknown reason.")
                      : QStringLiteral("Can't get audio device for an unknown reason."));
            continue;
        }
        // Set on the recorder directly, not through switchDevice, so that a default chosen at
        // startup does not overwrite the user's stored device.
        const QMStatus added = video ? m_recorder->setCamera(*device) : m_recorder->setMicrophone(*device);
        if (!added)
            QMXLogError("Can't get the AVCaptureDeviceInput for %@ device because (%@)",
                video ? QStringLiteral("video") : QStringLiteral("audio"), added.error().localizedDescription());
    }
    m_previewView->updateVideoMirroring();
    m_recorder->startSession();
    if (!hasValidAVDeviceInputs())
        handleNoDeviceConnected();
}

void QMXVideoRecorderViewController::sessionDidStart()
{
    // Recording needs both devices, but the device button is enabled regardless, so that a missing
    // one can be chosen.
    m_recordButton->setEnabled(hasValidAVDeviceInputs());
    m_deviceButton->setEnabled(true);
}

std::optional<platform::CaptureDevice> QMXVideoRecorderViewController::preferredOrDefaultDevice(bool video) const
{
    if (!m_recorder)
        return std::nullopt;
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The stored device wins if it is connected now, otherwise the system default is used, which
    // may be none. An empty stored ID matches nothing.
    const QString stored = video ? prefs.videoRecorderVideoDeviceID() : prefs.videoRecorderAudioDeviceID();
    for (const platform::CaptureDevice& device : video ? m_recorder->cameras() : m_recorder->microphones())
        if (!stored.isEmpty() && device.uniqueID == stored)
            return device;
    return video ? m_recorder->defaultCamera() : m_recorder->defaultMicrophone();
}

bool QMXVideoRecorderViewController::hasValidAVDeviceInputs() const
{
    if (!m_recorder)
        return false;
    const std::optional<platform::CaptureDevice> camera = m_recorder->camera();
    const std::optional<platform::CaptureDevice> microphone = m_recorder->microphone();
    // A device can still be selected after it was unplugged, so each must also be in the
    // recorder's current list.
    return camera && microphone && m_recorder->cameras().contains(*camera)
        && m_recorder->microphones().contains(*microphone);
}

void QMXVideoRecorderViewController::switchVideoDevice(const platform::CaptureDevice& device)
{
    switchDevice(device, true);
}

void QMXVideoRecorderViewController::switchAudioDevice(const platform::CaptureDevice& device)
{
    switchDevice(device, false);
}

void QMXVideoRecorderViewController::switchDevice(const platform::CaptureDevice& device, bool video)
{
    if (!m_recorder)
        return;
    // On failure the method returns before the preference is written, so a device that could not
    // be used is not remembered. The automatic switches on connecting and disconnecting come
    // through here too, and their choice is stored as well.
    const QMStatus switched = video ? m_recorder->setCamera(device) : m_recorder->setMicrophone(device);
    if (!switched) {
        QMXLogError("Can't get the AVCaptureDeviceInput for video or audio device because (%@)",
            switched.error().localizedDescription());
        return;
    }
    m_previewView->updateVideoMirroring();
    QMEventTrackingManager::trackButtonTapped(video ? QStringLiteral("video_recorder_switch_video_input")
                                                    : QStringLiteral("video_recorder_switch_audio_input"));
    if (video)
        QMXPrefs::sharedPrefs().setVideoRecorderVideoDeviceID(device.uniqueID);
    else
        QMXPrefs::sharedPrefs().setVideoRecorderAudioDeviceID(device.uniqueID);
    // Once the maximum length is reached, changing the device must not enable recording again.
    m_recordButton->setEnabled(hasValidAVDeviceInputs() && !m_maximumReached);
}

void QMXVideoRecorderViewController::handleNoDeviceConnected()
{
    m_recordButton->setEnabled(false);
    // With something already recorded the user decides its fate; cancelling the question leaves
    // the window open. Otherwise nothing can be lost, and a plain alert is enough.
    if (m_recorder && m_recorder->recordedDuration() > 0) {
        refreshRecordButton();
        askToKeepVideo(
            QMXKitLocalizedString(QStringLiteral("One of the devices used for recording has been disconnected. Would "
                                                 "you like to keep your current video recording?")),
            [this](KeepChoice choice) {
                if (choice == KeepChoice::keep)
                    closeWindowAndInsertVideo();
                else if (choice == KeepChoice::discard)
                    closeWindow();
            });
        return;
    }
    // Starting a running timer begins its interval anew, so the alert appears after the last of
    // several quick device changes.
    m_deviceAlertTimer.start();
}

void QMXVideoRecorderViewController::captureDeviceWasConnected()
{
    // Devices are not exchanged in the middle of a recording.
    if (!m_recorder || m_recorder->isRecording())
        return;
    // Just a selection that is missing or no longer listed is replaced; plugging in a second
    // camera does not take over from a working one.
    if (!m_recorder->camera() || !m_recorder->cameras().contains(*m_recorder->camera()))
        if (const std::optional<platform::CaptureDevice> camera = preferredOrDefaultDevice(true))
            switchDevice(*camera, true);
    if (!m_recorder->microphone() || !m_recorder->microphones().contains(*m_recorder->microphone()))
        if (const std::optional<platform::CaptureDevice> microphone = preferredOrDefaultDevice(false))
            switchDevice(*microphone, false);
    m_recordButton->setEnabled(hasValidAVDeviceInputs() && !m_maximumReached);
}

void QMXVideoRecorderViewController::captureDeviceWasDisconnected(const platform::CaptureDevice& device)
{
    if (!m_recorder || m_recorder->isRecording())
        return;
    for (const bool video : { true, false }) {
        const std::optional<platform::CaptureDevice> active = video ? m_recorder->camera() : m_recorder->microphone();
        // Losing a device that is not in use needs no action.
        if (!active || active->uniqueID != device.uniqueID)
            continue;
        const std::optional<platform::CaptureDevice> replacement = preferredOrDefaultDevice(video);
        // The preferred or default device may still be the one just removed, so a replacement with
        // the same ID is refused and treated as none.
        if (replacement && replacement->uniqueID != device.uniqueID) {
            switchDevice(*replacement, video);
        } else {
            QMXLogError("%@",
                video ? QStringLiteral("Can't get video device for an unknown reason.")
                      : QStringLiteral("Can't get mic/audio device for an unknown reason."));
            handleNoDeviceConnected();
        }
        return;
    }
}

// ---- Recording ----

void QMXVideoRecorderViewController::recordButtonClicked()
{
    if (!m_recorder)
        return;
    // The file URL marks whether a recording was begun. Once it is set, clicks just resume or
    // pause that one file, and a click while the recorder is still starting does nothing. Paused
    // is tested before recording, so a recorder that reports both resumes.
    if (!m_movieFileURL) {
        // Nothing records without both a camera and a microphone.
        if (!hasValidAVDeviceInputs())
            return;
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_record"));
        startRecording();
    } else if (m_recorder->isPaused()) {
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_record"));
        m_recorder->resume();
    } else if (m_recorder->isRecording()) {
        QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_pause"));
        m_recorder->pause();
    }
}

void QMXVideoRecorderViewController::startRecording()
{
    // The file name is fixed, so a new folder for each recording keeps them apart. If the folder
    // cannot be made, the URL stays unset and the next click tries again.
    QMResult<QString> folder = platform::TemporaryFiles::createDirectory(QStringLiteral("video-recording.XXXXXX"));
    if (!folder) {
        QMXLogError("Mac Video Recorder - %@", folder.error().localizedDescription());
        return;
    }
    m_movieFileURL = QUrl::fromLocalFile(*folder + QStringLiteral("/recording.mp4"));
    QMXLogInfo("Mac Video Recorder - Temp Video Path: (%@)", m_movieFileURL->toLocalFile());
    m_recordButton->setButtonState(QMXRecordButton::State::Starting);
    // The timer starts before record(), so that a recordingStarted sent during that call already
    // finds it running and stops it.
    m_sessionStartTimeout.start();
    m_recorder->record(*m_movieFileURL);
}

void QMXVideoRecorderViewController::refreshRecordButton()
{
    // Everything that is not actively recording shows as Paused, which also ends the Starting
    // state.
    const bool recording = m_recorder && m_recorder->isRecording() && !m_recorder->isPaused();
    m_recordButton->setButtonState(recording ? QMXRecordButton::State::Recording : QMXRecordButton::State::Paused);
    m_recordButton->setEnabled(hasValidAVDeviceInputs() && !m_maximumReached);
}

void QMXVideoRecorderViewController::setElapsedTime(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_elapsedTime = seconds;
    refreshTimestamp();
    // With a limit of 300, a report of 299.9 passes and 300.0 stops the recording. A negative
    // limit skips the check, and m_maximumReached keeps the alert from coming again with later
    // reports.
    if (m_maximumVideoDuration >= 0 && m_elapsedTime >= m_maximumVideoDuration && m_recordButton->isEnabled()
        && !m_maximumReached) {
        // Set before pause(), because recordingPaused leads to refreshRecordButton, which would
        // otherwise enable the button again.
        m_maximumReached = true;
        m_recordButton->setEnabled(false);
        if (m_recorder)
            m_recorder->pause();
        showAlert(QMXKitLocalizedString(QStringLiteral("Maximum duration reached")),
            QMXKitLocalizedString(QStringLiteral("Your recording has reached the maximum allowed duration.")));
    }
}

void QMXVideoRecorderViewController::refreshTimestamp()
{
    // For example "01:05 / 05:00" after 65 seconds with a limit of 300.
    m_timestampLabel->setText(formattedDuration(m_elapsedTime) + QStringLiteral(" / ") + m_formattedMaximumDuration);
}

void QMXVideoRecorderViewController::deviceButtonClicked()
{
    std::unique_ptr<QMenu> menu = inputPickerMenuBuilder().makeMenu(this);
    if (!menu)
        return;
    QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_device_picker"));
    // popup() returns at once, so the menu must outlive this method; it is released from the
    // unique_ptr and deletes itself when closed.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(m_deviceButton->mapToGlobal(QPoint(m_deviceButton->width(), 0)));
}

// ---- Finishing ----

void QMXVideoRecorderViewController::doneClicked()
{
    QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_done"));
    saveAndClose();
}

void QMXVideoRecorderViewController::saveAndClose()
{
    // While recording, stop() is asked for and the insertion follows from recordingFinished, when
    // the file is complete. A recording already ended is inserted directly, and with nothing
    // recorded the window just closes.
    if (m_recorder && m_recorder->recordedDuration() > 0) {
        if (m_recorder->isRecording())
            m_recorder->stop(); // the finish callback goes on
        else
            closeWindowAndInsertVideo();
        return;
    }
    closeWindow();
}

void QMXVideoRecorderViewController::recordingFinished(const QString& error)
{
    // An error alone does not discard the movie: while both devices are still present it goes on
    // to insertion, where a file that yields no video is reported. An error with a device missing
    // leads to handleNoDeviceConnected, which asks whether to keep what was recorded.
    if (error.isEmpty() || hasValidAVDeviceInputs()) {
        closeWindowAndInsertVideo();
        return;
    }
    QMXLogError("Mac Video Recorder file output ended with error %@", error);
    handleNoDeviceConnected();
}

void QMXVideoRecorderViewController::closeWindow()
{
    // Must be set before close(), since closeEvent asks windowShouldClose, which would otherwise
    // question the user again.
    m_closing = true;
    if (QWidget* top = window())
        top->close();
}

void QMXVideoRecorderViewController::closeWindowAndInsertVideo()
{
    // The window goes only once the video is made (it keeps the processor's sheet parent alive).
    m_closing = true;
    if (QWidget* top = window())
        top->hide();
    // Each way out below sends videoInserted first and closes second, because closing clears the
    // delegate and, for a window from makeWindow, deletes this object.
    if (!m_movieFileURL || !m_delegate || !m_entry) {
        emit videoInserted(false);
        closeWindow();
        return;
    }
    const QUrl movie = *m_movieFileURL;
    // The delegate may take the movie itself; then no processor is started and no attachment is
    // added here.
    if (m_delegate->shouldInsertRecordedVideo(movie, m_entry)) {
        m_delegate->insertRecordedVideo(movie, m_entry);
        emit videoInserted(true);
        closeWindow();
        return;
    }
    // The delegate may name a different entry from m_entry; the video is created in the context of
    // the entry it returns.
    QMEntry* entry = m_delegate->entryForRecordedVideo(m_entry);
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    if (!context) {
        emit videoInserted(false);
        closeWindow();
        return;
    }
    // If no other window is active, this is null and the processing runs without a sheet.
    QWidget* mainWindow = QApplication::activeWindow() != window() ? QApplication::activeWindow() : nullptr;
    const std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::displayedIn(mainWindow);
    QPointer<QMXVideoRecorderViewController> self(this);
    QPointer<QWidget> behind = mainWindow;
    // The recorder and the window behind are held weakly and may vanish during processing. The
    // processor is kept alive by the capture, while entry and context are plain pointers that must
    // stay valid until the completion.
    processor->processVideoAsset(movie, *context, std::nullopt, QMLoggedMediaSource::videoRecorder(),
        [self, processor, entry, context, behind, movie](QMVideo* video) {
            const bool ok = video != nullptr;
            if (video) {
                // The video is attached before the save, so that both the video and its place in
                // the entry are stored together.
                entry->appendAttachments({ video });
                saveIfPossible(*context);
                // A delegate that inserts the movie itself reports it there.
                QMEventTrackingManager::trackAttachmentAdded(video, QMAttachmentSource::videoRecorder);
            } else {
                if (processor->progressSheetController())
                    processor->dismissProgressSheet();
                // The recorder is hidden but still exists, so it is named here to be left out of
                // the search for a window.
                tellRecordingNotKept(windowBehind(self ? self->window() : nullptr, behind), movie);
            }
            if (self) {
                emit self->videoInserted(ok);
                self->closeWindow();
            }
        });
}

void QMXVideoRecorderViewController::askToKeepVideo(const QString& message, std::function<void(KeepChoice)> answer)
{
    auto* alert = new platform::Alert(this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowTitle(QMXKitLocalizedString(QStringLiteral("Keep Video Recording?")));
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Keep Video Recording?")));
    alert->setInformativeText(message);
    // The order of the buttons carries the meaning: the first added answers keep, the second
    // discard, and any other response counts as cancel. Reordering them means changing the mapping
    // below.
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Keep Video")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Discard")));
    QMXAttachmentLimitAlerts::addCancelButton(*alert);
    alert->beginSheetModal(window(), [answer = std::move(answer)](platform::ModalResponse response) {
        answer(response == platform::AlertFirstButtonReturn     ? KeepChoice::keep
                : response == platform::AlertSecondButtonReturn ? KeepChoice::discard
                                                                : KeepChoice::cancel);
    });
}

void QMXVideoRecorderViewController::showAlert(const QString& title, const QString& message, std::function<void()> then)
{
    auto* alert = new platform::Alert(this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowTitle(title);
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButton(QMXKitLocalizedString(QStringLiteral("OK")));
    // The call returns while the alert is still open; `then` runs after it is dismissed and may be
    // empty.
    alert->beginSheetModal(window(), [then = std::move(then)](platform::ModalResponse) {
        if (then)
            then();
    });
}

bool QMXVideoRecorderViewController::windowShouldClose()
{
    // closeWindow and closeWindowAndInsertVideo have already settled the matter, so there is no
    // second question.
    if (m_closing)
        return true;
    QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_window_close"));
    if (!m_recorder || !m_recorder->isRecording())
        return true;
    // Paused so that nothing more is recorded while the question is open. After a cancel it stays
    // paused, and the record button resumes it.
    m_recorder->pause();
    askToKeepVideo(QMXKitLocalizedString(QStringLiteral("Would you like to keep your current video recording?")),
        [this](KeepChoice choice) {
            switch (choice) {
            case KeepChoice::keep:
                QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_window_close_keep"));
                saveAndClose();
                break;
            case KeepChoice::discard:
                QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_window_close_discard"));
                // After a discard, the recorder's finish signal must not reach recordingFinished,
                // which would insert the very video the user gave up.
                if (m_recorder)
                    disconnect(m_recorder.get(), &platform::VideoRecorder::didFinishRecording, this, nullptr);
                closeWindow();
                break;
            case KeepChoice::cancel:
                QMEventTrackingManager::trackButtonTapped(QStringLiteral("video_recorder_window_close_cancel"));
                break;
            }
        });
    // The answer comes later, so this close is refused for now; keep and discard close the window
    // themselves afterwards.
    return false;
}

void QMXVideoRecorderViewController::closeEvent(QCloseEvent* event)
{
    if (!windowShouldClose()) {
        event->ignore();
        return;
    }
    // Told once the close is certain, not when it is refused. Clearing the pointer keeps anything
    // that still arrives from calling a delegate that may be gone.
    if (m_delegate)
        m_delegate->videoRecorderWillClose();
    m_delegate = nullptr;
    QWidget::closeEvent(event);
}

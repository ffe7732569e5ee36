#pragma once
// Records a video with the computer's camera and microphone into an entry,
// in a window of its own: a live preview, the elapsed time against the
// preference videoMaxLengthSeconds, the record button (record, pause,
// resume), the device button with the camera and microphone menu, and
// Done. The cameras and microphones last chosen are kept by their unique
// identifier (videoRecorderVideoDeviceID, videoRecorderAudioDeviceID),
// else the system's defaults are used. Without both a camera and a
// microphone the record button stays off and "No video or audio devices
// found" says why (once for a burst of device news). Done or Keep Video
// closes the window and hands the movie to the delegate or makes it a
// video of the entry through the video processor; closing the window
// while recording asks first. The alerts are sheets on the recorder's
// window. The recorder never deletes its movie file: the processor copies
// it into the store.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/MediaViews/QMXVideoInputPickerMenuBuilder.h"

#include "platform/capture/VideoRecorder.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QMEntry;
class QMXRecordButton;
class QMXVideoPreviewView;
class QPushButton;
class QToolButton;
namespace platform {
class Alert;
}

class QMXKIT_EXPORT QMXVideoRecorderViewControllerDelegate {
public:
    virtual ~QMXVideoRecorderViewControllerDelegate() = default;
    virtual void videoRecorderWillClose() = 0;
    // The entry that receives the video (another one when `entry` is in the Trash).
    virtual QMEntry* entryForRecordedVideo(QMEntry* entry) = 0;
    // True when the delegate inserts the movie itself.
    virtual bool shouldInsertRecordedVideo(const QUrl& movie, QMEntry* entry) = 0;
    virtual void insertRecordedVideo(const QUrl& movie, QMEntry* entry) = 0;
};

class QMXKIT_EXPORT QMXVideoRecorderViewController : public QWidget, public QMXVideoInputPickerMenuDelegate {
    Q_OBJECT
public:
    explicit QMXVideoRecorderViewController(QWidget* parent = nullptr);
    ~QMXVideoRecorderViewController() override;

    // A window of its own (deleted when closed) recording into `entry`.
    static QMXVideoRecorderViewController* makeWindow(QMXVideoRecorderViewControllerDelegate* delegate, QMEntry* entry);

    QMXVideoRecorderViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QMXVideoRecorderViewControllerDelegate* delegate) { m_delegate = delegate; }
    QMEntry* entry() const { return m_entry; }
    void setEntry(QMEntry* entry) { m_entry = entry; }

    // Makes the recorder, chooses the devices and starts the preview;
    // nothing while a session runs.
    void startSession();

    QMXVideoPreviewView* previewView() const override { return m_previewView; }
    QLabel* timestampLabel() const { return m_timestampLabel; }
    QMXRecordButton* recordButton() const { return m_recordButton; }
    QToolButton* deviceButton() const { return m_deviceButton; }
    QPushButton* doneButton() const { return m_doneButton; }
    platform::VideoRecorder* recorder() const override { return m_recorder.get(); }
    std::optional<QUrl> movieFileURL() const { return m_movieFileURL; }
    double elapsedTime() const { return m_elapsedTime; }
    double maximumVideoDuration() const { return m_maximumVideoDuration; }
    // The alert on show now (the no-devices, maximum, keep-video or start alert).
    platform::Alert* visibleAlert() const;
    QMXVideoInputPickerMenuBuilder& inputPickerMenuBuilder();

    void recordButtonClicked();
    void deviceButtonClicked();
    void doneClicked();
    // The user's close: asks first while something is recorded.
    bool windowShouldClose();

    void switchVideoDevice(const platform::CaptureDevice& device) override;
    void switchAudioDevice(const platform::CaptureDevice& device) override;
    bool hasValidAVDeviceInputs() const;
    // "mm:ss"; "--:--" for what is no time.
    static QString formattedDuration(double seconds);

    // The no-devices alert waits this long for more device news.
    static constexpr int deviceAlertDebounceMilliseconds = 500;
    static constexpr int sessionStartTimeoutMilliseconds = 30000;

signals:
    // The movie was made a video of the entry (or the delegate took it).
    void videoInserted(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sessionDidStart();
    std::optional<platform::CaptureDevice> preferredOrDefaultDevice(bool video) const;
    void switchDevice(const platform::CaptureDevice& device, bool video);
    void handleNoDeviceConnected();
    void captureDeviceWasConnected();
    void captureDeviceWasDisconnected(const platform::CaptureDevice& device);
    void startRecording();
    void refreshRecordButton();
    void setElapsedTime(double seconds);
    void refreshTimestamp();
    void recordingFinished(const QString& error);
    void saveAndClose();
    void closeWindowAndInsertVideo();
    void closeWindow();
    enum class KeepChoice { keep, discard, cancel };
    void askToKeepVideo(const QString& message, std::function<void(KeepChoice)> answer);
    void showAlert(const QString& title, const QString& message, std::function<void()> then = {});

    QMXVideoRecorderViewControllerDelegate* m_delegate = nullptr;
    QMEntry* m_entry = nullptr;
    std::unique_ptr<QMXVideoInputPickerMenuBuilder> m_inputPickerMenuBuilder;
    QMXVideoPreviewView* m_previewView;
    QLabel* m_timestampLabel;
    QMXRecordButton* m_recordButton;
    QToolButton* m_deviceButton;
    QPushButton* m_doneButton;
    QString m_formattedMaximumDuration;
    double m_maximumVideoDuration = -1;
    QTimer m_deviceAlertTimer;
    QTimer m_sessionStartTimeout;
    std::unique_ptr<platform::VideoRecorder> m_recorder;
    std::optional<QUrl> m_movieFileURL;
    double m_elapsedTime = 0;
    bool m_closing = false;
    bool m_maximumReached = false;
};

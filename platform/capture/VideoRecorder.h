#pragma once
// A recorder of the computer's camera and microphone into one movie file,
// with a live preview: the cameras and microphones there are, the ones in
// use (chosen by their unique identifier), the preview's frames, record
// (start, pause, resume, stop), the duration recorded so far, and news of
// devices coming and going. The system's recording code talks to this
// interface; QtVideoRecorder implements it over QtMultimedia, tests install
// fakes that record from a synthetic source. Recorders are made through the
// installed factory.
//
// Main thread only. Times are seconds.

#include "platform_capture_export.h"
#include "platform/foundation/QMError.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// A recorder that could not be made, or a device it could not use.
enum VideoRecorderErrorCode : int;
inline const QMErrorDomainOf<VideoRecorderErrorCode> VideoRecorderErrorDomain
    = QStringLiteral("QMVideoRecorderErrorDomain");
enum VideoRecorderErrorCode : int {
    VideoRecorderUnavailableError = 1, // the program installed no recorder
    VideoRecorderDeviceNotConnectedError = 2,
    VideoRecorderCameraFailedError = 3,
};

struct CaptureDevice {
    QString uniqueID;
    QString localizedName;
    bool operator==(const CaptureDevice& other) const { return uniqueID == other.uniqueID; }
};

class PLATFORM_CAPTURE_EXPORT VideoRecorder : public QObject {
    Q_OBJECT
public:
    // The devices there are now, in the system's order, and its defaults.
    virtual QList<CaptureDevice> cameras() const = 0;
    virtual QList<CaptureDevice> microphones() const = 0;
    virtual std::optional<CaptureDevice> defaultCamera() const = 0;
    virtual std::optional<CaptureDevice> defaultMicrophone() const = 0;

    // The inputs in use; none until set. Setting fails (and keeps the
    // input in use) for a device that is not there or cannot be opened.
    virtual std::optional<CaptureDevice> camera() const = 0;
    virtual std::optional<CaptureDevice> microphone() const = 0;
    virtual QMStatus setCamera(const CaptureDevice& device) = 0;
    virtual QMStatus setMicrophone(const CaptureDevice& device) = 0;

    // Starts the preview; sessionDidStart follows.
    virtual void startSession() = 0;
    virtual bool isSessionRunning() const = 0;

    // Starts recording into `file` (an MPEG-4 movie); recordingStarted follows.
    virtual void record(const QUrl& file) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the recording; didFinishRecording follows once the file is complete.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    virtual bool isPaused() const = 0;
    virtual double recordedDuration() const = 0;

    using Factory = std::function<QMResult<std::unique_ptr<VideoRecorder>>()>;
    // Installs how recorders are made; the last installed wins.
    static void setFactory(Factory factory);
    // An error only when no factory is installed: a recorder without
    // devices is made, and tells so through its empty lists.
    static QMResult<std::unique_ptr<VideoRecorder>> make();

signals:
    void sessionDidStart();
    void previewFrame(const QImage& frame);
    void recordingStarted();
    void recordingPaused();
    void recordingResumed();
    void durationChanged(double seconds);
    // The file is complete; `error` is empty when recording went well.
    void didFinishRecording(const QUrl& file, const QString& error);
    void deviceConnected(const platform::CaptureDevice& device);
    void deviceDisconnected(const platform::CaptureDevice& device);
};

} // namespace platform

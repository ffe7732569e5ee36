#pragma once
// The video recorder over QtMultimedia: a capture session of a QCamera and a
// QAudioInput, a QVideoSink whose frames are the preview, and a
// QMediaRecorder writing H.264 and AAC into an MPEG-4 file. The devices are
// QMediaDevices' video and audio inputs (unique identifier: the device's
// id); their lists changing is told as devices connected and disconnected.
// On a machine without a camera or microphone the lists are empty and
// choosing a device fails: never a crash.

#include "platform_capture_qt_export.h"
#include "platform/capture/VideoRecorder.h"

class QAudioInput;
class QCamera;
class QMediaCaptureSession;
class QMediaDevices;
class QMediaRecorder;
class QVideoSink;

namespace platform {

class PLATFORM_CAPTURE_QT_EXPORT QtVideoRecorder final : public VideoRecorder {
    Q_OBJECT
public:
    QtVideoRecorder();
    ~QtVideoRecorder() override;
    // Makes every VideoRecorder::make a QtVideoRecorder.
    static void install();

    QList<CaptureDevice> cameras() const override;
    QList<CaptureDevice> microphones() const override;
    std::optional<CaptureDevice> defaultCamera() const override;
    std::optional<CaptureDevice> defaultMicrophone() const override;
    std::optional<CaptureDevice> camera() const override { return m_camera; }
    std::optional<CaptureDevice> microphone() const override { return m_microphone; }
    QMStatus setCamera(const CaptureDevice& device) override;
    QMStatus setMicrophone(const CaptureDevice& device) override;
    void startSession() override;
    bool isSessionRunning() const override { return m_running; }
    void record(const QUrl& file) override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool isRecording() const override;
    bool isPaused() const override;
    double recordedDuration() const override;

private:
    void tellDeviceChanges(const QList<CaptureDevice>& before, const QList<CaptureDevice>& after);

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QMediaRecorder> m_recorder;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_cameraInput;
    std::unique_ptr<QAudioInput> m_audioInput;
    std::unique_ptr<QMediaDevices> m_devices;
    std::optional<CaptureDevice> m_camera;
    std::optional<CaptureDevice> m_microphone;
    QList<CaptureDevice> m_knownCameras;
    QList<CaptureDevice> m_knownMicrophones;
    QUrl m_file;
    bool m_running = false;
    bool m_started = false;
};

} // namespace platform

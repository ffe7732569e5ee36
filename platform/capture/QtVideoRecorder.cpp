// The QtMultimedia video recorder: camera and microphone lists and changes, the preview sink, and
// H.264 and AAC recording.
#include "platform/capture/QtVideoRecorder.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

namespace {

// The id becomes text the same way in setCamera(), which compares the two; change one conversion
// and chosen devices are no longer found.
CaptureDevice deviceOf(const QCameraDevice& camera)
{
    return { QString::fromUtf8(camera.id()), camera.description() };
}

CaptureDevice deviceOf(const QAudioDevice& microphone)
{
    return { QString::fromUtf8(microphone.id()), microphone.description() };
}

} // namespace

void QtVideoRecorder::install()
{
    // No device is looked for here, so making a recorder succeeds on a machine without a camera or
    // microphone.
    VideoRecorder::setFactory([]() -> QMResult<std::unique_ptr<VideoRecorder>> {
        return std::unique_ptr<VideoRecorder>(new QtVideoRecorder);
    });
}

// Wires recorder and sink to the session, then turns Qt's notifications into this class's signals.
// No camera or microphone is attached until setCamera() or setMicrophone() succeeds. The session
// is the first member, so it is destroyed after the objects it points to.
QtVideoRecorder::QtVideoRecorder()
    : m_session(std::make_unique<QMediaCaptureSession>())
    , m_recorder(std::make_unique<QMediaRecorder>())
    , m_sink(std::make_unique<QVideoSink>())
    , m_devices(std::make_unique<QMediaDevices>())
{
    QMediaFormat format;
    format.setFileFormat(QMediaFormat::MPEG4);
    format.setVideoCodec(QMediaFormat::VideoCodec::H264);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(format);
    m_recorder->setVideoResolution(QSize(1920, 1080));
    m_session->setRecorder(m_recorder.get());
    m_session->setVideoSink(m_sink.get());
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // A sink can report an empty frame, for instance when its source goes away; those are not
        // shown as a preview.
        if (frame.isValid())
            emit previewFrame(frame.toImage());
    });
    connect(m_recorder.get(), &QMediaRecorder::durationChanged, this,
        [this](qint64 ms) { emit durationChanged(ms / 1000.0); });
    connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
        switch (state) {
        case QMediaRecorder::RecordingState:
            // Qt reports the same state for a start and for a resume, so m_started tells them
            // apart. Record, pause, resume, stop gives recordingStarted, recordingPaused,
            // recordingResumed, didFinishRecording, and m_started is false again.
            if (m_started) {
                emit recordingResumed();
            } else {
                m_started = true;
                emit recordingStarted();
            }
            break;
        case QMediaRecorder::PausedState:
            emit recordingPaused();
            break;
        case QMediaRecorder::StoppedState:
            if (m_started) {
                // Cleared before the signal, so a slot that starts the next recording at once gets
                // recordingStarted, not recordingResumed.
                m_started = false;
                emit didFinishRecording(
                    m_file, m_recorder->error() == QMediaRecorder::NoError ? QString() : m_recorder->errorString());
            }
            break;
        }
    });
    // The lists are filled before any change is listened for; compared with empty lists, the first
    // change would announce every device already present as newly connected.
    m_knownCameras = cameras();
    m_knownMicrophones = microphones();
    connect(m_devices.get(), &QMediaDevices::videoInputsChanged, this, [this] {
        const QList<CaptureDevice> now = cameras();
        // std::exchange stores the new list and hands over the old one, so the stored list is
        // already current when the signals go out.
        tellDeviceChanges(std::exchange(m_knownCameras, now), now);
    });
    connect(m_devices.get(), &QMediaDevices::audioInputsChanged, this, [this] {
        const QList<CaptureDevice> now = microphones();
        tellDeviceChanges(std::exchange(m_knownMicrophones, now), now);
    });
}

QtVideoRecorder::~QtVideoRecorder()
{
    // No signals from a recorder that goes away.
    disconnect(m_recorder.get(), nullptr, this, nullptr);
    disconnect(m_sink.get(), nullptr, this, nullptr);
    // Null until a camera has been chosen.
    if (m_cameraInput)
        m_cameraInput->stop();
}

// Devices compare by uniqueID alone, so a changed name is no news. With A and B before and B and C
// after, C is told as connected first, then A as disconnected.
void QtVideoRecorder::tellDeviceChanges(const QList<CaptureDevice>& before, const QList<CaptureDevice>& after)
{
    for (const CaptureDevice& device : after)
        if (!before.contains(device))
            emit deviceConnected(device);
    for (const CaptureDevice& device : before)
        if (!after.contains(device))
            emit deviceDisconnected(device);
}

QList<CaptureDevice> QtVideoRecorder::cameras() const
{
    QList<CaptureDevice> devices;
    for (const QCameraDevice& camera : QMediaDevices::videoInputs())
        devices.append(deviceOf(camera));
    return devices;
}

QList<CaptureDevice> QtVideoRecorder::microphones() const
{
    QList<CaptureDevice> devices;
    for (const QAudioDevice& microphone : QMediaDevices::audioInputs())
        devices.append(deviceOf(microphone));
    return devices;
}

std::optional<CaptureDevice> QtVideoRecorder::defaultCamera() const
{
    const QCameraDevice camera = QMediaDevices::defaultVideoInput();
    // Qt answers with a null device when there is none; that becomes an empty optional.
    return camera.isNull() ? std::nullopt : std::optional<CaptureDevice>(deviceOf(camera));
}

std::optional<CaptureDevice> QtVideoRecorder::defaultMicrophone() const
{
    const QAudioDevice microphone = QMediaDevices::defaultAudioInput();
    return microphone.isNull() ? std::nullopt : std::optional<CaptureDevice>(deviceOf(microphone));
}

// Finds the device by its identifier among those present now; the name serves only the error
// message. Until the new camera has passed its error check nothing is switched, so a failure
// leaves the old one in use.
QMStatus QtVideoRecorder::setCamera(const CaptureDevice& device)
{
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(camera.id()) != device.uniqueID)
            continue;
        auto input = std::make_unique<QCamera>(camera);
        if (input->error() != QCamera::NoError)
            return QMError::withDescription(
                VideoRecorderErrorDomain, VideoRecorderCameraFailedError, input->errorString());
        // The session moves to the new camera before the old one is stopped and then destroyed by
        // the assignment below, so it is not left pointing at a deleted object.
        m_session->setCamera(input.get());
        if (m_cameraInput)
            m_cameraInput->stop();
        m_cameraInput = std::move(input);
        // Before startSession() the camera stays off; startSession() turns it on later.
        if (m_running)
            m_cameraInput->start();
        m_camera = device;
        return {};
    }
    return QMError::withDescription(VideoRecorderErrorDomain, VideoRecorderDeviceNotConnectedError,
        QStringLiteral("The camera “%1” is not connected.").arg(device.localizedName));
}

QMStatus QtVideoRecorder::setMicrophone(const CaptureDevice& device)
{
    for (const QAudioDevice& microphone : QMediaDevices::audioInputs()) {
        if (QString::fromUtf8(microphone.id()) != device.uniqueID)
            continue;
        auto input = std::make_unique<QAudioInput>(microphone);
        // Same order as for the camera: the assignment on the next line destroys the previous
        // input, so the session must have left it by then. An audio input has no start of its own,
        // so m_running plays no part.
        m_session->setAudioInput(input.get());
        m_audioInput = std::move(input);
        m_microphone = device;
        return {};
    }
    return QMError::withDescription(VideoRecorderErrorDomain, VideoRecorderDeviceNotConnectedError,
        QStringLiteral("The microphone “%1” is not connected.").arg(device.localizedName));
}

void QtVideoRecorder::startSession()
{
    // A repeated call does nothing and sends no second sessionDidStart.
    if (m_running)
        return;
    m_running = true;
    // The session counts as running even without a camera; one chosen later is started by
    // setCamera().
    if (m_cameraInput)
        m_cameraInput->start();
    emit sessionDidStart();
}

void QtVideoRecorder::record(const QUrl& file)
{
    // Kept because didFinishRecording reports this URL when the recorder stops.
    m_file = file;
    m_recorder->setOutputLocation(file);
    m_recorder->record();
}

void QtVideoRecorder::pause()
{
    if (m_recorder->recorderState() == QMediaRecorder::RecordingState)
        m_recorder->pause();
}

void QtVideoRecorder::resume()
{
    // QMediaRecorder::record() both starts and continues, so without this test resuming a stopped
    // recorder would begin a new recording.
    if (m_recorder->recorderState() == QMediaRecorder::PausedState)
        m_recorder->record();
}

void QtVideoRecorder::stop()
{
    m_recorder->stop();
}

bool QtVideoRecorder::isRecording() const
{
    // Paused counts as recording, so isRecording() and isPaused() are both true during a pause.
    return m_recorder->recorderState() != QMediaRecorder::StoppedState;
}

bool QtVideoRecorder::isPaused() const
{
    return m_recorder->recorderState() == QMediaRecorder::PausedState;
}

double QtVideoRecorder::recordedDuration() const
{
    // From milliseconds to seconds, as in the durationChanged signal: 1500 gives 1.5.
    return m_recorder->duration() / 1000.0;
}

} // namespace platform

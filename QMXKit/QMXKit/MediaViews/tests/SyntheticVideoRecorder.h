/*
 * Stands in for a real recorder by keeping all of its state in plain members and answering each
 * command with the matching signal. A test fills the device lists, either directly or through the
 * installed factory, then drives session, record, pause, resume and stop as the code under test
 * would. Time is a counter that grows only while a recording runs unpaused, and stop turns that
 * counter into the length of the movie it writes. Session start, recording start and finish are
 * announced from the event loop, so a test must let events run before it expects those signals.
 */
#pragma once
// A video recorder over a synthetic source, for tests: cameras and
// microphones the test lists (and plugs in or out), preview frames of a
// plain colour, and on stop a real MPEG-4 movie of the recorded length
// (ten frames a second) written where the recorder was asked to record.
// The recorded time moves only when the test says (advance).

#include "platform/av/tests/AVFixtures.h"
#include "platform/capture/VideoRecorder.h"

#include <QTimer>

class SyntheticVideoRecorder : public platform::VideoRecorder {
public:
    QList<platform::CaptureDevice> cameraList;
    QList<platform::CaptureDevice> microphoneList;
    int records = 0;
    int pauses = 0;
    int stops = 0;

    QList<platform::CaptureDevice> cameras() const override { return cameraList; }
    QList<platform::CaptureDevice> microphones() const override { return microphoneList; }
    std::optional<platform::CaptureDevice> defaultCamera() const override { return first(cameraList); }
    std::optional<platform::CaptureDevice> defaultMicrophone() const override { return first(microphoneList); }
    std::optional<platform::CaptureDevice> camera() const override { return m_camera; }
    std::optional<platform::CaptureDevice> microphone() const override { return m_microphone; }
    QMStatus setCamera(const platform::CaptureDevice& device) override { return choose(cameraList, device, m_camera); }
    QMStatus setMicrophone(const platform::CaptureDevice& device) override
    {
        return choose(microphoneList, device, m_microphone);
    }
    void startSession() override
    {
        m_running = true;
        // The zero timer delivers the signals after startSession has returned, so a caller can
        // still connect in between. With the recorder as context object, nothing fires if it is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            emit sessionDidStart();
            QImage frame(320, 180, QImage::Format_RGB32);
            frame.fill(QColor(40, 120, 90));
            emit previewFrame(frame);
        });
    }
    bool isSessionRunning() const override { return m_running; }
    void record(const QUrl& file) override
    {
        m_file = file;
        m_recording = true;
        ++records;
        QTimer::singleShot(0, this, [this] { emit recordingStarted(); });
    }
    void pause() override
    {
        // A pause that changes nothing is ignored, so pauses counts only those that took effect.
        if (!m_recording || m_paused)
            return;
        m_paused = true;
        ++pauses;
        emit recordingPaused();
    }
    void resume() override
    {
        if (!m_recording || !m_paused)
            return;
        m_paused = false;
        emit recordingResumed();
    }
    void stop() override
    {
        if (!m_recording)
            return;
        // Both flags are cleared together, so a recording stopped while paused does not leave the
        // recorder paused.
        m_recording = m_paused = false;
        ++stops;
        // Adding a half rounds to the nearest frame: 1.26 seconds gives 13.1, cut to 13 frames. A
        // recording with no time in it still gets one frame.
        const int frames = std::max(1, int(m_duration * 10 + 0.5));
        // The movie is written before stop returns; only the news of it waits for the event loop.
        // A failed write is reported as a non-empty error text.
        const bool written = avfixtures::writeMovie(m_file.toLocalFile(), avfixtures::movie(64, 36, frames));
        QTimer::singleShot(0, this, [this, written] {
            emit didFinishRecording(m_file, written ? QString() : QStringLiteral("The movie could not be written."));
        });
    }
    bool isRecording() const override { return m_recording; }
    bool isPaused() const override { return m_paused; }
    double recordedDuration() const override { return m_duration; }

    // Time passes while recording and not paused.
    void advance(double seconds)
    {
        if (!m_recording || m_paused)
            return;
        m_duration += seconds;
        emit durationChanged(m_duration);
    }
    void plugIn(const platform::CaptureDevice& device, bool camera)
    {
        (camera ? cameraList : microphoneList).append(device);
        // The list has already changed here, so a slot that asks for the devices sees the new one.
        emit deviceConnected(device);
    }
    void unplug(const platform::CaptureDevice& device)
    {
        // The caller does not say which kind the device is, so both lists are searched. A device
        // already chosen stays in m_camera or m_microphone.
        cameraList.removeAll(device);
        microphoneList.removeAll(device);
        emit deviceDisconnected(device);
    }

    // Installs a factory making recorders with these devices; the last one made is `made`.
    static void install(QList<platform::CaptureDevice> cameras, QList<platform::CaptureDevice> microphones)
    {
        made = nullptr;
        // The lists are captured by value, so every recorder starts with its own copy, and
        // plugging a device into one does not alter the next.
        setFactory([cameras, microphones]() -> QMResult<std::unique_ptr<platform::VideoRecorder>> {
            auto recorder = std::make_unique<SyntheticVideoRecorder>();
            recorder->cameraList = cameras;
            recorder->microphoneList = microphones;
            // The pointer is taken before the move empties the unique_ptr. It owns nothing and is
            // valid only as long as the factory's caller keeps the recorder.
            made = recorder.get();
            return std::unique_ptr<platform::VideoRecorder>(std::move(recorder));
        });
    }
    inline static SyntheticVideoRecorder* made = nullptr;

private:
    static std::optional<platform::CaptureDevice> first(const QList<platform::CaptureDevice>& list)
    {
        return list.isEmpty() ? std::nullopt : std::optional<platform::CaptureDevice>(list.first());
    }
    static QMStatus choose(const QList<platform::CaptureDevice>& list, const platform::CaptureDevice& device,
        std::optional<platform::CaptureDevice>& chosen)
    {
        // Only a device now in the list can be chosen. On refusal the earlier choice is left as it
        // was.
        if (!list.contains(device))
            return QMError::withDescription(platform::VideoRecorderErrorDomain,
                platform::VideoRecorderDeviceNotConnectedError, QStringLiteral("Not connected."));
        chosen = device;
        return {};
    }

    std::optional<platform::CaptureDevice> m_camera;
    std::optional<platform::CaptureDevice> m_microphone;
    QUrl m_file;
    bool m_running = false;
    bool m_recording = false;
    bool m_paused = false;
    double m_duration = 0;
};

#pragma once
// The recorder over QtMultimedia: a capture session of the default
// microphone (QAudioInput) and a QMediaRecorder writing the file. Making one
// fails, never crashes, on a machine without a microphone.

#include "platform_capture_qt_export.h"
#include "platform/capture/AudioRecorder.h"

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

namespace platform {

class PLATFORM_CAPTURE_QT_EXPORT QtAudioRecorder final : public AudioRecorder {
    Q_OBJECT
public:
    ~QtAudioRecorder() override;
    static QMResult<std::unique_ptr<AudioRecorder>> make(const QUrl& url, const AudioRecorderSettings& settings);
    // Makes every AudioRecorder::make a QtAudioRecorder; available while the
    // system has a microphone.
    static void install();
    static bool hasMicrophone();

    void record() override;
    void pause() override;
    void stop() override;
    bool isRecording() const override;
    double currentTime() const override;
    QUrl url() const override { return m_url; }

private:
    QtAudioRecorder(const QUrl& url, const AudioRecorderSettings& settings);

    QUrl m_url;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
};

} // namespace platform

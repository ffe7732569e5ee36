#pragma once
// Records the computer's microphone into one audio attachment: recording
// starts when the view is shown, the pause/record button pauses and goes
// on in the same file, the stop button (only while recording) ends the
// recording and closes the window; the file (FLAC, 16 kHz, one channel, in
// the private temporary folder) is then imported into the attachment and
// the delegate told, and the speech service (its address and key are
// settings) asked for the recording's words, which become the audio's
// transcription when they come. The elapsed time shows every 0.1 seconds. Without a
// microphone the view says so and its buttons are off.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/capture/AudioRecorder.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMAudio;
class QToolButton;

class QMXKIT_EXPORT QMXAudioRecorderDelegate {
public:
    virtual ~QMXAudioRecorderDelegate() = default;
    virtual void recorderDidBeginRecording(QMAudio* audio) = 0;
    virtual void recorderDidFinishRecording(QMAudio* audio) = 0;
};

class QMXKIT_EXPORT QMXAudioRecorderViewController : public QWidget {
    Q_OBJECT
public:
    explicit QMXAudioRecorderViewController(QWidget* parent = nullptr);
    ~QMXAudioRecorderViewController() override;

    // The attachment that receives the recording; set before showing.
    QMAudio* audio() const { return m_audio; }
    void setAudio(QMAudio* audio) { m_audio = audio; }
    QMXAudioRecorderDelegate* delegate() const { return m_delegate; }
    void setDelegate(QMXAudioRecorderDelegate* delegate) { m_delegate = delegate; }

    QToolButton* pauseRecordButton() const { return m_pauseRecordButton; }
    QToolButton* stopButton() const { return m_stopButton; }
    QLabel* timeLabel() const { return m_timeLabel; }
    // Shown instead of recording on a machine without a microphone.
    QLabel* unavailableLabel() const { return m_unavailableLabel; }
    std::optional<QUrl> recordingURL() const { return m_recordingURL; }
    platform::AudioRecorder* audioRecorder() const { return m_recorder.get(); }
    bool isRecording() const { return m_recorder && m_recorder->isRecording(); }

    void pauseRecordButtonClicked();
    void stopButtonClicked();
    // "m:ss".
    static QString formattedTime(double seconds);

    // A window of its own with a recorder of `audio` as its content.
    static QWidget* makeWindow(QMAudio* audio, QMXAudioRecorderDelegate* delegate = nullptr);

signals:
    // The recording was imported into the attachment (or failed to be).
    void finishedImporting(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepareAudioRecorder();
    void record();
    void updateView();
    void updateRecorderProgress();
    void finishRecording();
    // Asks the speech service for the recording's words and stores them as
    // the audio's transcription; `done` runs on the main queue either way.
    static void transcribe(QMAudio* audio, const QUrl& file, std::function<void()> done);

    QMAudio* m_audio = nullptr;
    QMXAudioRecorderDelegate* m_delegate = nullptr;
    std::optional<QUrl> m_recordingURL;
    // The folder made for the recording; the only one its release removes.
    QString m_recordingFolder;
    std::unique_ptr<platform::AudioRecorder> m_recorder;
    QTimer m_timer;
    QToolButton* m_pauseRecordButton;
    QToolButton* m_stopButton;
    QLabel* m_timeLabel;
    QLabel* m_unavailableLabel;
};

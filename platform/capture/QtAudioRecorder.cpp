// The QtMultimedia audio recorder: its installation, the default microphone's capture session, and
// failing on a machine without one.
#include "platform/capture/QtAudioRecorder.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>

namespace platform {

namespace {

// The match is exact and case-sensitive, and every other name falls through to FLAC: "wav" gives
// Wave, while "WAV" or "ogg" gives FLAC.
QMediaFormat formatFor(const QString& name)
{
    QMediaFormat format;
    if (name == QLatin1String("wav")) {
        format.setFileFormat(QMediaFormat::Wave);
        format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    } else if (name == QLatin1String("m4a")) {
        format.setFileFormat(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    } else {
        format.setFileFormat(QMediaFormat::FLAC);
        format.setAudioCodec(QMediaFormat::AudioCodec::FLAC);
    }
    return format;
}

} // namespace

bool QtAudioRecorder::hasMicrophone()
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

void QtAudioRecorder::install()
{
    AudioRecorder::setFactory(&QtAudioRecorder::make);
    // The function itself is installed, not its result, so isAvailable() asks the system again on
    // each call and follows a microphone being plugged in or removed.
    AudioRecorder::setAvailability(&QtAudioRecorder::hasMicrophone);
}

QMResult<std::unique_ptr<AudioRecorder>> QtAudioRecorder::make(const QUrl& url, const AudioRecorderSettings& settings)
{
    // Checked before the URL, so without a microphone even a web address reports the missing
    // microphone.
    if (!hasMicrophone())
        return QMError::withDescription(
            AudioRecorderErrorDomain, AudioRecorderNoMicrophoneError, QStringLiteral("No microphone is connected."));
    if (!url.isLocalFile())
        return QMError::withDescription(AudioRecorderErrorDomain, AudioRecorderNotAFileError,
            QStringLiteral("Recordings are written to files only."));
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<AudioRecorder>(new QtAudioRecorder(url, settings));
}

// The default microphone is looked up once, here; the input is not replaced if the system's
// default changes later. The session is declared before the input and the recorder, so it is
// destroyed after both.
QtAudioRecorder::QtAudioRecorder(const QUrl& url, const AudioRecorderSettings& settings)
    : m_url(url)
    , m_session(std::make_unique<QMediaCaptureSession>())
    , m_input(std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput()))
    , m_recorder(std::make_unique<QMediaRecorder>())
{
    // The session gets plain pointers; the unique_ptr members keep ownership.
    m_session->setAudioInput(m_input.get());
    m_session->setRecorder(m_recorder.get());
    m_recorder->setMediaFormat(formatFor(settings.format));
    m_recorder->setAudioSampleRate(settings.sampleRate);
    m_recorder->setAudioChannelCount(settings.channelCount);
    m_recorder->setOutputLocation(url);
    // Pausing and resuming change the state too, but only reaching the stopped state is passed on.
    // The recorder's error is read at that moment, so success means that no error was set by then.
    connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
        if (state == QMediaRecorder::StoppedState)
            emit didFinishRecording(m_recorder->error() == QMediaRecorder::NoError);
    });
}

// The connection must go before the members do: QObject's own destructor would drop it only after
// m_recorder is destroyed, and the connected lambda reads m_recorder.
QtAudioRecorder::~QtAudioRecorder()
{
    // No finishing signal from a recorder that goes away.
    disconnect(m_recorder.get(), nullptr, this, nullptr);
}

void QtAudioRecorder::record()
{
    m_recorder->record();
}

void QtAudioRecorder::pause()
{
    m_recorder->pause();
}

void QtAudioRecorder::stop()
{
    m_recorder->stop();
}

bool QtAudioRecorder::isRecording() const
{
    // A paused recording answers false here, whereas QtVideoRecorder::isRecording() answers true.
    return m_recorder->recorderState() == QMediaRecorder::RecordingState;
}

double QtAudioRecorder::currentTime() const
{
    // Qt counts milliseconds; dividing by 1000.0 keeps the fraction, so 2500 becomes 2.5 and not
    // 2.
    return m_recorder->duration() / 1000.0;
}

} // namespace platform

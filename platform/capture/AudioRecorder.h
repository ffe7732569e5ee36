#pragma once
// A recorder of the computer's microphone into one file: record (start or
// continue), pause, stop, the time recorded so far, and a signal once the
// file is complete. The system's recording code talks to this interface;
// QtAudioRecorder implements it over QtMultimedia, tests install fakes.
// Recorders are made through the installed factory.
//
// Main thread only. Times are seconds.

#include "platform_capture_export.h"
#include "platform/foundation/QMError.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

// A recorder that could not be made.
enum AudioRecorderErrorCode : int;
inline const QMErrorDomainOf<AudioRecorderErrorCode> AudioRecorderErrorDomain
    = QStringLiteral("QMAudioRecorderErrorDomain");
enum AudioRecorderErrorCode : int {
    AudioRecorderUnavailableError = 1, // the program installed no recorder
    AudioRecorderNoMicrophoneError = 2,
    AudioRecorderNotAFileError = 3, // the target URL is no local file
};

struct AudioRecorderSettings {
    // "flac", "wav" …: the file's kind, also its extension.
    QString format = QStringLiteral("flac");
    int sampleRate = 16000;
    int channelCount = 1;
};

class PLATFORM_CAPTURE_EXPORT AudioRecorder : public QObject {
    Q_OBJECT
public:
    // Starts, or continues a paused recording into the same file.
    virtual void record() = 0;
    virtual void pause() = 0;
    // Ends the recording; didFinishRecording follows once the file is complete.
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    virtual double currentTime() const = 0;
    virtual QUrl url() const = 0;

    using Factory = std::function<QMResult<std::unique_ptr<AudioRecorder>>(
        const QUrl& url, const AudioRecorderSettings& settings)>;
    // Installs how recorders are made; the last installed wins.
    static void setFactory(Factory factory);
    // A recorder into `url`; an error when no microphone can record (or no
    // factory is installed).
    static QMResult<std::unique_ptr<AudioRecorder>> make(const QUrl& url, const AudioRecorderSettings& settings);
    // Whether a recorder could be made at all: a factory and a microphone.
    using Availability = std::function<bool()>;
    static void setAvailability(Availability availability);
    static bool isAvailable();

signals:
    // The recording stopped and its file is complete (`successfully`: it holds sound).
    void didFinishRecording(bool successfully);
};

} // namespace platform

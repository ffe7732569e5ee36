#pragma once
// A stored "Audio" record.

#include "qmcoreentities_export.h"
#include "_QMAudio.h"

#include "core/entities/Attachments/QMAttachmentStorage.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {
class DispatchQueue;
}

class QMCOREENTITIES_EXPORT QMAudio : public _QMAudio {
public:
    QString momentType() override { return QStringLiteral("audio"); }
    QMAttachmentType attachmentType() override { return QMAttachmentType::audio; }
    QString utiType() override { return UTTypeAudio; }

    // "QuillmarkAudios", "Quillmark Temp Audios",
    // "QMAudioTemporaryStorageLocationMetadataKey", "audioStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // Always "m4a" / "audio/m4a", whatever `type` holds.
    QString fileExtension() override { return QStringLiteral("m4a"); }
    QString contentType() override { return QStringLiteral("audio/m4a"); }
    // "<audio folder>/<digest>.m4a".
    QUrl dataURLForMD5(const QString& digest) override;
    static QUrl audioStorageURLForMD5(const QString& md5, platform::ManagedObjectContext& context);

    // Calls `handler` exactly once with the duration in seconds of the data
    // file, read asynchronously on a global queue; with 0 at once when the
    // audio has no data or no data URL, and with 0 after logging the warning
    // "Unable to get load audio duration. Error: <error>" when the file's
    // duration cannot be read. Call on the audio's context queue.
    void loadDurationWithHandler(std::function<void(double seconds)> handler);

    // ---- Import (QMAudioImport.cpp). Call on the audio's context queue.

    // Takes the file at `url` in by its extension (compared as it is, so
    // "MP3" is not "mp3"): "flac", "caf", "mp3" and "wav" are converted
    // (convertAudioFileToM4AFromSourceURL, completion later), "m4a" and
    // "tmp" are copied as they are (completion before returning); any other
    // extension fails with QMErrorDomain 16. `completion` may be empty.
    void importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion) override;
    using QMAttachment::importDataFromURL;
    // importAudioData.
    QMStatus importData(const QByteArray& data) override;
    // Stores MPEG-4 audio bytes as they are under their digest and finishes
    // the import; QMErrorDomain 18 without bytes, the file error when the
    // write fails (hasData then keeps its value).
    QMStatus importAudioData(const QByteArray& data);
    // Converts the sound file at `source` to mono 32 kHz AAC in an MPEG-4
    // audio file stored under the digest of the converted bytes, then
    // finishes the import. `completion` runs exactly once: at once on the
    // caller's thread when the source cannot be read or has no audio track
    // (QMErrorDomain 16), on the audio queue when the conversion fails, on
    // the context's queue otherwise.
    void convertAudioFileToM4AFromSourceURL(const QUrl& source, std::function<void(std::optional<QMError>)> completion);
    // The common end of every import: hasData set, metadata read from the
    // source file `assetURL`, the context saved (QMAudioImport.cpp).
    void handleSuccessfullyImportedAudioWithAsset(const QUrl& assetURL);
    // The importer has put the file at `url`; takes its bytes in as they
    // are (importAudioData), dropping any error.
    void processFileDataFromJSONImportWithURL(const QUrl& url);
    // The process-wide serial queue "mediaInputQueue" conversions run on.
    static platform::DispatchQueue& audioQueue();

    // ---- Metadata (QMAudioMetadata.cpp).

    // Fills fileSize, duration (only when exactly 0), date (only when unset)
    // and title from the container, sampleRate ("%0.1f kHz"), audioChannels
    // ("Mono"/"Stereo") and format (a four-letter code such as "aac" or
    // "lpcm", else the data file's extension) from the source file at
    // `assetURL`, and a title from its base name when it is not the data
    // file itself and no ".tmp" file. `completion` runs on the context's
    // queue once the duration is in. Nothing without a data URL.
    void addMetadataFromOriginalAsset(const QUrl& assetURL, std::function<void()> completion);
    // The first 50 characters of `text` as the title.
    void addTitleFrom(const QString& text);
    // A recording starts now: date, creationDevice (this host's name) and
    // recordingDevice (`device`, else this host's name; "" without either).
    void didBeginRecordingFromRecordingDevice(const std::optional<QString>& device);

    // The creation date recorded in the file at `url`, if any.
    static std::optional<QDateTime> creationDateForAudioURL(const QUrl& url);

    // ---- Recordings (QMAudioRecording.cpp).
    // date + duration; setting it sets duration to the seconds from date.
    QDateTime audioEndTime();
    void setAudioEndTime(const QDateTime& end);
    // The data file's bytes; none without a data URL or when it cannot be
    // read (a warning is logged).
    std::optional<QByteArray> audioData();
    // The duration as minutes and seconds ("1:05", "12:00"); "0:00" for none.
    QString formattedDuration();
    // The title from the current time in the user's short time style,
    // behind a watch symbol for a recording made on a watch. Not saved.
    void addTitleWithCurrentTime(bool fromWatch);
    // The same for the range from `start` to `end`.
    void addTitleWithStartAndEndTimes(bool fromWatch, const QDateTime& start, const QDateTime& end);

    static QMAudio* existingAudioWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);

    // Each audio embed of `text` in order, with the recording it names in
    // `context` (null when it does not resolve).
    static void enumerateEmbeddedAudiosInEntryText(const QString& text, platform::ManagedObjectContext* context,
        const std::function<void(qsizetype location, qsizetype length, const QUrl& url, QMAudio* audio)>& block);
};

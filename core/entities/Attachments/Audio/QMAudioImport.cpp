// Taking sound files and bytes in as an audio recording's data file: MPEG-4
// audio is stored as it is, other formats are converted to mono 32 kHz AAC
// first. Files are named by the digest of what is stored.

#include "core/entities/Attachments/Import/QMAttachmentImportTracking.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/QMDigestNamedFiles.h"

#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Scheduling/QMOnceCallback.h"

#include "platform/av/AVEngine.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <memory>

namespace {

// A sound that cannot be taken in: an unknown extension, a source without
// audio, a conversion failing without an error of its own.
QMError unknownAudioFormatError()
{
    return QMError::withDescription(
        QMErrorDomain, QMUnknownAudioFormatError, QStringLiteral("The audio format is not supported."));
}

void callAudioCompletion(const std::function<void(std::optional<QMError>)>& completion, std::optional<QMError> error)
{
    if (error)
        QMTrackAttachmentImport(QMAttachmentType::audio, false);
    if (completion)
        completion(std::move(error));
}

// The audio `audio` of `context` if it is still registered there.
QMAudio* liveAudio(platform::ManagedObjectContext& context, QMAudio* audio)
{
    return context.registeredObjects().contains(audio) ? audio : nullptr;
}

} // namespace

platform::DispatchQueue& QMAudio::audioQueue()
{
    static platform::DispatchQueue queue = platform::DispatchQueue::serial(QStringLiteral("mediaInputQueue"));
    return queue;
}

QMStatus QMAudio::importData(const QByteArray& data)
{
    return importAudioData(data);
}

QMStatus QMAudio::importAudioData(const QByteArray& data)
{
    if (const QMStatus stored = importDataBytes(data); !stored) {
        QMLogWarn("%@", QStringLiteral("Error saving audio data: ") + stored.error().description());
        return stored;
    }
    handleSuccessfullyImportedAudioWithAsset(dataURL());
    return {};
}

void QMAudio::processFileDataFromJSONImportWithURL(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    (void)importAudioData(file.readAll());
}

void QMAudio::importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion)
{
    const QString extension = QFileInfo(url.path()).suffix();
    static const QStringList converted { QStringLiteral("flac"), QStringLiteral("caf"), QStringLiteral("mp3"),
        QStringLiteral("wav") };
    if (converted.contains(extension)) {
        convertAudioFileToM4AFromSourceURL(url, std::move(completion));
        return;
    }
    if (extension != QLatin1String("m4a") && extension != QLatin1String("tmp")) {
        QMLogInfo("%@", QStringLiteral("Tried to import unknown audio format: ") + extension);
        callAudioCompletion(completion, unknownAudioFormatError());
        return;
    }

    const auto failed = [&](const QMError& error) {
        QMLogInfo("%@",
            QStringLiteral("Unable to import audio from sourceURL ") + url.toString() + QStringLiteral(": ")
                + error.description() + QLatin1Char(' '));
        callAudioCompletion(completion, error);
    };
    QFile source(url.toLocalFile());
    if (!source.open(QIODevice::ReadOnly)) {
        failed(QMError::fromErrno(source.exists() ? EACCES : ENOENT, url.toLocalFile()));
        return;
    }
    const QMResult<QString> digest = qm_MD5(source);
    source.close();
    if (!digest) {
        failed(digest.error());
        return;
    }
    const QUrl destination = dataURLForMD5(*digest);
    if (destination.isEmpty()) {
        // Nothing was stored: a success here would leave an audio without data.
        QMLogError("%@", QStringLiteral("No data URL?"));
        failed(QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
            QStringLiteral("The audio attachment has no storage location.")));
        return;
    }
    if (destination.toString() != url.toString()) {
        const QMResult<bool> copied = QMCopyIntoDigestNamedFile(url.toLocalFile(), destination, *digest);
        if (!copied) {
            failed(copied.error());
            return;
        }
        if (*copied)
            QMLogInfo("%@",
                QStringLiteral("Skipping audio file import from ") + url.toString()
                    + QStringLiteral(" because the file already exists at ") + destination.toString());
    }
    // The digest names the file only once it is in place, so a failed copy
    // leaves the audio without a data file it does not have.
    setMd5(*digest);
    handleSuccessfullyImportedAudioWithAsset(url);
    callAudioCompletion(completion, std::nullopt);
}

void QMAudio::handleSuccessfullyImportedAudioWithAsset(const QUrl& assetURL)
{
    QMLogInfo("%@", QStringLiteral("Imported data to audio %1 with md5 %2").arg(identifier(), md5()));
    QMTrackAttachmentImport(QMAttachmentType::audio, true);
    setHasDataValue(true);
    platform::ManagedObjectContext* context = managedObjectContext();
    addMetadataFromOriginalAsset(assetURL, [this, context] {
        if (!context || !liveAudio(*context, this))
            return;
        QMLogInfo("%@", QStringLiteral("Finished importing metadata for audio asset %1").arg(identifier()));
        saveIfPossible(*context);
    });
    if (QMTempPrefs::shared().createMissingMedia()) {
        // The file may be shared with other attachments of the same bytes,
        // so it stays; only this recording is marked as lacking it.
        QMLogWarn("%@", QStringLiteral("Marking audio without data because we're in create missing media mode."));
        setHasDataValue(false);
    }
    if (context)
        saveIfPossible(*context);
}

void QMAudio::convertAudioFileToM4AFromSourceURL(
    const QUrl& source, std::function<void(std::optional<QMError>)> completion)
{
    const QString sourcePath = source.toLocalFile();
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(sourcePath);
    if (!info || !info->hasAudio) {
        QMLogWarn("%@", QStringLiteral("Audio asset has no tracks"));
        callAudioCompletion(completion, unknownAudioFormatError());
        return;
    }
    platform::ManagedObjectContext* context = managedObjectContext();
    // Converted into the audio folder itself, so the result is renamed into
    // place rather than copied across file systems.
    const QUrl folder = context ? directoryStorageURLForManagedContext(*context) : QUrl();
    const QString temporaryPath
        = QMTemporaryPathBesideFile(QUrl::fromLocalFile(folder.toLocalFile() + QStringLiteral("/conversion.m4a")));
    if (!context || folder.isEmpty() || temporaryPath.isEmpty()) {
        QMLogWarn("%@", QStringLiteral("Unable to write audio asset file: no storage folder"));
        callAudioCompletion(completion, unknownAudioFormatError());
        return;
    }

    // Ends every path exactly once, also when the context goes away with
    // the last step still queued on it; whatever is left of the converted
    // file goes with it.
    const auto finish = std::make_shared<QMOnceCallback<std::optional<QMError>>>(
        [temporaryPath, completion = std::move(completion)](std::optional<QMError> error) {
            QFile::remove(temporaryPath);
            callAudioCompletion(completion, std::move(error));
        },
        std::make_tuple(std::optional<QMError>(unknownAudioFormatError())));

    audioQueue().async([this, source, sourcePath, temporaryPath, weakContext = context->weakRef(), finish] {
        const QMStatus converted = platform::av::engine().convertAudioToAAC(sourcePath, temporaryPath, {});
        if (!converted) {
            QMLogWarn("%@", QStringLiteral("Error writing audio file: ") + converted.error().description());
            (*finish)(converted.error());
            return;
        }
        const platform::ManagedObjectContext::WeakRef::Lock lock = weakContext.lock();
        if (!lock) {
            (*finish)(unknownAudioFormatError());
            return;
        }
        platform::ManagedObjectContext* context = lock.get();
        context->perform([this, context, source, temporaryPath, finish] {
            QMAudio* audio = liveAudio(*context, this);
            QFile converted(temporaryPath);
            const QMResult<QString> digest = converted.open(QIODevice::ReadOnly)
                ? qm_MD5(converted)
                : QMResult<QString>(QMError::fromErrno(EIO, temporaryPath));
            converted.close();
            if (!audio || !digest) {
                (*finish)(digest ? unknownAudioFormatError() : digest.error());
                return;
            }
            const QMResult<bool> moved
                = QMMoveIntoDigestNamedFile(temporaryPath, audio->dataURLForMD5(*digest), *digest);
            if (!moved) {
                QMLogError(
                    "%@", QStringLiteral("Error moving temp audio file to fileURL: ") + moved.error().description());
                (*finish)(moved.error());
                return;
            }
            audio->setMd5(*digest);
            audio->handleSuccessfullyImportedAudioWithAsset(source);
            QMLogInfo("%@", QStringLiteral("Audio import success: ") + audio->dataURL().toString());
            (*finish)(std::nullopt);
        });
    });
}

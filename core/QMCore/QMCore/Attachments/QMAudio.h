#pragma once
// A stored "Audio" record.

#include "_QMAudio.h"

#include "QMCore/Attachments/QMAttachmentStorage.h"
#include "QMCore/Types/QMTypeIdentifiers.h"

#include <QUrl>

#include <functional>

class QMAudio : public _QMAudio {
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
    // The title from `text`, cut to its first 50 characters (QMAudioTitle.cpp).
    void addTitleFrom(const QString& text);
    // "<audio folder>/<digest>.m4a".
    QUrl dataURLForMD5(const QString& digest) override;
    static QUrl audioStorageURLForMD5(const QString& md5, platform::ManagedObjectContext& context);

    // Calls `handler` exactly once with the duration in seconds of the data
    // file, read asynchronously on a global queue; with 0 at once when the
    // audio has no data or no data URL, and with 0 after logging the warning
    // "Unable to get load audio duration. Error: <error>" when the file's
    // duration cannot be read. Call on the audio's context queue.
    void loadDurationWithHandler(std::function<void(double seconds)> handler);

    static QMAudio* existingAudioWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);

    // Each audio embed of `text` in order, with the recording it names in
    // `context` (null when it does not resolve).
    static void enumerateEmbeddedAudiosInEntryText(
        const QString& text, platform::ManagedObjectContext* context,
        const std::function<void(qsizetype location, qsizetype length, const QUrl& url, QMAudio* audio)>& block);
};

#pragma once
// Fetches the full data of one photo-library asset and stores it in an
// attachment: a photo for a picture (and for a movie over the length limit,
// whose still image it takes), a video for a movie. It fills the
// attachments that already name the asset and still lack their data, or
// creates one; alwaysCreateNewAttachment always creates one.
//
// Started directly (start(), any thread; it returns once the requests are
// issued); its completion block runs when it finished, after which
// attachmentObjectID() and error() hold the outcome: success is no error
// together with an identifier. Store work runs in blocks on the context's
// queue; pictures are turned into attachments one at a time for the whole
// process on the image-processing queue. The caller holds the operation
// until it finished.

#include "qmcoreentities_export.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Operation.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/photos/PhotoLibrary.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMPhoto;
class QMStoreStack;
class QMVideo;

// The serial queue "quillmark.imageProcessing" of the process, made on
// first use.
QMCOREENTITIES_EXPORT platform::DispatchQueue QMImageProcessingQueue();

class QMCOREENTITIES_EXPORT QMPHAssetDownloadOperation : public platform::AsyncOperation {
public:
    using ProgressCallback = std::function<void(double)>;

    // Export presets as the platform names them.
    static inline const QString presetHEVCHighestQuality = QStringLiteral("AVAssetExportPresetHEVCHighestQuality");
    static inline const QString preset1920x1080 = QStringLiteral("AVAssetExportPreset1920x1080");

    // `context` null: the main context of the shared store stack. The asset
    // is read from `library` (the process's shared library when none).
    QMPHAssetDownloadOperation(platform::PhotoAsset asset, platform::ManagedObjectContext* context,
        std::optional<platform::PhotoLibrary> library = std::nullopt);
    ~QMPHAssetDownloadOperation() override;

    const platform::PhotoAsset& asset() const { return m_asset; }
    // The asset's local identifier.
    QString identifier() const { return m_asset.localIdentifier; }

    std::optional<platform::ManagedObjectID> attachmentObjectID() const;
    std::optional<QMError> error() const;

    double progress() const;
    // Called with each new progress, from several threads.
    void setProgressChangedCallback(ProgressCallback callback);

    bool alwaysCreateNewAttachment() const { return m_alwaysCreateNewAttachment; }
    void setAlwaysCreateNewAttachment(bool value) { m_alwaysCreateNewAttachment = value; }

    // The preset a movie is exported with: the preference, or
    // presetHEVCHighestQuality when it is unset, when the preference (or
    // preset1920x1080 for an unset one) is among `supportedPresets`;
    // preset1920x1080 otherwise.
    static QString exportPreset(const QString& preference, const QStringList& supportedPresets);
    // The presets the library's exports take.
    static QStringList supportedExportPresets();

protected:
    void main() override;

private:
    void downloadImageData();
    void downloadVideo();
    void storeEntryImageData(const QByteArray& entryImageData);
    void finishImage(QMPhoto* photo, const std::optional<QMError>& error);
    void finishWith(const std::optional<platform::ManagedObjectID>& attachment, const std::optional<QMError>& error);
    void setProgress(double value);
    void reportProgressOnMain(double value);

    platform::PhotoAsset m_asset;
    platform::PhotoLibrary m_library;
    std::shared_ptr<QMStoreStack> m_stack;
    platform::ManagedObjectContext* m_context;
    bool m_alwaysCreateNewAttachment = false;

    mutable std::mutex m_mutex;
    std::optional<platform::ManagedObjectID> m_attachmentObjectID;
    std::optional<QMError> m_error;
    double m_progress = 0;
    ProgressCallback m_progressChanged;
};

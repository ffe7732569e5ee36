#pragma once
// Works off the stored fulfilment rows (QMPossibleDeletedMediaFulfillmentMatch)
// in small batches: for each row it obtains the media file (from its cache,
// or recovered from the server and opened when it is a blob), imports it into
// every local attachment without data whose digest it matches, and marks the
// repaired attachments' entries changed so they sync again. Each row ends
// in one modification: repaired (the row goes), failed for good (the row
// goes), or failed for now (the row and its cache file stay).
//
// The cache holds decrypted media: a folder of mode 0700, each file named
// by the SHA-256 of its row's identifier (server identifiers never name
// files), written under a unique temporary name first.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMSyncCryptoService;
class QMWebClient;

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_EXPORT QMServerMediaMatchmaker {
public:
    struct Modification {
        enum class Kind { success, failure, temporaryError };
        Kind kind = Kind::success;
        // For `success`: the attachments repaired (possibly none).
        QStringList attachmentIDs;
        // For the two failures.
        std::optional<QMError> error;
    };
    // Fetches the media of a row into `destinationPath` (the recovered bytes
    // as the server sends them), or the error.
    using Recovery = std::function<QMStatus(const QString& identifier, const QString& destinationPath)>;

    // `cacheDirectory` is created (0700) when missing. `cryptoService` null:
    // one on the context's coordinator over the shared key store.
    QMServerMediaMatchmaker(std::shared_ptr<QMWebClient> client, QString cacheDirectory,
        std::shared_ptr<platform::ManagedObjectContext> context,
        std::shared_ptr<QMSyncCryptoService> cryptoService = nullptr);

    // Up to `batchSize` rows, processed side by side; the modifications in
    // the order the rows finished. Fails only when the batch cannot be
    // fetched. Blocking; never on the context's queue.
    QMResult<QList<Modification>> processPossibleFulfillments(int batchSize);

    // The cache file of a row, inside the cache folder: an opened blob;
    // media the server sent in the clear under the second name, which only
    // attachments of journals without encryption take.
    QString cacheFilePath(const QString& identifier) const;
    QString unencryptedCacheFilePath(const QString& identifier) const;
    // HTTP and web errors 400, 401, 403, 480 and 500 or more, and web errors
    // with a negative code; nothing else.
    static bool isTemporaryError(const QMError& error);
    // The line the batch logs after "[Server Media Matchmaker] ".
    static QString summary(const QList<Modification>& modifications);

    // Replaces the download from the server (tests).
    void setRecovery(Recovery recovery) { m_recovery = std::move(recovery); }

private:
    Modification processMatch(const QString& identifier);
    QMResult<QStringList> repairMedia(const QString& identifier);
    QMResult<QStringList> importMedia(const QString& md5, const QString& path, bool unencrypted);
    // Whether the media came unencrypted.
    QMResult<bool> recoverIntoCache(const QString& identifier);
    void markRepaired(const QStringList& attachmentIDs);
    void deleteMatch(const QString& identifier);
    QMStatus downloadFromServer(const QString& identifier, const QString& destinationPath);

    const std::shared_ptr<QMWebClient> m_client;
    const QString m_cacheDirectory;
    const std::shared_ptr<platform::ManagedObjectContext> m_context;
    std::shared_ptr<QMSyncCryptoService> m_cryptoService;
    Recovery m_recovery;
};

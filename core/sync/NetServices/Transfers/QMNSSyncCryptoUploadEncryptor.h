#pragma once
// The crypto service as the entry upload client uses it: entry contents are
// sealed (compressed) and thumbnails sealed under the journal's active key,
// and returned entry blobs are opened and read as wire entries.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadContent.h"

#include <memory>

class QMSyncCryptoService;

class QMCORESYNC_EXPORT QMNSSyncCryptoUploadEncryptor : public QMNSEntryUploadEncryptor {
public:
    explicit QMNSSyncCryptoUploadEncryptor(std::shared_ptr<QMSyncCryptoService> service)
        : m_service(std::move(service))
    {
    }

    bool isEncryptionConfiguredForJournalID(const QString& journalID) override;
    QMResult<QByteArray> encryptedEntry(const QMNSUploadEntry& entry, const QString& journalID) override;
    QMResult<QByteArray> encryptedMediaObject(const QByteArray& data, const QString& journalID) override;
    // A wire entry (QMNSWebUploadEntry). With the journal ID, a reply in the
    // clear for a journal whose encryption is configured is refused
    // (contentNotEncrypted).
    QMResult<std::shared_ptr<QMNSUploadEntry>> decryptedEntry(const QByteArray& blob) override;
    QMResult<std::shared_ptr<QMNSUploadEntry>> decryptedEntry(
        const QByteArray& blob, const QString& journalID) override;

private:
    const std::shared_ptr<QMSyncCryptoService> m_service;
};

/*
 * Holds the process-wide crypto service behind a mutex, hands it to the record coders through
 * QMWebRecordCodingInfo, and builds the sync errors for missing keys and failed encryption or
 * decryption. A service has to be installed with setShared before shared() returns anything but
 * null. The errors share one domain and are told apart by code.
 */
#include "QMCore/SyncRecords/QMWebRecordCrypting.h"

#include <QMutex>

namespace {

struct SharedRecordCrypting {
    QMutex lock;
    std::shared_ptr<QMWebRecordCrypting> service;
};

SharedRecordCrypting& sharedRecordCrypting()
{
    static SharedRecordCrypting shared;
    return shared;
}

// The domain of the sync errors; their codes are fixed.
const QString& recordSyncErrorDomain()
{
    static const QString domain = QStringLiteral("QMCore.QMSyncError");
    return domain;
}
constexpr int recordMissingKeyCode = 22;
constexpr int recordDecryptionFailedCode = 14;
constexpr int recordEncryptionFailedCode = 15;
constexpr qsizetype recordSmallestBlobSize = 48;

} // namespace

std::shared_ptr<QMWebRecordCrypting> QMWebRecordCrypting::shared()
{
    SharedRecordCrypting& shared = sharedRecordCrypting();
    QMutexLocker locker(&shared.lock);
    // The caller gets its own reference, so a service replaced by setShared meanwhile stays alive
    // until that caller is done with it.
    return shared.service;
}

void QMWebRecordCrypting::setShared(std::shared_ptr<QMWebRecordCrypting> service)
{
    std::shared_ptr<QMWebRecordCrypting> previous;
    SharedRecordCrypting& shared = sharedRecordCrypting();
    QMutexLocker locker(&shared.lock);
    previous = std::exchange(shared.service, std::move(service));
    // The old service is released only after the lock is gone. Its destructor may run here, and if
    // it called shared() with this non-recursive mutex still held, it would deadlock.
    locker.unlock();
}

const QMWebRecordCodingInfo& QMWebRecordCodingInfo::recordEncoder()
{
    // Built once: it keeps whichever service was shared at the first call, and later setShared
    // calls do not change it. juniperRecordDecoder, by contrast, looks the service up on every
    // call.
    static const QMWebRecordCodingInfo info { QMWebRecordCrypting::shared(), std::nullopt };
    return info;
}

QMWebRecordCodingInfo QMWebRecordCodingInfo::juniperRecordDecoder()
{
    return QMWebRecordCodingInfo { QMWebRecordCrypting::shared(), std::nullopt };
}

QMError QMSyncMissingKeyError()
{
    return QMError::withDescription(recordSyncErrorDomain(), recordMissingKeyCode,
        QStringLiteral("Unable to decrypt journal content because a journal key has not been downloaded."));
}

// Matches on domain and code, not on the description, so the wording can change without affecting
// callers.
bool QMIsSyncMissingKeyError(const QMError& error) { return error.is(recordSyncErrorDomain(), recordMissingKeyCode); }

QMError QMSyncDecryptionFailedError()
{
    return QMError::withDescription(
        recordSyncErrorDomain(), recordDecryptionFailedCode, QStringLiteral("Content could not be decrypted."));
}

QMError QMSyncEncryptionFailedError()
{
    return QMError::withDescription(
        recordSyncErrorDomain(), recordEncryptionFailedCode, QStringLiteral("Unable to encrypt."));
}

bool QMLooksLikeEncryptedBlob(const QByteArray& data)
{
    // A cheap test of length and prefix that decrypts nothing: 47 bytes starting with Q7 fail, 48
    // pass.
    return data.size() >= recordSmallestBlobSize && data.startsWith("Q7");
}

#include "QMCore/SyncRecords/QMWebRecordCrypting.h"

#include <QMutex>

namespace {

struct SharedRecordCrypting {
    QMutex lock;
    std::shared_ptr<QMWebRecordCrypting> service;
    std::function<std::optional<QDateTime>()> keySyncDate;
};

SharedRecordCrypting& sharedRecordCrypting()
{
    static SharedRecordCrypting shared;
    return shared;
}

constexpr qsizetype recordSmallestBlobSize = 48;

} // namespace

std::shared_ptr<QMWebRecordCrypting> QMWebRecordCrypting::shared()
{
    SharedRecordCrypting& shared = sharedRecordCrypting();
    QMutexLocker locker(&shared.lock);
    return shared.service;
}

void QMWebRecordCrypting::setShared(std::shared_ptr<QMWebRecordCrypting> service)
{
    std::shared_ptr<QMWebRecordCrypting> previous;
    SharedRecordCrypting& shared = sharedRecordCrypting();
    QMutexLocker locker(&shared.lock);
    previous = std::exchange(shared.service, std::move(service));
    locker.unlock();
}

const QMWebRecordCodingInfo& QMWebRecordCodingInfo::recordEncoder()
{
    static const QMWebRecordCodingInfo info { QMWebRecordCrypting::shared(), std::nullopt };
    return info;
}

QMWebRecordCodingInfo QMWebRecordCodingInfo::juniperResponseDecoder()
{
    QMWebRecordCodingInfo info = juniperRecordDecoder();
    std::function<std::optional<QDateTime>()> provider;
    {
        SharedRecordCrypting& shared = sharedRecordCrypting();
        QMutexLocker locker(&shared.lock);
        provider = shared.keySyncDate;
    }
    if (provider)
        info.cryptoKeySyncDate = provider();
    return info;
}

QMWebRecordCodingInfo QMWebRecordCodingInfo::juniperRecordDecoder()
{
    return QMWebRecordCodingInfo { QMWebRecordCrypting::shared(), std::nullopt };
}

void QMWebRecordSetCryptoKeySyncDateProvider(std::function<std::optional<QDateTime>()> provider)
{
    SharedRecordCrypting& shared = sharedRecordCrypting();
    QMutexLocker locker(&shared.lock);
    shared.keySyncDate = std::move(provider);
}

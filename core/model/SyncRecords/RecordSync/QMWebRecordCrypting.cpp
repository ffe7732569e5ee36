// The shared record crypto service and its installation, and the record coders that carry it.
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"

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

} // namespace

// The lock guards only the pointer. The caller gets its own shared reference, so a service in use
// stays alive when another thread replaces it.
std::shared_ptr<QMWebRecordCrypting> QMWebRecordCrypting::shared()
{
    SharedRecordCrypting& shared = sharedRecordCrypting();
    QMutexLocker locker(&shared.lock);
    return shared.service;
}

void QMWebRecordCrypting::setShared(std::shared_ptr<QMWebRecordCrypting> service)
{
    // Holds the old service until the lock is released. If this was the last reference, its
    // destructor runs unlocked and may call shared() without deadlocking on the non-recursive
    // mutex.
    std::shared_ptr<QMWebRecordCrypting> previous;
    SharedRecordCrypting& shared = sharedRecordCrypting();
    QMutexLocker locker(&shared.lock);
    previous = std::exchange(shared.service, std::move(service));
    locker.unlock();
}

QMWebRecordCodingInfo QMWebRecordCodingInfo::recordEncoder()
{
    return QMWebRecordCodingInfo { QMWebRecordCrypting::shared(), std::nullopt };
}

// The key sync date stays empty here; juniperResponseDecoder is the variant that carries it.
QMWebRecordCodingInfo QMWebRecordCodingInfo::juniperRecordDecoder()
{
    return QMWebRecordCodingInfo { QMWebRecordCrypting::shared(), std::nullopt };
}

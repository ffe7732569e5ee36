/*
 * Holds the process-wide current store stack and an optional replacement for the testing-process
 * check. Both live in function-local statics guarded by one mutex, so reads, swaps and conditional
 * releases cannot interleave. The accessors in the unnamed namespace do not lock; call them only
 * with the mutex held.
 */
#include "QMCore/Store/QMStoreStack.h"

#include "QMCore/Timing/QMTestingProcess.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& storeStackSlotMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMStoreStack>& storeStackSlot()
{
    static std::shared_ptr<QMStoreStack> slot;
    return slot;
}

std::function<bool()>& storeStackTestingProcessCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

std::shared_ptr<QMStoreStack> QMStoreStack::shared()
{
    std::lock_guard lock(storeStackSlotMutex());
    return storeStackSlot();
}

std::shared_ptr<QMStoreStack> QMStoreStack::exchangeShared(std::shared_ptr<QMStoreStack> stack)
{
    std::lock_guard lock(storeStackSlotMutex());
    // The previous stack goes back to the caller, so it is not destroyed while the mutex is held.
    return std::exchange(storeStackSlot(), std::move(stack));
}

std::shared_ptr<QMStoreStack> QMStoreStack::releaseSharedIf(const QMStoreStack* stack)
{
    std::lock_guard lock(storeStackSlotMutex());
    // A stack that has already been replaced leaves its successor in the slot and gets null back.
    if (storeStackSlot().get() != stack)
        return nullptr;
    return std::exchange(storeStackSlot(), nullptr);
}

void QMStoreStack::setTestingProcessCheck(std::function<bool()> check)
{
    std::lock_guard lock(storeStackSlotMutex());
    storeStackTestingProcessCheck() = std::move(check);
}

bool QMStoreStack::isTestHost()
{
    // The check is copied out and called after unlocking, so it may itself use these methods
    // without deadlocking on the non-recursive mutex.
    std::function<bool()> check;
    {
        std::lock_guard lock(storeStackSlotMutex());
        check = storeStackTestingProcessCheck();
    }
    return check ? check() : isTestingProcess();
}

// The shared store stack: installing, exchanging and releasing it, and the testing process check.
#include "core/model/Store/QMStoreStack.h"

#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/dispatch/DispatchQueue.h"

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

void releaseSharedStoreStackAtExit()
{
    // Let go outside the slot's lock: the stack's tear-down waits for the
    // work still queued on its contexts, which runs while this handler does.
    const std::shared_ptr<QMStoreStack> last = QMStoreStack::exchangeShared(nullptr);
}

// A stack left in the slot goes at exit while the queues still run: from the
// slot's static destructor it would wait for queued work that no worker runs
// any more.
void releaseSharedStoreStackAtExitOnce()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // The slot and its lock outlive the handler: made before it is registered.
        storeStackSlotMutex();
        storeStackSlot();
        platform::DispatchQueue::atExitWhileRunning(&releaseSharedStoreStackAtExit);
    });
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
    if (stack)
        releaseSharedStoreStackAtExitOnce();
    std::lock_guard lock(storeStackSlotMutex());
    return std::exchange(storeStackSlot(), std::move(stack));
}

std::shared_ptr<QMStoreStack> QMStoreStack::releaseSharedIf(const QMStoreStack* stack)
{
    std::lock_guard lock(storeStackSlotMutex());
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
    std::function<bool()> check;
    {
        std::lock_guard lock(storeStackSlotMutex());
        check = storeStackTestingProcessCheck();
    }
    return check ? check() : isTestingProcess();
}

// The refusals of contexts that must never write, by context.

#include "platform/objectstore/context/ContextSaveRefusal.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

struct Refusals {
    std::mutex lock;
    std::unordered_map<const ManagedObjectContext*, std::function<void()>> byContext;
    // Lets every other save skip the lock.
    std::atomic<bool> any = false;
};

Refusals& refusals()
{
    static Refusals shared;
    return shared;
}

} // namespace

void setSaveRefusal(const ManagedObjectContext& context, std::function<void()> refusal)
{
    Refusals& all = refusals();
    const std::lock_guard guard(all.lock);
    if (refusal)
        all.byContext[&context] = std::move(refusal);
    else
        all.byContext.erase(&context);
    all.any = !all.byContext.empty();
}

void clearSaveRefusal(const ManagedObjectContext& context)
{
    setSaveRefusal(context, {});
}

bool runSaveRefusal(const ManagedObjectContext& context)
{
    Refusals& all = refusals();
    if (!all.any)
        return false;
    std::function<void()> refusal;
    {
        const std::lock_guard guard(all.lock);
        const auto found = all.byContext.find(&context);
        if (found == all.byContext.end())
            return false;
        refusal = found->second;
    }
    // Outside the lock: the refusal may log, and logging may save elsewhere.
    refusal();
    return true;
}

} // namespace platform

// Running work on an entry's context queue while the context lives, else a fallback block, so the
// work always finishes.
#include "core/entities/EntryContext/QMEntryContextQueue.h"

#include "platform/dispatch/DispatchQueue.h"

void QMPerformOnContextOrElse(
    const platform::ManagedObjectContext::WeakRef& context, std::function<void()> block, std::function<void()> orElse)
{
    using ContextRef = platform::ManagedObjectContext::WeakRef;
    bool mainQueue = false;
    platform::ManagedObjectContext* raw = nullptr;
    {
        const ContextRef::Lock pinned = context.lock();
        if (!pinned) {
            if (orElse)
                orElse();
            return;
        }
        raw = pinned.get();
        mainQueue = pinned->concurrencyType() == platform::ManagedObjectContextConcurrencyType::MainQueue;
    }
    if (mainQueue) {
        // Only the main thread destroys a main-queue context, so it is
        // either alive or gone for the whole block.
        platform::DispatchQueue::main().async([context, raw, block = std::move(block), orElse = std::move(orElse)] {
            if (context.isAlive())
                raw->performAndWait(block);
            else if (orElse)
                orElse();
        });
        return;
    }
    platform::DispatchQueue::global().async([context, block = std::move(block), orElse = std::move(orElse)] {
        if (const ContextRef::Lock live = context.lock())
            live->performAndWait(block);
        else if (orElse)
            orElse();
    });
}

// Place details of a location through the installed geocoding service.

#include "core/entities/Places/Records/QMLocation.h"

#include <QMutex>

namespace {

// Guards detailsLookupStorage(). Both are function-local statics, built on first use, so a service
// can be installed even while other static objects are still being constructed.
QMutex& detailsLookupLock()
{
    static QMutex lock;
    return lock;
}

// Hands out a reference to the shared function, so use it only while holding detailsLookupLock().
QMLocation::DetailsLookup& detailsLookupStorage()
{
    static QMLocation::DetailsLookup lookup;
    return lookup;
}

// Answers a copy, so the lock is already released when the service runs. A service that calls
// setDetailsLookup() from inside a lookup therefore does not deadlock on the non-recursive mutex.
QMLocation::DetailsLookup installedDetailsLookup()
{
    QMutexLocker locker(&detailsLookupLock());
    return detailsLookupStorage();
}

} // namespace

void QMLocation::setDetailsLookup(DetailsLookup lookup)
{
    QMutexLocker locker(&detailsLookupLock());
    detailsLookupStorage() = std::move(lookup);
}

void QMLocation::fetchDetailsWithCompletion(std::function<void(QMDetachedObject location)> completion)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    const platform::ManagedObjectContext::WeakRef weakContext
        = context ? context->weakRef() : platform::ManagedObjectContext::WeakRef();
    // Remembered separately because an expired weak reference looks the same as one that was never
    // set: the first drops the answer, the second delivers it directly.
    const bool hadContext = context != nullptr;
    auto deliver = [weakContext, hadContext, completion = std::move(completion)](QMDetachedObject found) {
        if (!completion)
            return;
        if (!hadContext) {
            completion(std::move(found));
            return;
        }
        // A context that is gone takes no answer.
        if (auto pinned = weakContext.lock())
            pinned->perform([completion, found] { completion(found); });
    };
    // The coordinate is read inside this step so that it happens on the context's queue. The step
    // holds a plain `this`, so the receiver must live until it has run; deliver no longer needs
    // the receiver.
    auto start = [this, deliver] {
        const QMLocationCoordinate2D where = coordinate();
        if (DetailsLookup lookup = installedDetailsLookup())
            lookup(where, deliver);
        else
            deliver(nullptr);
    };
    if (context)
        context->perform(start);
    else
        start();
}

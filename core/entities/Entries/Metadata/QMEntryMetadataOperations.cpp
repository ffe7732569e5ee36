// The base of the fetch operations, the callback operation, the
// user-activity placeholder and the uncancellable operation.

#include "core/entities/Entries/Metadata/QMEntryMetadataOperations.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMEntryContextQueue.h"
#include "core/entities/Entries/Metadata/QMEntryMetadataFetcher.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QVariant>

// ---- Callback operation ----

QMEntryMetadataCallbackOperation::QMEntryMetadataCallbackOperation(
    Passkey, Callback callback, ErrorPassingCallback errorPassingCallback)
    : m_callback(std::move(callback))
    , m_errorPassingCallback(std::move(errorPassingCallback))
{
}

std::shared_ptr<QMEntryMetadataCallbackOperation> QMEntryMetadataCallbackOperation::withCallback(Callback callback)
{
    auto operation = std::make_shared<QMEntryMetadataCallbackOperation>(Passkey(), std::move(callback), nullptr);
    const std::weak_ptr<QMEntryMetadataCallbackOperation> weak = operation;
    // The operation owns this block, so a strong capture would keep it alive for good. It is set
    // here and not in the constructor because a weak reference needs an owning shared_ptr first.
    operation->setCompletionBlock([weak] {
        if (const auto self = weak.lock())
            self->runCompletionHook();
    });
    return operation;
}

std::shared_ptr<QMEntryMetadataCallbackOperation> QMEntryMetadataCallbackOperation::withErrorPassingCallback(
    ErrorPassingCallback callback)
{
    auto operation = std::make_shared<QMEntryMetadataCallbackOperation>(Passkey(), nullptr, std::move(callback));
    const std::weak_ptr<QMEntryMetadataCallbackOperation> weak = operation;
    operation->setCompletionBlock([weak] {
        if (const auto self = weak.lock())
            self->runCompletionHook();
    });
    return operation;
}

std::optional<QMError> QMEntryMetadataCallbackOperation::error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

void QMEntryMetadataCallbackOperation::setError(const std::optional<QMError>& error)
{
    std::lock_guard guard(m_lock);
    m_error = error;
}

void QMEntryMetadataCallbackOperation::addCompletionHook(std::function<void()> hook)
{
    std::lock_guard guard(m_lock);
    // Hooks have to be added before the operation completes, because the list is emptied and run
    // at that point.
    m_completionHooks.push_back(std::move(hook));
}

void QMEntryMetadataCallbackOperation::runCompletionHook()
{
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard guard(m_lock);
        // Swapped out so that each hook runs at most once and without the lock, leaving it free to
        // call back into this operation.
        hooks.swap(m_completionHooks);
    }
    for (const auto& hook : hooks)
        hook();
}

void QMEntryMetadataCallbackOperation::main()
{
    Callback callback;
    ErrorPassingCallback errorPassingCallback;
    std::optional<QMError> error;
    {
        std::lock_guard guard(m_lock);
        // Moved out so the callables and whatever they capture are released when main() returns. A
        // moved-from std::function has an unspecified state, hence the explicit nulls. Both run
        // after the lock is released, so they may call error().
        callback = std::move(m_callback);
        errorPassingCallback = std::move(m_errorPassingCallback);
        m_callback = nullptr;
        m_errorPassingCallback = nullptr;
        error = m_error;
    }
    if (callback)
        callback();
    if (errorPassingCallback)
        errorPassingCallback(error);
}

// ---- Fetch operation base ----

QMAsyncOperation::QMAsyncOperation(QMEntry* entry, std::optional<QString> notificationName)
    : m_entry(entry)
    , m_notificationName(std::move(notificationName))
{
    // The entry is read here, so operations must be constructed where it may be touched. The ID is
    // kept so that requestOfKind() needs no access to the entry later.
    if (platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr) {
        m_context = context->weakRef();
        m_hadContext = true;
    }
    if (entry)
        m_entryID = entry->objectID();
}

QMEntryMetadataRequest QMAsyncOperation::requestOfKind(QMEntryMetadataRequest::Kind kind) const
{
    QMEntryMetadataRequest request;
    request.kind = kind;
    request.entryID = m_entryID;
    return request;
}

void QMAsyncOperation::postStatusChange()
{
    if (!m_notificationName)
        return;
    QVariantMap userInfo;
    // Stored as a ManagedObject pointer, so observers must read it back as that type. It is a bare
    // address and does not keep the entry alive.
    userInfo.insert(kQMMetadataFetcherEntry, QVariant::fromValue<platform::ManagedObject*>(m_entry));
    platform::NotificationCenter::defaultCenter().post(*m_notificationName, this, userInfo);
}

void QMAsyncOperation::finishOperation()
{
    // Observers of the status may drop the last reference.
    const std::shared_ptr<platform::Operation> keep = shared_from_this();
    // Finished before the status is posted, so observers already see the final state. The exchange
    // lets only the first call post.
    finish();
    if (!m_finishPosted.exchange(true))
        postStatusChange();
}

bool QMAsyncOperation::runSubstituteWork()
{
    const QMEntryMetadataFetcher::Work work = QMEntryMetadataFetcher::operationWork();
    if (!work)
        return false;
    postStatusChange();
    // The predicate captures a bare `this` and is meant for the duration of the call; a substitute
    // must not store it. Status is posted before the work and again by finishOperation().
    work(request(), [this] { return isCancelled(); });
    finishOperation();
    return true;
}

void QMAsyncOperation::onEntryContext(std::function<void()> block, std::function<void()> orElse) const
{
    // With no context from the start, `orElse` runs at once on the calling thread, so the caller
    // must not hold a lock it needs.
    if (!m_hadContext) {
        if (orElse)
            orElse();
        return;
    }
    QMPerformOnContextOrElse(m_context, std::move(block), std::move(orElse));
}

bool QMAsyncOperation::onEntryContextNow(const std::function<void()>& block) const
{
    if (!m_hadContext)
        return false;
    // The pin keeps the context alive until the block has returned.
    const platform::ManagedObjectContext::WeakRef::Lock pinned = m_context.lock();
    if (!pinned)
        return false;
    pinned->performAndWait(block);
    return true;
}

// ---- User activity ----

QMEntryUserActivityOperation::QMEntryUserActivityOperation(QMEntry* entry)
    : QMAsyncOperation(entry, std::nullopt)
{
}

QMEntryMetadataRequest QMEntryUserActivityOperation::request() const
{
    return requestOfKind(QMEntryMetadataRequest::Kind::UserActivity);
}

void QMEntryUserActivityOperation::main()
{
    // The substitute has already finished the operation when this returns true.
    if (runSubstituteWork())
        return;
    QMLogInfo("WARNING: QMEntryUserActivityOperation called from a platform that doesn't support it!");
    // An asynchronous operation ends only when told to; without this the fetcher's count would
    // never reach zero.
    finishOperation();
}

// ---- Uncancellable operation ----

QMUncancellableAsynchronousOperation::QMUncancellableAsynchronousOperation(std::function<void()> block)
    : m_block(std::move(block))
{
    // Cancelling through the platform base still lets the block run: the
    // completion runs it when main() never did.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto shared = std::make_shared<std::function<void()>>(m_block);
    // Every copy of this block shares one flag. Normally main() sets it and the completion finds
    // it true and does nothing; if main() never ran, the completion finds it false and runs the
    // block.
    m_block = [ran, shared] {
        if (!ran->exchange(true) && *shared)
            (*shared)();
    };
    setCompletionBlock(m_block);
}

void QMUncancellableAsynchronousOperation::main()
{
    // Run before finish(), so the work is done by the time the operation reports itself finished.
    m_block();
    finish();
}

// The notification syncer service: starting, stopping and resetting, and queuing passes on poll
// notices.
#include "core/sync/Sync/Sharing/QMNotificationSyncer.h"

#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/sync/Sync/Sharing/QMSyncNotificationsOperation.h"
#include "core/sync/WebClient/QMWebClient.h"

namespace {

// A private context of the shared store; it keeps the store's stack alive
// for as long as a pass may use it.
std::shared_ptr<platform::ManagedObjectContext> sharedStoreContext()
{
    // Without a shared stack there is no context either, and enqueuePass then queues nothing.
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return nullptr;
    // Ownership passes from the returned pointer to the shared_ptr below. Its deleter casts back
    // to the type that was made, and holds the stack, which is thus let go only after the context
    // is deleted.
    QMManagedObjectContext* context
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue).release();
    return std::shared_ptr<platform::ManagedObjectContext>(
        context, [stack](platform::ManagedObjectContext* made) { delete static_cast<QMManagedObjectContext*>(made); });
}

} // namespace

QMNotificationSyncer::QMNotificationSyncer(ContextMaker makeContext, ClientFactory makeClient)
    : m_makeContext(makeContext ? std::move(makeContext) : ContextMaker(sharedStoreContext))
    , m_makeClient(makeClient ? std::move(makeClient) : ClientFactory([](const QMWebSession& session) {
        return std::make_shared<QMWebClient>(session);
    }))
    , m_queue(QStringLiteral("QMNotificationSyncer"))
{
    // With one operation at a time, passes run one after another and never overlap on the shared
    // context.
    m_queue.setMaxConcurrentOperationCount(1);
}

// The observer goes first, so that no further notice queues a pass. The remaining operations are
// then cancelled, and the wait lets a running one finish before the members are destroyed.
QMNotificationSyncer::~QMNotificationSyncer()
{
    platform::NotificationCenter::defaultCenter().removeObserver(m_pollObserver);
    m_queue.cancelAllOperations();
    m_queue.waitUntilAllOperationsAreFinished();
}

// The flag is tested and set under the lock, so of several concurrent calls only one sets things
// up. A call while already started ignores its session and just runs the completion.
void QMNotificationSyncer::start(const QMWebSession& session, Completion completion)
{
    bool startNow = false;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_started) {
            m_started = true;
            m_client = m_makeClient(session);
            m_context = m_makeContext();
            startNow = true;
        }
    }
    // This part runs outside the lock because enqueuePass takes the same mutex.
    if (startNow) {
        // A weak pointer keeps the observer from holding the syncer alive. It is empty unless a
        // shared_ptr owns the syncer, and notices then do nothing.
        std::weak_ptr<QMNotificationSyncer> weak = weak_from_this();
        m_pollObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QMNetServicesPollNowNotification, nullptr, {}, [weak](const platform::Notification&) {
                if (std::shared_ptr<QMNotificationSyncer> self = weak.lock())
                    self->handlePollNow();
            });
        enqueuePass();
    }
    if (completion)
        completion();
}

void QMNotificationSyncer::stop(Completion completion)
{
    // The flag is copied and the lock released before letGo, which locks the mutex itself.
    bool wasStarted = false;
    {
        const std::lock_guard lock(m_mutex);
        wasStarted = m_started;
    }
    if (wasStarted) {
        platform::NotificationCenter::defaultCenter().removeObserver(m_pollObserver);
        letGo();
    }
    if (completion)
        completion();
}

void QMNotificationSyncer::reset(Completion completion)
{
    letGo();
    if (completion)
        completion();
}

void QMNotificationSyncer::handlePollNow()
{
    enqueuePass();
}

void QMNotificationSyncer::enqueuePass()
{
    // Both pointers are copied under the lock and handed to the operation, so a pass already under
    // way keeps its client and context even if letGo drops them here.
    std::shared_ptr<QMWebClient> client;
    std::shared_ptr<platform::ManagedObjectContext> context;
    {
        const std::lock_guard lock(m_mutex);
        client = m_client;
        context = m_context;
    }
    // Before start and after letGo both are null, so a poll notice arriving then is ignored.
    if (!client || !context)
        return;
    m_queue.addOperation(std::make_shared<QMSyncNotificationsOperation>(std::move(client), std::move(context)));
}

void QMNotificationSyncer::letGo()
{
    // Cancels without waiting, unlike the destructor, so an operation may still be finishing when
    // this returns. Clearing m_started lets a later start make a new client and context.
    m_queue.cancelAllOperations();
    const std::lock_guard lock(m_mutex);
    m_started = false;
    m_client.reset();
    m_context.reset();
}

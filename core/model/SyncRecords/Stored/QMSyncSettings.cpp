// The stored "SyncSettings": the cached shared settings context, access, the opt-out and local-only
// master key switches.
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QMutex>

#include <memory>

namespace {

// The fixed name that awakeFromInsert gives each new record as its uuid. It is static because
// callers receive a reference.
const QString& syncSettingsRecordName()
{
    static const QString name = QStringLiteral("syncSettings");
    return name;
}

// One instance serves the whole process, and lock guards the other three members. Their order
// matters: members are destroyed in reverse, so the observer goes first, then the context it
// points to, then the stack the context came from.
struct SyncSettingsSharedState {
    QMutex lock;
    // The stack the context was made from, kept alive while the context is.
    std::shared_ptr<QMStoreStack> stack;
    std::unique_ptr<QMManagedObjectContext> context;
    platform::ObserverToken saves;
};

SyncSettingsSharedState& syncSettingsSharedState()
{
    static SyncSettingsSharedState state;
    return state;
}

// Saves of the process's other contexts on the same coordinator reach the
// shared context, so its record never answers with stale flags.
platform::ObserverToken syncSettingsObserveSaves(platform::ManagedObjectContext* settingsContext)
{
    // No sender is given, so saves of every context arrive and the block does the filtering. The
    // block holds a plain pointer to the settings context, so the token must be released before
    // that context is destroyed.
    return platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
        nullptr, {}, [settingsContext](const platform::Notification& notification) {
            const auto* sender = static_cast<const platform::ManagedObjectContext*>(notification.object);
            // The context's own saves are already in it, and a save on another coordinator
            // concerns objects of a different store stack.
            if (!sender || sender == settingsContext
                || sender->persistentStoreCoordinator() != settingsContext->persistentStoreCoordinator())
                return;
            // The save is announced from the saving context's side, while a merge must run on the
            // settings context's own queue. The notification is captured by copy so that it
            // outlives this call.
            settingsContext->perform([settingsContext, notification] {
                settingsContext->mergeChangesFromContextDidSaveNotification(notification);
            });
        });
}

} // namespace

QMSyncSettings* QMSyncSettings::cached(platform::ManagedObjectContext& context)
{
    const QVariant cachedID = context.userInfo().value(QMSyncSettingsCacheKey);
    // The cache holds an object ID instead of a pointer, so a record that has gone away is not
    // dereferenced. If the ID is no longer registered, or its object has left its context, the
    // fetch below takes over.
    if (cachedID.canConvert<platform::ManagedObjectID>()) {
        auto* object = context.objectRegisteredForID(cachedID.value<platform::ManagedObjectID>());
        if (auto* settings = dynamic_cast<QMSyncSettings*>(object); settings && settings->managedObjectContext())
            return settings;
    }
    platform::FetchRequest request = fetchRequest();
    request.fetchLimit = 1;
    QMSyncSettings* settings = nullptr;
    if (QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        result && !result->objects.isEmpty())
        settings = dynamic_cast<QMSyncSettings*>(result->objects.first());
    if (!settings)
        settings = insertInManagedObjectContext(&context);
    // Replaces any earlier cached ID, so the next call can skip the fetch while this record stays
    // registered.
    context.userInfo().insert(
        QMSyncSettingsCacheKey, QVariant::fromValue<platform::ManagedObjectID>(settings->objectID()));
    return settings;
}

platform::ManagedObjectContext* QMSyncSettings::sharedSettingsContext()
{
    SyncSettingsSharedState& state = syncSettingsSharedState();
    // Taken before the lock, so the stack's own code does not run while the lock is held.
    std::shared_ptr<QMStoreStack> current = QMStoreStack::shared();
    std::unique_ptr<QMManagedObjectContext> stale;
    std::shared_ptr<QMStoreStack> staleStack;
    platform::ObserverToken staleSaves;
    platform::ManagedObjectContext* context = nullptr;
    bool created = false;
    {
        QMutexLocker locker(&state.lock);
        // A context belongs to the stack it was made from. When the shared stack has changed or
        // gone, the old parts move to the locals, which leaves state.context null, and the next
        // step makes a new context if there is a current stack.
        if (state.context && state.stack != current) {
            staleSaves = std::move(state.saves);
            stale = std::move(state.context);
            staleStack = std::move(state.stack);
        }
        if (!state.context && current) {
            // A private queue context is not tied to a thread, so access can use it from any
            // thread through performAndWait.
            state.context
                = current->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            state.stack = current;
            state.saves = syncSettingsObserveSaves(state.context.get());
            created = true;
        }
        context = state.context.get();
    }
    // Let go of an old context (after its observer, before its stack)
    // outside the lock.
    staleSaves.reset();
    stale.reset();
    staleStack.reset();
    // Only the call that made the context names it; created also implies that context is not null.
    if (created)
        setContextName(*context, QStringLiteral("QMSyncSettings context"));
    return context;
}

// Moves the shared parts into locals, so they are destroyed after the lock is released. The next
// sharedSettingsContext call then makes a new context. A pointer returned by an earlier call must
// not be used after this.
void QMSyncSettings::resetSharedSettingsContext()
{
    SyncSettingsSharedState& state = syncSettingsSharedState();
    platform::ObserverToken saves;
    std::unique_ptr<QMManagedObjectContext> context;
    std::shared_ptr<QMStoreStack> stack;
    {
        QMutexLocker locker(&state.lock);
        saves = std::move(state.saves);
        context = std::move(state.context);
        stack = std::move(state.stack);
    }
}

void QMSyncSettings::access(const std::function<void(QMSyncSettings&)>& block)
{
    platform::ManagedObjectContext* context = sharedSettingsContext();
    if (!context)
        return;
    // The call waits for its work, so a block may write to its caller's local variables, as the
    // two flag readers below do.
    context->performAndWait([&] {
        QMSyncSettings* settings = nullptr;
        context->performAndWait([&] { settings = cached(*context); });
        block(*settings);
        QMSyncSettings* after = nullptr;
        // The record is looked up again because the block can do anything with it, including
        // calling access itself.
        context->performAndWait([&] { after = cached(*context); });
        // Reading an existing record without changing it causes no save.
        if (after->hasChanges())
            saveIfPossible(*context);
    });
}

bool QMSyncSettings::sharedUserHasOptedOutOfSync()
{
    // Stays false when there is no shared context, because access then returns without running the
    // block.
    bool value = false;
    access([&value](QMSyncSettings& settings) { value = settings.userHasOptedOutOfSyncValue(); });
    return value;
}

bool QMSyncSettings::sharedOnlyStoreMasterKeyLocally()
{
    bool value = false;
    access([&value](QMSyncSettings& settings) { value = settings.onlyStoreMasterKeyLocallyValue(); });
    return value;
}

void QMSyncSettings::awakeFromInsert()
{
    // The base class runs first, so whatever it does to the uuid, the fixed record name is what
    // remains.
    _QMSyncSettings::awakeFromInsert();
    setPrimitiveUuid(syncSettingsRecordName());
}

// Returns a reference, so the key has to be static; a local string would be gone when the caller
// reads it.
const QString& QMSyncSettings::editDateKeyPath() const
{
    static const QString key = QStringLiteral("userEditDate");
    return key;
}

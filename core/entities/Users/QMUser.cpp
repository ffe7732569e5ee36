// The current-user lookup with its two-level cache, and the cache resets.

#include "core/entities/Users/QMUser.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Users/QMUserIdentifierCache.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/history/HistoryConstants.h"

#include <atomic>

namespace {

// The "no user" marker a context caches. It carries the users epoch of the
// moment it was cached and is trusted only while that epoch is current.
struct QMUserNoUserMarker {
    quint64 epoch = 0;
};

} // namespace

Q_DECLARE_METATYPE(QMUserNoUserMarker)

namespace {

// Raised whenever users may have come or gone in the store.
std::atomic<quint64> usersEpoch { 0 };

void invalidateNoUserMarkers()
{
    usersEpoch.fetch_add(1, std::memory_order_acq_rel);
}

bool touchesUsers(const platform::Notification& notification)
{
    for (const QString& key : { platform::NSInsertedObjectsKey, platform::NSDeletedObjectsKey }) {
        for (const QVariant& id : notification.userInfo.value(key).toList()) {
            if (id.value<platform::ManagedObjectID>().entityName() == QMUser::entityName())
                return true;
        }
    }
    return false;
}

// Saves of this process that insert or delete a user, and every save of
// another process (whose history the data model merges), end every cached
// "no user". The observers live as long as the process.
void observeUserChanges()
{
    struct Observers {
        platform::ObserverToken saves;
        platform::ObserverToken otherProcesses;
    };
    static const Observers observers = [] {
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        return Observers {
            center.addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr, {},
                [](const platform::Notification& notification) {
                    if (touchesUsers(notification))
                        invalidateNoUserMarkers();
                }),
            center.addObserver(platform::NSPersistentStoreRemoteChangeNotification, nullptr, {},
                [](const platform::Notification&) { invalidateNoUserMarkers(); }),
        };
    }();
    (void)observers;
}

QMUser* cachedUser(const QVariant& value)
{
    if (!value.canConvert<platform::ManagedObject*>() || QMUser::isNoUserMarker(value))
        return nullptr;
    return dynamic_cast<QMUser*>(value.value<platform::ManagedObject*>());
}

QMUser* fetchUser(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMUser::fetchRequest();
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    if (!found) {
        QMLogWarn("%@", found.error());
        return nullptr;
    }
    return found->objects.isEmpty() ? nullptr : dynamic_cast<QMUser*>(found->objects.first());
}

} // namespace

bool QMUser::isNoUserMarker(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QMUserNoUserMarker>();
}

QMUser* QMUser::currentUserInContext(platform::ManagedObjectContext& context)
{
    if (!context.persistentStoreCoordinator())
        return nullptr;
    observeUserChanges();

    const QVariant cached = context.userInfo().value(QMUserDefaultCacheKey);
    const std::optional<QString> currentUserID = QMUserIdentifierCache::shared().currentUserID();
    if (isNoUserMarker(cached)) {
        const bool fresh = cached.value<QMUserNoUserMarker>().epoch == usersEpoch.load(std::memory_order_acquire);
        if (!currentUserID && fresh)
            return nullptr;
    } else if (QMUser* user = cachedUser(cached); user && currentUserID) {
        if (user->managedObjectContext() && user->userID() == *currentUserID)
            return user;
    }

    // The epoch is read before the fetch, so a change during it leaves the
    // marker stale rather than trusted.
    const quint64 epoch = usersEpoch.load(std::memory_order_acquire);
    QMUser* user = fetchUser(context);
    if (user) {
        context.userInfo().insert(QMUserDefaultCacheKey, QVariant::fromValue<platform::ManagedObject*>(user));
        const QString userID = user->userID();
        QMUserIdentifierCache::shared().setCurrentUserID(
            userID.isNull() ? std::nullopt : std::optional<QString>(userID));
    } else {
        context.userInfo().insert(QMUserDefaultCacheKey, QVariant::fromValue(QMUserNoUserMarker { epoch }));
        QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt);
    }
    return user;
}

void QMUser::resetUserCache()
{
    if (platform::ManagedObjectContext* context = managedObjectContext())
        context->userInfo().remove(QMUserDefaultCacheKey);
    QMUserIdentifierCache::shared().setCurrentUserID(std::nullopt);
    invalidateNoUserMarkers();
}

void QMUser::awakeFromInsert()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || cachedUser(context->userInfo().value(QMUserDefaultCacheKey)) != this)
        resetUserCache();
    _QMUser::awakeFromInsert();
}

void QMUser::awakeFromInsertByChildSave()
{
    // The parent context may have cached that it has no user.
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || cachedUser(context->userInfo().value(QMUserDefaultCacheKey)) != this)
        resetUserCache();
    _QMUser::awakeFromInsertByChildSave();
}

void QMUser::prepareForDeletion()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (context && cachedUser(context->userInfo().value(QMUserDefaultCacheKey)) == this)
        resetUserCache();
    _QMUser::prepareForDeletion();
}

bool QMUser::encryptionEnabled()
{
    return !userKeyFingerprint().isNull();
}

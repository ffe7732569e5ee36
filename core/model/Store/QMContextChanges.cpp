// Deciding which saves of other contexts a context must merge.
#include "core/model/Store/QMContextChanges.h"

#include "core/model/Store/QMStoreStack.h"

using platform::ManagedObjectContext;

namespace {

// Gives an empty string when the root has no coordinator or the coordinator has no store, which
// isQuillmarkContext takes as no match.
QString firstStorePath(ManagedObjectContext& context)
{
    ManagedObjectContext* root = &context;
    // Climbs to the topmost context, so that a nested child is judged by the store its saves
    // finally reach.
    while (root->parentContext())
        root = root->parentContext();
    const platform::PersistentStoreCoordinator* coordinator = root->persistentStoreCoordinator();
    if (!coordinator)
        return {};
    const auto stores = coordinator->persistentStores();
    return stores.isEmpty() ? QString() : stores.first()->path();
}

// One non-empty list is enough. A missing key converts to an empty list and so counts as no
// change.
bool listsChanges(const QVariantMap& userInfo)
{
    for (const QString& key : { platform::NSInsertedObjectsKey, platform::NSUpdatedObjectsKey,
             platform::NSDeletedObjectsKey, platform::NSRefreshedObjectsKey }) {
        if (!userInfo.value(key).toList().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool isQuillmarkContext(ManagedObjectContext& context)
{
    const std::shared_ptr<QMStoreStack> shared = QMStoreStack::shared();
    if (!shared)
        return false;
    const QString own = firstStorePath(context);
    const QString sharedPath = firstStorePath(shared->mainContext());
    // Two contexts without a store would both have an empty path and compare equal; the first test
    // rules that out.
    return !own.isEmpty() && own == sharedPath;
}

bool qm_saveNotificationContainsVisibleChanges(
    ManagedObjectContext& receiver, const platform::Notification& notification)
{
    // The name of the notification is not examined, so the caller must pass one whose sender is a
    // context.
    auto* saver = static_cast<ManagedObjectContext*>(const_cast<void*>(notification.object));
    if (!saver || saver == &receiver || !isQuillmarkContext(*saver))
        return false;
    if (!listsChanges(notification.userInfo))
        return false;
    if (!saver->parentContext())
        return true;
    // A save in a child context goes only as far as its parent. If S is a child of the main
    // context, a receiver below S gets true, while a sibling of S gets false.
    for (ManagedObjectContext* ancestor = receiver.parentContext(); ancestor; ancestor = ancestor->parentContext()) {
        if (ancestor == saver)
            return true;
    }
    return false;
}

// Keeps the listed order and any duplicates. An element that is not an ID yields a
// default-constructed one, so the result is as long as the list.
QList<platform::ManagedObjectID> qm_savedObjectIDs(const platform::Notification& notification, const QString& key)
{
    QList<platform::ManagedObjectID> ids;
    for (const QVariant& value : notification.userInfo.value(key).toList())
        ids.append(value.value<platform::ManagedObjectID>());
    return ids;
}

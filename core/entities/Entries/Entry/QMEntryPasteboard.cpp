// The entry's user activities (handoff of viewing, editing and the info
// panel) and its pasteboard form.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Entries/Activities/QMEntryActivityAction.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Editor/Embedded/QMArchivedURL.h"
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <mutex>

namespace {

// Hands entries to other places in two forms, user activities and pasteboard items, and turns both
// back into entries. An activity carries entry uuids in its userInfo, which actionForActivity
// looks up again in the caller's context. A pasteboard item carries the entry's object URI in a
// keyed archive beside its plain and rich text, and entryFromPasteboardItem resolves that URI.
// Writer and reader must agree on the userInfo key for each activity type and on the one
// pasteboard type named here.
const QString entryPasteboardType = QStringLiteral("com.fernwright.quillmark.cd.entry.objectURI");

// Object URIs travel as the shared archived-URL class, so every decoder of
// "NSURL" in the process builds the same type.
void registerArchivedURL()
{
    QMArchivedURL::registerForArchiving();
}

// A pasteboard item holds one URI of about a hundred bytes; anything far
// larger or deeper is not ours.
platform::KeyedArchiveLimits pasteboardArchiveLimits()
{
    platform::KeyedArchiveLimits limits;
    // 65536 bytes, several hundred times the expected URI, so a genuine item stays far below the
    // limit.
    limits.maxInputSize = 64 * 1024;
    limits.maxObjectCount = 16;
    limits.maxDepth = 4;
    return limits;
}

const QSet<QString>& handledActivityTypes()
{
    // Built once, on the first call, even when threads race to make it. A type added here also
    // needs a branch in actionForActivity, which returns null for types it does not know.
    static const QSet<QString> types { QMEditingEntryActivityType, QMViewingEntryActivityType,
        QMViewingEntryInfoActivityType };
    return types;
}

QString viewingTitle()
{
    return QMCoreLocalizedString(
        QStringLiteral("View Entry"), QStringLiteral("Title of handoff activity for viewing an entry."));
}

} // namespace

// Judges the type alone. A true answer does not promise an action: actionForActivity still returns
// null when no uuid in the activity leads to an entry.
bool QMEntry::canHandleActivity(const platform::UserActivity& activity)
{
    return handledActivityTypes().contains(activity.activityType());
}

std::shared_ptr<QMEntryActivityAction> QMEntry::actionForActivity(
    const platform::UserActivity& activity, platform::ManagedObjectContext& context)
{
    auto action = std::make_shared<QMEntryActivityAction>();
    const QString& type = activity.activityType();
    if (type == QMEditingEntryActivityType) {
        action->setType(QMEntryActivityActionTypeEditEntry);
        action->setEntry(entryForEditingActivityInfo(activity.userInfo(), context));
    } else if (type == QMViewingEntryActivityType) {
        action->setType(QMEntryActivityActionTypeViewEntries);
        // A missing or malformed userInfo becomes an empty list here, and the check after the
        // branches turns that into a null action.
        action->setEntries(entriesForViewingActivityInfo(activity.userInfo(), context).value_or(QList<QMEntry*> {}));
    } else if (type == QMViewingEntryInfoActivityType) {
        action->setType(QMEntryActivityActionTypeViewEntryInfo);
        // The info activity shares the editing decoder because activityForShowingMetadata stores
        // its uuid under the editing key.
        action->setEntry(entryForEditingActivityInfo(activity.userInfo(), context));
    } else {
        return nullptr;
    }
    // One check serves all three branches, so it relies on an entry given to setEntry showing up
    // in entries(), and on a null one leaving it empty.
    if (action->entries().isEmpty())
        return nullptr;
    return action;
}

platform::UserActivity QMEntry::activityForViewingWithEntries(const QList<QMEntry*>& entries)
{
    platform::UserActivity activity(QMViewingEntryActivityType);
    activity.setTitle(viewingTitle());
    updateActivity(activity, entries);
    return activity;
}

void QMEntry::updateActivity(platform::UserActivity& activity, const QList<QMEntry*>& forViewingEntries)
{
    QStringList uuids;
    // Null entries are skipped. The order of the list is kept, and the receiver gets its entries
    // in that order.
    for (QMEntry* entry : forViewingEntries) {
        if (entry)
            uuids.append(entry->uuid());
    }
    activity.setUserInfo(QVariantMap { { QMViewingEntryActivityEntryIDsKey, uuids } });
}

void QMEntry::updateActivity(platform::UserActivity& activity)
{
    // Picks the refresh by the activity's own type; an activity of another type, the info one
    // included, is left as it is.
    if (activity.activityType() == QMEditingEntryActivityType)
        updateEditingActivity(activity);
    else if (activity.activityType() == QMViewingEntryActivityType)
        updateActivity(activity, QList<QMEntry*> { this });
}

std::optional<platform::UserActivity> QMEntry::activityForEditing()
{
    const QString identifier = uuid();
    // The receiver can find the entry only by its uuid, so an entry without one offers no
    // activity.
    if (identifier.isEmpty())
        return std::nullopt;
    platform::UserActivity activity(QMEditingEntryActivityType);
    activity.setUserInfo(QVariantMap { { QMEditingEntryActivityEntryIDKey, identifier } });
    activity.setTitle(QMCoreLocalizedString(
        QStringLiteral("Edit Entry"), QStringLiteral("Title of handoff activity for editing an entry.")));
    activity.setEligibleForHandoff(true);
    return activity;
}

std::optional<platform::UserActivity> QMEntry::activityForShowingMetadata()
{
    const QString identifier = uuid();
    // Stricter than activityForEditing: a deleted entry is turned down as well.
    if (identifier.isEmpty() || isDeleted())
        return std::nullopt;
    platform::UserActivity activity(QMViewingEntryInfoActivityType);
    activity.setTitle(QMCoreLocalizedString(
        QStringLiteral("View Entry Info"), QStringLiteral("Title of handoff activity for viewing an entry.")));
    activity.setUserInfo(QVariantMap { { QMEditingEntryActivityEntryIDKey, identifier } });
    return activity;
}

void QMEntry::updateEditingActivity(platform::UserActivity& activity)
{
    const QString identifier = uuid();
    // Clears the userInfo when there is no uuid, so that the activity does not go on naming an
    // earlier entry; entryForEditingActivityInfo answers null for it.
    if (identifier.isEmpty())
        activity.setUserInfo(std::nullopt);
    else
        activity.setUserInfo(QVariantMap { { QMEditingEntryActivityEntryIDKey, identifier } });
}

QMEntry* QMEntry::entryForEditingActivityInfo(
    const std::optional<QVariantMap>& userInfo, platform::ManagedObjectContext& context)
{
    if (!userInfo)
        return nullptr;
    const QVariant identifier = userInfo->value(QMEditingEntryActivityEntryIDKey);
    // An absent key yields an invalid QVariant, which fails the type test too. The test is on the
    // exact type because toString() would turn a number such as 42 into the text "42".
    if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty())
        return nullptr;
    return QMEntryQueries::entryForUUID(identifier.toString(), context);
}

// Keeps what it can find: for the list A, 7, B, where 7 is a number and no entry has uuid B, the
// result holds A's entry alone. When nothing is found the result is nullopt, never an empty list.
std::optional<QList<QMEntry*>> QMEntry::entriesForViewingActivityInfo(
    const std::optional<QVariantMap>& userInfo, platform::ManagedObjectContext& context)
{
    if (!userInfo)
        return std::nullopt;
    const QVariant value = userInfo->value(QMViewingEntryActivityEntryIDsKey);
    QVariantList identifiers;
    // updateActivity writes a QStringList, but a list of variants is accepted as well; both are
    // brought to one form so that a single loop checks each element.
    if (value.typeId() == QMetaType::QStringList) {
        for (const QString& identifier : value.toStringList())
            identifiers.append(identifier);
    } else if (value.typeId() == QMetaType::QVariantList) {
        identifiers = value.toList();
    } else {
        return std::nullopt;
    }
    QList<QMEntry*> entries;
    for (const QVariant& identifier : identifiers) {
        if (identifier.typeId() != QMetaType::QString)
            continue;
        if (QMEntry* entry = QMEntryQueries::entryForUUID(identifier.toString(), context))
            entries.append(entry);
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

QStringList QMEntry::readableTypesForPasteboardItems()
{
    return { entryPasteboardType };
}

QMEntry* QMEntry::entryFromPasteboardItem(const QMPasteboardItem& item, platform::ManagedObjectContext& context)
{
    const std::optional<QByteArray> data = item.dataForType(entryPasteboardType);
    if (!data)
        return nullptr;
    registerArchivedURL();
    const QMResult<std::shared_ptr<QMArchivedURL>> archived
        = platform::KeyedArchive::decodeObjectOfClass<QMArchivedURL>(
            *data, { QMArchivedURL::archiveClassName }, pasteboardArchiveLimits());
    // The failed decode is tested first, since the archived URL can be read only from a successful
    // result.
    if (!archived || !(*archived)->url().isValid())
        return nullptr;
    // Resolves only URIs of this coordinator's stores that name an entry.
    return QMEntryQueries::existingEntryWithURL((*archived)->url(), context);
}

QMPasteboardItem QMEntry::pasteboardItem()
{
    QMPasteboardItem item;
    platform::ManagedObjectContext* context = managedObjectContext();
    // An entry outside a context, or a context without a coordinator, has no URI to offer; the
    // item then carries only the text forms.
    platform::PersistentStoreCoordinator* coordinator = context ? context->persistentStoreCoordinator() : nullptr;
    if (coordinator) {
        // The qualified call runs ManagedObject's own objectID, whatever a class nearer to QMEntry
        // declares under that name.
        const QUrl uri = coordinator->URIRepresentation(platform::ManagedObject::objectID());
        if (uri.isValid()) {
            registerArchivedURL();
            // A failed encode just leaves the URI type out of the item; the text below is still
            // set.
            if (const QMResult<QByteArray> data = platform::KeyedArchive::encode(QMArchivedURL(uri)))
                item.setData(*data, entryPasteboardType);
        }
    }
    item.setString(collapsedEntryText(), UTTypeUTF8PlainText);
    // The rich-text representations; a type the exporter supplies replaces
    // what was set above.
    QMEditorRichTextExporter exporter = richTextExporter();
    exporter.setDefaultMapperUsesTextAttachmentForMoments(true);
    exporter.setMomentContext(context);
    const QVariantMap representations = exporter.exportPasteboardTypes();
    for (auto it = representations.constBegin(); it != representations.constEnd(); ++it) {
        // Values that are neither bytes nor a string are passed over, and the item keeps what it
        // already held for that type.
        if (it.value().typeId() == QMetaType::QByteArray)
            item.setData(it.value().toByteArray(), it.key());
        else if (it.value().typeId() == QMetaType::QString)
            item.setString(it.value().toString(), it.key());
    }
    return item;
}

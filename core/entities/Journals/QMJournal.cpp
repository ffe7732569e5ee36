// Journal construction: the default and Trash journals, new journals at the
// end of the list, unique names, and the overridden callbacks and setters
// that keep the list order and the default-journal cache in step.

#include "core/entities/Journals/QMJournal.h"

#include "core/entities/Journals/QMDefaultJournalDuplicates.h"
#include "core/entities/Journals/QMJournalCreationLock.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/entities/Users/QMUser.h"
#include "platform/foundation/Process/CallStack.h"

#include <QUuid>

#include <limits>

namespace {

// The coordinator that saves for `context`: its own, else its nearest
// ancestor's.
platform::PersistentStoreCoordinator* coordinatorOf(platform::ManagedObjectContext& context)
{
    // A child context saves through its parent and may have no coordinator itself, so the chain is
    // followed upwards. The answer is null when no context in it has one.
    for (platform::ManagedObjectContext* c = &context; c; c = c->parentContext()) {
        if (c->persistentStoreCoordinator())
            return c->persistentStoreCoordinator();
    }
    return nullptr;
}

// The journal cached under `key`, while it still belongs to a context.
QMJournal* cachedJournal(platform::ManagedObjectContext& context, const QString& key)
{
    const QVariant cached = context.userInfo().value(key);
    auto* journal = dynamic_cast<QMJournal*>(cached.value<platform::ManagedObject*>());
    // A journal that has left its context counts as not cached, which sends the caller back to the
    // store.
    return journal && journal->managedObjectContext() ? journal : nullptr;
}

void cacheJournal(platform::ManagedObjectContext& context, const QString& key, QMJournal* journal)
{
    // Stored as a ManagedObject pointer because QVariant goes by the exact type, and
    // cachedJournal() reads that type before casting down.
    context.userInfo().insert(key, QVariant::fromValue(static_cast<platform::ManagedObject*>(journal)));
}

// Makes a journal with `configure` in a private context of the same
// coordinator and saves it there. Answers its permanent ID, or an invalid ID
// (after logging `failureFormat`) when it could not be saved: the caller
// never gets an object the store does not know.
template <typename Configure>
platform::ManagedObjectID createSavedJournal(platform::ManagedObjectContext& context, Configure configure, bool isTrash)
{
    platform::PersistentStoreCoordinator* coordinator = coordinatorOf(context);
    const auto report = [isTrash](const QString& message) {
        if (isTrash)
            QMLogError("Error creating trash journal: %@", message);
        else
            QMLogError("Error creating default journal: %@", message);
    };
    if (!coordinator) {
        report(QStringLiteral("the context has no store coordinator"));
        return {};
    }
    // Saving in a context of its own writes the new journal alone; pending changes in the caller's
    // context stay unsaved.
    QMManagedObjectContext creator(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    creator.setPersistentStoreCoordinator(coordinator);
    platform::ManagedObjectID created;
    // Waits for the block to finish, so capturing locals by reference is sound.
    creator.performAndWait([&] {
        QMJournal* journal = configure(creator);
        if (!journal) {
            report(QStringLiteral("the journal could not be inserted"));
            return;
        }
        const QMStatus saved = creator.save();
        if (!saved) {
            report(saved.error().description());
            return;
        }
        // Read after the save, when the ID is permanent. With a temporary one, other contexts
        // couldn't find the journal.
        created = journal->objectID();
    });
    return created;
}

// Loads the journal into the caller's own context, since the object made in createSavedJournal()
// belonged to a context that is gone by now. An invalid ID gives null without a second log
// message.
QMJournal* journalForCreatedID(platform::ManagedObjectContext& context, const platform::ManagedObjectID& id)
{
    if (!id.isValid())
        return nullptr;
    QMResult<platform::ManagedObject*> object = context.existingObjectWithID(id);
    if (!object) {
        QMLogError("Error loading created journal: %@", object.error().description());
        return nullptr;
    }
    return dynamic_cast<QMJournal*>(*object);
}

} // namespace

QString QMJournal::defaultJournalName()
{
    return QMCoreLocalizedString(
        QStringLiteral("Journal"), QStringLiteral("Name of the default journal, which can be created automatically."));
}

QString QMJournal::trashJournalName()
{
    return QMCoreLocalizedString(QStringLiteral("Trash"), QStringLiteral("Name of the Trash journal"));
}

QString QMJournal::defaultSortModeString()
{
    // Must stay equal to the text JournalSortModeStoredText() gives for entryDate.
    return QStringLiteral("entryDate");
}

// Tries the cheapest source first: the journal cached in the context, then the first visible one
// in the store, then the same fetch under the creation lock, and finally a new journal saved in a
// private context. Answers null when all of these fail.
QMJournal* QMJournal::defaultJournalInContext(platform::ManagedObjectContext& context)
{
    QMJournal* journal = nullptr;
    context.performAndWait([&] { journal = cachedJournal(context, QMJournalDefaultCacheKey); });
    if (journal)
        return journal;

    const auto firstVisibleJournal = [&context]() -> QMJournal* {
        platform::FetchRequest request = fetchRequestWithPredicate(predicateForVisibleJournals());
        request.fetchLimit = 1;
        QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result) {
            QMLogWarn("Error fetching default journal: %@", result.error().description());
            return nullptr;
        }
        return result->objects.isEmpty() ? nullptr : dynamic_cast<QMJournal*>(result->objects.first());
    };
    context.performAndWait([&] {
        journal = firstVisibleJournal();
        // Declared outside the branch so that the lock, once taken, is held beyond it and covers
        // creating, settling and loading the journal below.
        platform::FileLock creationLock;
        if (!journal) {
            // Another process may be saving one right now: look again once
            // it is done.
            if (platform::PersistentStoreCoordinator* coordinator = coordinatorOf(context))
                creationLock = QMLockJournalCreation(*coordinator);
            journal = firstVisibleJournal();
        }
        if (!journal) {
            const platform::ManagedObjectID id = createSavedJournal(
                context,
                [](platform::ManagedObjectContext& creator) {
                    QMJournal* created = journalWithName(defaultJournalName(), creator);
                    if (created) {
                        created->setUuidForAuxiliarySync(QString());
                        created->setWantsEncryptionValue(true);
                    }
                    return created;
                },
                false);
            // A process that went on without the lock may have saved one
            // too; all keep the first saved.
            platform::PersistentStoreCoordinator* coordinator = coordinatorOf(context);
            // Settling may answer another journal's ID: if ours was saved with primary key 7 and
            // another default journal has 5, ours is folded into 5 and 5 is loaded. An invalid ID
            // skips settling and ends as null.
            journal = journalForCreatedID(
                context, coordinator && id.isValid() ? QMSettleDuplicateDefaultJournal(*coordinator, id) : id);
        }
        // Null isn't cached, so the next call starts again from the store.
        if (journal)
            cacheJournal(context, QMJournalDefaultCacheKey, journal);
    });
    return journal;
}

// Follows the same steps as defaultJournalInContext(), under its own cache key and without
// settling duplicates.
QMJournal* QMJournal::trashJournalInContext(platform::ManagedObjectContext& context)
{
    QMJournal* journal = nullptr;
    context.performAndWait([&] { journal = cachedJournal(context, QMJournalTrashCacheKey); });
    if (journal)
        return journal;

    context.performAndWait([&] {
        journal = existingTrashJournalInContext(context);
        platform::FileLock creationLock;
        if (!journal) {
            // The same lock as for the default journal, so creating either one waits for the
            // other.
            if (platform::PersistentStoreCoordinator* coordinator = coordinatorOf(context))
                creationLock = QMLockJournalCreation(*coordinator);
            journal = existingTrashJournalInContext(context);
        }
        if (!journal) {
            const platform::ManagedObjectID id = createSavedJournal(
                context,
                [](platform::ManagedObjectContext& creator) {
                    // The stored name is a random UUID rather than trashJournalName(), so the
                    // Trash journal can't be recognised by its name; the flag set below marks it.
                    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
                    QMJournal* created = journalWithName(name, creator);
                    if (created) {
                        created->setIsTrashJournalValue(true);
                        created->setHiddenValue(true);
                        created->setWantsEncryptionValue(true);
                        created->setLocalOnlyValue(true);
                        created->setShouldBeIncludedInTodayViewValue(false);
                        created->setShouldBeIncludedInStreaksValue(false);
                    }
                    return created;
                },
                true);
            journal = journalForCreatedID(context, id);
        }
        if (journal)
            cacheJournal(context, QMJournalTrashCacheKey, journal);
    });
    return journal;
}

QMJournal* QMJournal::journalWithName(const QString& name, platform::ManagedObjectContext& context)
{
    // Inserting runs awakeFromInsert(), which already gives the journal a colour, a sort mode and
    // a provisional sort order.
    QMJournal* journal = insertInManagedObjectContext(&context);
    if (!journal)
        return nullptr;
    journal->setName(name);
    const QList<QMJournal*> all = allJournalsInContext(context);
    // One past the last journal in the list: after a last order of 4 the new journal gets 5. This
    // replaces the provisional order, which stays only when the list is empty.
    if (!all.isEmpty())
        journal->setSortOrderValue(all.last()->sortOrderValue() + 1);
    return journal;
}

// Uses the base name itself while it is free, else the lowest free number from 2 up. With "Work",
// "Work 2" and "Work 4" present, the new journal is "Work 3".
QMJournal* QMJournal::insertJournalWithBaseName(const QString& baseName, platform::ManagedObjectContext& context)
{
    QMJournal* existing = existingJournalWithName(baseName, context);
    // A journal already marked as deleted no longer holds its name.
    if (!existing || existing->isDeleted())
        return journalWithName(baseName, context);

    // One fetch by prefix brings in all the numbered names at once, instead of a fetch for each
    // candidate. Other names such as "Workshop" come along too but never equal a candidate.
    platform::FetchRequest request = fetchRequestWithPredicate(predicateForJournalsWithNamePrefix(baseName));
    request.sortDescriptors = { { QMJournalAttributes::name(), true } };
    QSet<QString> taken;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogWarn("Error fetching existing journals with predicate <%@>: %@", request.predicate->format(),
            result.error().description());
    } else {
        for (QMJournal* journal : objectsAs<QMJournal>(result->objects))
            taken.insert(journal->name());
    }

    QString name = baseName;
    for (quint32 n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(baseName).arg(n);
        if (!taken.contains(candidate)) {
            name = candidate;
            break;
        }
        // Leaves before the counter would wrap to 0; the name then stays the base name.
        if (n == std::numeric_limits<quint32>::max())
            break;
    }
    return journalWithName(name, context);
}

QMJournal* QMJournal::preferredJournalAmongJournals(const QList<QMJournal*>& journals)
{
    QMJournal* preferred = nullptr;
    for (QMJournal* journal : journals) {
        // Null entries are skipped. The strict comparison lets the first journal win among equal
        // orders, and an empty list gives null.
        if (journal && (!preferred || journal->sortOrderValue() < preferred->sortOrderValue()))
            preferred = journal;
    }
    return preferred;
}

// Sets the defaults for a newly inserted journal. The base class goes first, so the values set
// here are the ones that stay.
void QMJournal::awakeFromInsert()
{
    _QMJournal::awakeFromInsert();
    configureInitialSortOrder();
    setColor(colorOptions().first());
    setSortMode(defaultSortModeString());
}

void QMJournal::configureInitialSortOrder()
{
    // Zero is taken as "not set yet"; any other order is kept.
    if (sortOrderValue() != 0)
        return;
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    QMResult<qint64> count = context->countForFetchRequest(fetchRequestWithPredicate(std::nullopt));
    if (!count) {
        QMLogWarn("Error attempting to count journal entries; not setting sort order. (Error: %@)", count.error());
        return;
    }
    // The count takes in this journal itself, hence the minus one: with three others the count is
    // 4 and the order becomes 3. The check for zero keeps the order from becoming -1.
    if (*count > 0)
        setSortOrderValue(static_cast<qint32>(*count - 1));
}

void QMJournal::setSortOrder(std::optional<qint32> value)
{
    _QMJournal::setSortOrder(value);
    // The order decides which journal comes first, so the cached default may no longer be right.
    // This comes before the early return so that automated changes drop the cache too.
    clearDefaultJournalCache();
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || makesAutomatedChanges(*context))
        return;
    // Marks the new order as a pending change on the user, even when the value set equals the old
    // one. Automated changes have already returned and leave no mark.
    if (QMUser* user = QMUser::currentUserInContext(*context))
        user->setHasPendingJournalOrderChangeValue(true);
}

void QMJournal::setHidden(std::optional<bool> value)
{
    // Read before the base setter overwrites it. Hiding can take the cached default out of the
    // visible journals, and showing one can put another in front, so a change either way clears
    // the cache.
    const bool wasHidden = hiddenValue();
    _QMJournal::setHidden(value);
    if (hiddenValue() != wasHidden)
        clearDefaultJournalCache();
}

void QMJournal::clearDefaultJournalCache()
{
    // Reaches only the context this journal belongs to; other contexts keep their own entry. The
    // cached Trash journal is left alone.
    if (platform::ManagedObjectContext* context = managedObjectContext())
        context->userInfo().remove(QMJournalDefaultCacheKey);
}

void QMJournal::prepareForDeletion()
{
    QMLogInfo("Deleting journal %@ from call stack: %@", syncJournalID(),
        platform::callStackSymbols(12).join(QStringLiteral(", ")));
    if (platform::ManagedObjectContext* context = managedObjectContext()) {
        // Only the cached journal itself matters here: deleting another one doesn't change which
        // journal is the default.
        if (context->userInfo().value(QMJournalDefaultCacheKey).value<platform::ManagedObject*>() == this)
            clearDefaultJournalCache();
    }
    _QMJournal::prepareForDeletion();
}

void QMJournal::willSave()
{
    // Done while saving and not in prepareForDeletion(), so a deletion that is never saved leaves
    // no tombstone and keeps the crypto key.
    if (isDeleted()) {
        QMLogInfo("Journal %@ was deleted", syncJournalID());
        createJournalTombstone();
        removeCryptoKeyIfNeeded();
    }
    // Setting a property during willSave() changes the object again and can bring another call, so
    // the date is written only when the check asks for it.
    if (needsDirtyModificationDateUpdate())
        setDirtyModificationDate(QMClock::currentDateUtc());
    _QMJournal::willSave();
}

// Reading the search texts of entries from the store: for excerpts, and for a page found among the newest rows.
#include "core/services/Search/QMSearchEntryTexts.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/services/Search/QMSearchMaintainer.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/predicate/Expression.h"

// Copies identifiers and text out of the managed objects on the reader's own queue, so the result
// holds no object of that context. Asked for A and B, with two rows under A and none under B, it
// returns one item, A. A failed fetch is only logged and gives an empty hash, which callers cannot
// tell from entries not found.
QHash<QString, QMSearchStoredEntry> QMSearchStoredEntriesFromStore(
    platform::PersistentStoreCoordinator& coordinator, const QStringList& entryIDs)
{
    QHash<QString, QMSearchStoredEntry> found;
    // Spares a context and a fetch that could match nothing.
    if (entryIDs.isEmpty())
        return found;
    QMManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(&coordinator);
    // Blocks until the block has run, which is why it may capture the locals by reference.
    reader.performAndWait([&] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = platform::Expression::keyPath(QMEntryAttributes::uuid()).in(platform::Expression(entryIDs));
        // Loads the attributes with the fetch; faults would be filled later, as each entry is
        // read.
        request.returnsObjectsAsFaults = false;
        const QMResult<platform::FetchRequestResult> fetched = reader.executeFetchRequest(request);
        if (!fetched) {
            QMLogWarn("Unable to read the texts of search results: %@", fetched.error().description());
            return;
        }
        for (QMEntry* entry : objectsAs<QMEntry>(fetched->objects)) {
            const QString uuid = entry->uuid();
            // Of rows sharing an identifier, the first one fetched stays.
            if (uuid.isEmpty() || found.contains(uuid))
                continue;
            QMJournal* journal = entry->journal();
            found.insert(uuid,
                { entry->platform::ManagedObject::objectID(),
                    journal ? std::optional(journal->platform::ManagedObject::objectID()) : std::nullopt,
                    QMSearchMaintainer::searchTextForEntry(*entry) });
        }
        // Entry and journal pointers are dead after this, so everything needed is taken before it.
        reader.resetDestroyingObjects();
    });
    return found;
}

QMSearchEntryTexts QMSearchEntryTextsFromStore(
    platform::PersistentStoreCoordinator& coordinator, const QStringList& entryIDs)
{
    QMSearchEntryTexts texts;
    const QHash<QString, QMSearchStoredEntry> entries = QMSearchStoredEntriesFromStore(coordinator, entryIDs);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        texts.insert(it.key(), it->text);
    return texts;
}

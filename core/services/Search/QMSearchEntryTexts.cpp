// Reading the texts of search results from the store for their excerpts.
#include "core/services/Search/QMSearchEntryTexts.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/services/Search/QMSearchMaintainer.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/predicate/Expression.h"

QMSearchEntryTexts QMSearchEntryTextsFromStore(
    platform::PersistentStoreCoordinator& coordinator, const QStringList& entryIDs)
{
    QMSearchEntryTexts texts;
    if (entryIDs.isEmpty())
        return texts;
    QMManagedObjectContext reader(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(&coordinator);
    reader.performAndWait([&] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = platform::Expression::keyPath(QMEntryAttributes::uuid()).in(platform::Expression(entryIDs));
        request.returnsObjectsAsFaults = false;
        const QMResult<platform::FetchRequestResult> fetched = reader.executeFetchRequest(request);
        if (!fetched) {
            QMLogWarn("Unable to read the texts of search results: %@", fetched.error().description());
            return;
        }
        for (QMEntry* entry : objectsAs<QMEntry>(fetched->objects)) {
            const QString uuid = entry->uuid();
            if (!uuid.isEmpty() && !texts.contains(uuid))
                texts.insert(uuid, QMSearchMaintainer::searchTextForEntry(*entry));
        }
        reader.resetDestroyingObjects();
    });
    return texts;
}

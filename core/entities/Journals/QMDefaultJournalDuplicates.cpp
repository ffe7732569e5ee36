// Folding duplicate default journals saved by several processes into the first one saved.
#include "core/entities/Journals/QMDefaultJournalDuplicates.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include <optional>

namespace {

// A save can lose to another process touching the same journals; the fold
// is tried again on fresh rows a few times.
constexpr int kDefaultJournalFoldAttempts = 3;

// The default-named visible journal saved first, among `journals`.
QMJournal* earliestSavedJournal(const QList<QMJournal*>& journals)
{
    QMJournal* earliest = nullptr;
    for (QMJournal* journal : journals) {
        if (!earliest || journal->objectID().primaryKey() < earliest->objectID().primaryKey())
            earliest = journal;
    }
    return earliest;
}

} // namespace

platform::ManagedObjectID QMSettleDuplicateDefaultJournal(
    platform::PersistentStoreCoordinator& coordinator, const platform::ManagedObjectID& created)
{
    if (!created.isValid() || created.isTemporaryID())
        return created;
    for (int attempt = 0; attempt < kDefaultJournalFoldAttempts; ++attempt) {
        QMManagedObjectContext folder(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        folder.setPersistentStoreCoordinator(&coordinator);
        // Moving entries between copies of one journal is housekeeping: no
        // new change identifiers, modification dates or tombstones.
        setMakesAutomatedChanges(folder, true);
        std::optional<platform::ManagedObjectID> outcome;
        folder.performAndWait([&] {
            platform::FetchRequest request = QMJournal::fetchRequestWithPredicate(
                platform::Predicate::andPredicate({ QMJournal::predicateForVisibleJournals(),
                    QMJournal::predicateForJournalsWithName(QMJournal::defaultJournalName()) }));
            request.includesPendingChanges = false;
            QMResult<platform::FetchRequestResult> result = folder.executeFetchRequest(request);
            if (!result) {
                QMLogError("Error looking for duplicate default journals: %@", result.error().description());
                outcome = created;
                return;
            }
            const QList<QMJournal*> journals = objectsAs<QMJournal>(result->objects);
            QMJournal* survivor = earliestSavedJournal(journals);
            QMJournal* duplicate = nullptr;
            for (QMJournal* journal : journals) {
                if (journal->objectID() == created)
                    duplicate = journal;
            }
            // Ours is the first, or no longer a default-named visible journal.
            if (!duplicate || survivor == duplicate) {
                outcome = created;
                return;
            }
            QMLogInfo("Folding duplicate default journal into the one saved first");
            survivor->addEntries(duplicate->entries());
            survivor->addDeletedEntries(duplicate->deletedEntries());
            survivor->addEntryTombstones(duplicate->entryTombstones());
            folder.deleteObject(duplicate);
            const QMStatus saved = folder.save();
            if (saved)
                outcome = survivor->objectID();
            else
                QMLogWarn("Error folding duplicate default journal: %@", saved.error().description());
        });
        if (outcome)
            return *outcome;
    }
    return created;
}

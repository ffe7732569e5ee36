// The history tests' stores opened with history options, contexts on them, and readable
// transactions.
#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace historytest {

// Prepares stores, contexts and readable output for tests that look at persistent history. A test
// adds a store to a coordinator with the options, saves through a context that carries an author,
// and fetches the transactions after a token. The changes of a transaction then become text lines,
// which a test compares with an expected list. The lines and label() write an object the same way,
// so an object held by a context can be matched to a recorded change.
QVariantMap historyOptions()
{
    return { { NSPersistentHistoryTrackingKey, true },
        { NSPersistentStoreRemoteChangeNotificationPostOptionKey, true } };
}

std::unique_ptr<ManagedObjectContext> newContext(PersistentStoreCoordinator& coordinator, const QString& author)
{
    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    context->setTransactionAuthor(author);
    return context;
}

QList<PersistentHistoryTransaction> fetchAfter(PersistentStoreCoordinator& coordinator,
    const std::optional<PersistentHistoryToken>& token, const std::optional<Predicate>& predicate)
{
    PersistentHistoryChangeRequest request = PersistentHistoryChangeRequest::fetchHistoryAfterToken(token);
    request.fetchPredicate = predicate;
    QMResult<PersistentHistoryResult> result = coordinator.executeHistoryRequest(request);
    // EXPECT is used because ASSERT returns without a value and would not compile here. The test
    // goes on after a failure with an empty list, so a caller has to check the size before it
    // indexes.
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description().toStdString());
    return result.ok() ? result->transactions : QList<PersistentHistoryTransaction>();
}

QStringList describeChanges(const PersistentHistoryTransaction& transaction)
{
    QStringList lines;
    for (const PersistentHistoryChange& change : transaction.changes) {
        QString line = QStringLiteral("%1#%2 ")
                           .arg(change.changedObjectID.entityName())
                           .arg(change.changedObjectID.primaryKey());
        switch (change.changeType) {
        case PersistentHistoryChangeType::Insert:
            line += QStringLiteral("insert");
            break;
        case PersistentHistoryChangeType::Update:
            line += QStringLiteral("update ") + change.updatedProperties.join(QLatin1Char(','));
            break;
        case PersistentHistoryChangeType::Delete:
            line += QStringLiteral("delete");
            break;
        }
        lines.append(line);
    }
    // The order of changes within a transaction is lost here, and expected lists must be in text
    // order: "Tag#10 insert" comes before "Tag#2 insert".
    lines.sort();
    return lines;
}

QString label(const ManagedObject* object)
{
    return QStringLiteral("%1#%2").arg(object->objectID().entityName()).arg(object->objectID().primaryKey());
}

} // namespace historytest

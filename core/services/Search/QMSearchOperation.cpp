// One queued full-text search: the matching entries filtered and ordered by the store, their
// sections and index paths.
#include "core/services/Search/QMSearchOperation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMManagedObject.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "_QMEntry.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <stdexcept>

using platform::Expression;
using platform::ManagedObjectID;

// Runs a search in main(): the index turns the text into UUIDs, a fetch on a private context turns
// those into filtered, sorted entries, and processResults() reduces them to object identifiers and
// sections. Only identifiers are kept, because the context and its entries do not outlast main().
// The mutex guards just the two result lists, so the setters must be done before queueing.
QMSearchOperation::QMSearchOperation(
    QString searchText, QMSearchIndex& searchIndex, platform::PersistentStoreCoordinator* coordinator)
    : m_searchText(std::move(searchText))
    , m_searchIndex(searchIndex)
    , m_coordinator(coordinator)
{
}

QList<ManagedObjectID> QMSearchOperation::fetchedObjectIDs() const
{
    std::lock_guard lock(m_mutex);
    return m_fetchedObjectIDs;
}

QList<QMSearchResultsSectionInfo> QMSearchOperation::sections() const
{
    std::lock_guard lock(m_mutex);
    return m_sections;
}

ManagedObjectID QMSearchOperation::objectIDAtIndexPath(const QList<qsizetype>& indexPath) const
{
    if (indexPath.size() != 2)
        throw std::invalid_argument("Invalid index path for use with QMSearchOperation. Index paths must contain "
                                    "exactly two indices specifying the section and row");
    std::lock_guard lock(m_mutex);
    // Both indices must be in range, as at() does not throw; (1, 0) is the first object of the
    // second section.
    return m_sections.at(indexPath[0]).objects().at(indexPath[1]);
}

std::optional<QList<qsizetype>> QMSearchOperation::indexPathForObjectID(const ManagedObjectID& objectID) const
{
    std::lock_guard lock(m_mutex);
    // An entry without a section value is in fetchedObjectIDs() but gets no path here, and without
    // a section key path no entry has one.
    for (qsizetype section = 0; section < m_sections.size(); ++section) {
        const qsizetype row = m_sections[section].objects().indexOf(objectID);
        if (row >= 0)
            return QList<qsizetype> { section, row };
    }
    return std::nullopt;
}

std::optional<QList<QMEntry*>> QMSearchOperation::recordsFromObjectContextForUUIDs(
    const QStringList& uuids, platform::ManagedObjectContext& context)
{
    platform::Predicate predicate = Expression::keyPath(QMEntryAttributes::uuid()).in(Expression(uuids));
    if (m_filterPredicate)
        predicate = predicate && *m_filterPredicate;
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = predicate;
    // This order also shapes the sections: entries of equal section text must sort next to each
    // other to share one.
    request.sortDescriptors = m_sortDescriptors;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched.ok()) {
        QMLogError("Search query error - %@", fetched.error().description());
        // None means failure and keeps the delegate from being called; an empty list is a
        // completed search without matches.
        return std::nullopt;
    }
    QList<QMEntry*> entries;
    for (platform::ManagedObject* object : fetched->objects) {
        if (auto* entry = dynamic_cast<QMEntry*>(object))
            entries.append(entry);
    }
    return entries;
}

void QMSearchOperation::processResults(const QList<QMEntry*>& entries, platform::ManagedObjectContext&)
{
    QList<ManagedObjectID> ids;
    for (QMEntry* entry : entries)
        ids.append(entry->objectID());
    QList<QMSearchResultsSectionInfo> sections;
    if (!m_sectionNameKeyPath.isEmpty()) {
        // Runs of consecutive equal values, in result order; an entry
        // without a value belongs to no section.
        QString currentName;
        QList<ManagedObjectID> currentObjects;
        const auto close = [&] {
            // A null name stands for "no open section", both at the start and after an entry
            // without a value. Values A, A, none, A, B thus give the sections A (2 objects), A (1)
            // and B (1).
            if (!currentName.isNull())
                sections.append(QMSearchResultsSectionInfo(currentName, currentObjects));
            currentObjects.clear();
        };
        for (QMEntry* entry : entries) {
            const QVariant value = QMManagedObject::valueForKeyPath(entry, m_sectionNameKeyPath);
            const QString name = value.isValid() && !value.isNull() ? value.toString() : QString();
            if (!name.isNull() && name == currentName) {
                currentObjects.append(entry->objectID());
                continue;
            }
            close();
            currentName = name;
            if (!name.isNull())
                currentObjects.append(entry->objectID());
        }
        // The last run has no following entry to end it.
        close();
    }
    // Locked only once both lists are built, so readers never wait for the grouping.
    std::lock_guard lock(m_mutex);
    m_fetchedObjectIDs = ids;
    m_sections = sections;
}

void QMSearchOperation::main()
{
    // Moved into a local so that every way out of main() drops the operation's hold on the
    // delegate.
    std::shared_ptr<QMSearchOperationDelegate> delegate = std::move(m_delegate);
    if (const QMStatus opened = m_searchIndex.openAndReturnError(); !opened.ok()) {
        QMLogError("Failed to open search index %@ - %@", m_searchIndex.description(), opened.error().description());
        return;
    }
    const QStringList uuids = m_searchIndex.uuidsForSearchString(m_searchText);
    if (isCancelled() || !m_coordinator)
        return;
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(m_coordinator);
    bool processed = false;
    // Waiting here is what lets the block use `uuids`, `context` and `processed` by reference.
    context.performAndWait([&] {
        const std::optional<QList<QMEntry*>> entries = recordsFromObjectContextForUUIDs(uuids, context);
        // This leaves only the block, so `processed` tells main() whether results were stored.
        if (!entries || isCancelled())
            return;
        processResults(*entries, context);
        processed = true;
    });
    // Called with the mutex released, so the delegate can read the results from within the call.
    if (processed && !isCancelled() && delegate)
        delegate->searchOperationDidComplete(*this);
}

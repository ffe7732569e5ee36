// Ordering the local journals after the account's journal order.

#include "core/entities/Users/QMUser.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Users/QMUserStoredLists.h"

#include <algorithm>

// Sync identifiers in the account's order: the personal ones, stored as integers and turned into
// decimal strings, then the shared ones. Without a personal list there is no order at all, while a
// missing shared list just leaves its part out.
std::optional<QStringList> QMUser::combinedJournalOrder()
{
    const QMUserStoredIntegerList personal = QMUserReadStoredIntegerList(valueForKey(QMUserAttributes::journalOrder()));
    if (personal.state != QMUserStoredListState::Present)
        return std::nullopt;
    QStringList order;
    for (qint64 journalID : personal.values)
        order.append(QString::number(journalID));
    const QMUserStoredStringList shared
        = QMUserReadStoredStringList(valueForKey(QMUserAttributes::sharedJournalOrder()));
    if (shared.state == QMUserStoredListState::Present)
        order.append(shared.values);
    return order;
}

void QMUser::applyJournalOrder()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    // The block captures `this` and the context pointer, which is sound because the call waits for
    // it to finish.
    context->performAndWait([this, context] {
        const std::optional<QStringList> order = combinedJournalOrder();
        if (!order)
            return;

        const QList<QMJournal*> current = QMJournal::allJournalsInContext(*context);
        struct Listed {
            QMJournal* journal;
            qsizetype position;
        };
        QList<Listed> listed;
        QList<qsizetype> unlistedIndexes;
        for (qsizetype i = 0; i < current.size(); ++i) {
            const QString syncJournalID = current.at(i)->syncJournalID();
            // -1 marks a journal without an identifier, the same value indexOf gives for an
            // unknown one, so both count as unlisted.
            const qsizetype position = syncJournalID.isNull() ? -1 : order->indexOf(syncJournalID);
            if (position >= 0)
                listed.append({ current.at(i), position });
            else
                unlistedIndexes.append(i);
        }
        std::stable_sort(
            listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.position < b.position; });

        QList<QMJournal*> result;
        result.reserve(current.size());
        // With current = [L, 7, 9], where L has no identifier, and order = ["9", "7"], the listed
        // part becomes [9, 7] and L returns to index 0. The result [L, 9, 7] is numbered 1, 2, 3.
        for (const Listed& entry : listed)
            result.append(entry.journal);
        // Ascending indexes, so each lands where it was in the current list.
        for (qsizetype index : unlistedIndexes)
            result.insert(std::min(index, result.size()), current.at(index));

        // An unchanged sequence writes nothing, so the sort values already stored stay as they
        // are, even when they are not 1 to n.
        if (result == current)
            return;
        QMLogInfo("User sync: Updating journal order");
        for (qsizetype i = 0; i < result.size(); ++i) {
            QMJournal* journal = result.at(i);
            // The refresh precedes the write, so the new sort value is set on the refreshed
            // object.
            context->refreshObject(journal, true);
            journal->setSortOrderValue(qint32(i + 1));
        }
    });
}

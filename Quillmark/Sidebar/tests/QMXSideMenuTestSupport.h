/*
 * Builds a working sidebar for a test without the journal window around it. The fixture fills the
 * store and saves it, hands the sidebar its callbacks, and sets the filter last, which is when
 * rows can be built. Tests then act on the table or the sidebar and read the result from the rows
 * or from the filter's criteria, since the two follow each other. The pasteboard helpers make the
 * contents of a drag, to be passed to the sidebar's drop methods.
 */
#pragma once
// A sidebar over a small store: three journals (Alpha, Beta, Gamma, in that
// order) with entries, one entry written a year ago today, one in the
// Trash; the window's filter over the store's main context; sign-in and
// sync facts and the clock fixed by the test.

#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QDateTime>

#include <memory>

namespace sidemenutest {

using Kind = QMXSideMenuRowContents::Kind;

// A fixed "now": noon on 10 June 2026.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);
}

struct SideMenuFixture {
    // Members are destroyed in reverse order, so the store has to stay first: the sidebar and the
    // filter go before the context they work on.
    QMTestStore store;
    QMJournal* alpha = nullptr;
    QMJournal* beta = nullptr;
    QMJournal* gamma = nullptr;
    QMJournal* trash = nullptr;
    QMEntry* alphaEntry = nullptr;
    QMEntry* trashedEntry = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    QMXSideMenuViewController sidebar;
    // The callbacks read these two flags when called. Changing one leaves the rows as they are
    // until the test calls reloadRows() or posts the sign-in notification.
    bool signedIn = false;
    bool optedOut = false;

    // With populate false the store stays empty and the journal and entry pointers stay null, so a
    // test can add its own content. The callbacks hold this object's address, so a fixture must
    // stay where it was built.
    explicit SideMenuFixture(bool populate = true)
    {
        platform::ManagedObjectContext& context = store.mainContext();
        if (populate) {
            alpha = entryqueries::makeJournal(context, QStringLiteral("Alpha"));
            beta = entryqueries::makeJournal(context, QStringLiteral("Beta"));
            gamma = entryqueries::makeJournal(context, QStringLiteral("Gamma"));
            alpha->setSortOrderValue(0);
            beta->setSortOrderValue(1);
            gamma->setSortOrderValue(2);
            alphaEntry = entryqueries::makeEntry(context, alpha, entryqueries::utc(2026, 1, 3));
            // A year before fixedNow(), which makes it the one entry On This Day counts. Alpha
            // ends with 2 entries, Beta with 1, Gamma with 0 and the Trash with 1, and tests rely
            // on these numbers.
            entryqueries::makeEntry(context, alpha, entryqueries::utc(2025, 6, 10));
            entryqueries::makeEntry(context, beta, entryqueries::utc(2026, 2, 1));
            trash = QMJournal::trashJournalInContext(context);
            trashedEntry = entryqueries::makeEntry(context, trash, entryqueries::utc(2024, 3, 3));
            QMTestStore::save(context);
        }
        // The callbacks are in place before setFilter(), because building the rows asks for the
        // sign-in and sync facts.
        sidebar.actions.isSignedIn = [this] { return signedIn; };
        sidebar.actions.userHasOptedOutOfSync = [this] { return optedOut; };
        sidebar.actions.now = [] { return fixedNow(); };
        sidebar.view()->resize(220, 600);
        filter = QMFilteredEntriesResultsController::create(&context);
        sidebar.setFilter(filter);
    }

    QMXSideMenuTableView& table() { return *sidebar.sideMenuTableView(); }
    std::shared_ptr<QMFilteredEntriesCriteria> criteria() { return filter->criteria(); }
    // An absent journal set and an empty one both come back as an empty set, so a test can't tell
    // them apart through this.
    QSet<QMJournal*> criteriaJournals() { return criteria()->journals().value_or(QSet<QMJournal*>()); }

    QList<Kind> kinds() const
    {
        QList<Kind> result;
        for (const QMXSideMenuRowContents& row : sidebar.contents())
            result.append(row.kind);
        return result;
    }
    // Gives the first match, so Kind::journal means the topmost journal, and -1 when there is no
    // such row.
    int rowOf(Kind kind) const { return QMXFirstRowOfKind(sidebar.contents(), kind); }
    int rowOf(QMJournal* journal) const { return QMXFirstRowOfJournal(sidebar.contents(), journal); }

    QString journalURI(QMJournal* journal)
    {
        return store.coordinator().URIRepresentation(journal->objectID()).toString(QUrl::FullyEncoded);
    }
};

inline platform::Pasteboard pasteboardWithString(const QString& text, const QString& type)
{
    platform::Pasteboard pasteboard;
    platform::PasteboardItem item;
    item.setString(text, type);
    pasteboard.writeItems({ item });
    return pasteboard;
}

inline platform::Pasteboard pasteboardWithEntries(const QList<QMEntry*>& entries)
{
    platform::Pasteboard pasteboard;
    QList<platform::PasteboardItem> items;
    for (QMEntry* entry : entries) {
        const QMPasteboardItem core = entry->pasteboardItem();
        platform::PasteboardItem item;
        // Carries over each type the entry offers. A type without data is kept with empty bytes,
        // so the list of types on the pasteboard stays complete.
        for (const QString& type : core.types())
            item.setData(core.dataForType(type).value_or(QByteArray()), type);
        items.append(item);
    }
    pasteboard.writeItems(items);
    return pasteboard;
}

} // namespace sidemenutest

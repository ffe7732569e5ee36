/*
 * Builds the small journal store that journal window tests run on, and takes it down again. SetUp
 * fills and saves the store; makeRoot() puts a root view controller over its main context for
 * tests that ask for one. Journals, entries and view controller share that context, so the store
 * must outlive whatever shows them. Queued work is run by settle(), which a test calls before it
 * checks what a change led to.
 */
#pragma once
// A journal window's root view controller over a small test store:
// journals "Work" (sort order 3) and "Home" (sort order 1) with a few
// entries, and the Trash journal. Each test starts on the timeline, whatever
// pane an earlier test left chosen in the shared preferences, and leaves the
// choice as it found it.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/tests/SteadyWindow.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QWidget>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace journalwindowtest {

inline QDateTime day2024(int month, int day)
{
    // Noon UTC keeps the calendar day the same in local time from UTC-12 up to, but not including,
    // UTC+12: day2024(3, 9) is 9 March at 12:00 UTC.
    return QDateTime(QDate(2024, month, day), QTime(12, 0), QTimeZone::utc());
}

class JournalWindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_paneBefore = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
        QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QString());
        store = std::make_unique<QMTestStore>();
        work = makeJournal(QStringLiteral("Work"), 3);
        home = makeJournal(QStringLiteral("Home"), 1);
        // The index is one behind the day: workEntries.at(0) is "Work day 1" of 1 March, at(2) is
        // "Work day 3".
        for (int day = 1; day <= 3; ++day)
            workEntries.append(makeEntry(work, day2024(3, day), QStringLiteral("Work day %1").arg(day)));
        homeEntry = makeEntry(home, day2024(2, 1), QStringLiteral("At home"));
        QMTestStore::save(context());
    }
    void TearDown() override
    {
        // The view controller goes while the store still exists, and settle() runs what its end
        // queued. The preference is put back last, so a pane stored during the teardown doesn't
        // stay.
        root.reset();
        settle();
        QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(m_paneBefore);
    }

    QMManagedObjectContext& context() { return store->mainContext(); }
    QMJournal* makeJournal(const QString& name, int sortOrder)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(name);
        journal->setSortOrderValue(sortOrder);
        return journal;
    }
    QMEntry* makeEntry(QMJournal* journal, const QDateTime& date, const QString& text)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setCreationDate(date, QTimeZone::utc());
        entry->setMarkdownText(text);
        return entry;
    }
    // A root view controller with its view loaded, showing `journals`.
    JournalWindowRootViewController& makeRoot(const QSet<QMJournal*>& journals)
    {
        root = std::make_unique<JournalWindowRootViewController>(&context());
        root->filterController()->criteria()->setJournals(journals);
        root->view()->resize(1000, 600);
        settle();
        return *root;
    }
    QMFilteredEntriesSelection& selection() { return *root->selection(); }
    static void settle()
    {
        // Several rounds, because a queued block can post an event and an event can queue another
        // block. A chain longer than three rounds may be left unfinished.
        for (int i = 0; i < 3; ++i) {
            platform::DispatchQueue::drainMainQueue();
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    static bool settleDrawn(QWidget* window) { return quillmarktest::waitUntilDrawnSteady(window, settle); }

    std::unique_ptr<QMTestStore> store;
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QList<QMEntry*> workEntries;
    QMEntry* homeEntry = nullptr;
    std::unique_ptr<JournalWindowRootViewController> root;

private:
    QString m_paneBefore;
};

} // namespace journalwindowtest

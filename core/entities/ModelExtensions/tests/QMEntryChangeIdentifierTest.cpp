// Whether a save gives an entry a new change identifier, and what it looks
// at to decide: a new entry's save never looks at its journal's sharing.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/QMEntryStateValues.h"

#include <gtest/gtest.h>

#include <functional>

// A new entry has its change identifier from its creation: its save does
// not look at its journal's sharing to decide on a new one. An edit of a
// saved entry still does.
TEST(QMEntryChangeIdentifier, only_an_edit_of_a_saved_entry_asks_whether_sharing_forbids_a_new_change_identifier)
{
    QMTestStore store;
    platform::ManagedObjectContext& main = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
    journal->setName(QStringLiteral("Work"));
    QMEntry* saved = QMEntry::insertInManagedObjectContext(&main);
    saved->setJournal(journal);
    saved->setMarkdownText(QStringLiteral("Hello"));
    QMTestStore::save(main);
    const QString savedChangeID = saved->changeID();
    const struct {
        const char* label;
        std::function<QMEntry*()> change;
        quint64 looks;
        bool newChangeID;
    } cases[] = {
        { "a new entry",
            [&] {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
                entry->setJournal(journal);
                entry->setMarkdownText(QStringLiteral("New"));
                return entry;
            },
            0, false },
        { "a saved entry's text edited",
            [&] {
                saved->setMarkdownText(QStringLiteral("Edited"));
                return saved;
            },
            1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const quint64 start = QMEntryStateValues::sharedUnOwnedChecks();
        QMEntry* entry = c.change();
        const QString changeID = entry->changeID();
        QMTestStore::save(main);
        EXPECT_EQ(QMEntryStateValues::sharedUnOwnedChecks() - start, c.looks);
        EXPECT_EQ(entry->changeID() != changeID, c.newChangeID);
        EXPECT_EQ(entry->changeID().size(), 36);
    }
    EXPECT_NE(saved->changeID(), savedChangeID);
}

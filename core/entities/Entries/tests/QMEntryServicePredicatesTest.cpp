// Entry predicates of the core services, evaluated over a small fixture:
// entries of a personal, a shared and the Trash journal, with and without a
// recorded creator and a template.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Templates/QMTemplate.h"

#include <gtest/gtest.h>

namespace {

// Evaluates the predicates of QMEntryQueries in memory over six labelled entries, and in the last
// test also through a store count. The journals and entries are built by member initializers that
// call journal() and entry(), so the declaration order is the construction order: store, context,
// list, journals, entries. SetUp runs afterwards and adds the trash flag and the templates.
// matching() then walks the entries in creation order and returns the labels of those that match.
class EntryServicePredicates : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QList<QMEntry*> m_all; // filled by entry(), so declared before the entries
    // The second argument is the journal type: 0 for personal, 1 for shared. Trash has type 0 as
    // well, so the shared-journals filter groups its entry with the personal ones.
    QMJournal* personal = journal("Personal", 0, "j-personal", true);
    QMJournal* shared = journal("Shared", 1, "j-shared", false);
    QMJournal* trash = journal("Trash", 0, "j-trash", true);
    QMEntry* mine = entry("mine", personal, QString("alice"));
    QMEntry* theirs = entry("theirs", shared, QString("bob"));
    QMEntry* noCreator = entry("noCreator", shared, QString());
    QMEntry* noRecord = entry("noRecord", personal, std::nullopt);
    QMEntry* templated = entry("templated", personal, std::nullopt);
    QMEntry* trashedTemplated = entry("trashedTemplated", trash, std::nullopt);

    void SetUp() override
    {
        trash->setIsTrashJournalValue(true);
        // Both entries get the same template, so only the journal they lie in can tell them apart
        // in the template test.
        QMTemplate* item = QMTemplate::insertInManagedObjectContext(&context);
        templated->setTemplate(item);
        trashedTemplated->setTemplate(item);
    }

    QMJournal* journal(const QString& name, qint16 type, const QString& syncID, bool inStreaks)
    {
        QMJournal* j = QMJournal::insertInManagedObjectContext(&context);
        j->setName(name);
        j->setTypeValue(type);
        j->setSyncJournalID(syncID);
        j->setShouldBeIncludedInStreaksValue(inStreaks);
        return j;
    }

    // creator: none = no sync record; a null string = a record without creator.
    QMEntry* entry(const QString& name, QMJournal* inJournal, const std::optional<QString>& creator)
    {
        QMEntry* e = QMEntry::insertInManagedObjectContext(&context);
        // The text doubles as the entry's label; matching() reads it back to name the entries it
        // found.
        e->setMarkdownText(name);
        e->setJournal(inJournal);
        if (creator) {
            QMRemoteEntry* record = QMRemoteEntry::insertInManagedObjectContext(&context);
            record->setCreatorUserID(*creator);
            e->setRemoteEntry(record);
        }
        // The append order fixes the order of each expected list. A new fixture entry also has to
        // be added to `everyone` and to the lists of the predicates it satisfies.
        m_all.append(e);
        return e;
    }

    // Evaluates the live objects without a fetch, so changes count at once and need no save.
    // Results are not sorted.
    QStringList matching(const platform::Predicate& predicate)
    {
        QStringList names;
        for (QMEntry* e : m_all) {
            if (predicate.evaluateWithObject(e->predicateSubject()))
                names.append(e->markdownText());
        }
        return names;
    }
};

const QStringList everyone { "mine", "theirs", "noCreator", "noRecord", "templated", "trashedTemplated" };

} // namespace

TEST_F(EntryServicePredicates, shared_journals_filter)
{
    // Only 1 and 2 narrow the result: 1 keeps entries of type 0 journals, the trash included, and
    // 2 keeps those of type 1 journals. The values 0, 3 and -1 let everything through.
    const QList<std::pair<qint64, QStringList>> cases {
        { 0, everyone },
        { 3, everyone },
        { -1, everyone },
        { 1, { "mine", "noRecord", "templated", "trashedTemplated" } },
        { 2, { "theirs", "noCreator" } },
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(matching(QMEntryQueries::predicateForEntriesInSharedJournals(filter)), expected) << filter;
}

TEST_F(EntryServicePredicates, creator_and_journal)
{
    // The creator must match by name here, so noCreator is left out although it shares a journal
    // with theirs. Without a journal identifier the journal is not restricted.
    EXPECT_EQ(matching(QMEntryQueries::predicateForEntries("bob", std::nullopt)), QStringList { "theirs" });
    EXPECT_EQ(matching(QMEntryQueries::predicateForEntries("bob", QString("j-shared"))), QStringList { "theirs" });
    // Both conditions must hold: bob's one entry is in j-shared, so asking for j-personal finds
    // nothing.
    EXPECT_TRUE(matching(QMEntryQueries::predicateForEntries("bob", QString("j-personal"))).isEmpty());
    EXPECT_EQ(matching(QMEntryQueries::predicateForEntries("alice", QString("j-personal"))), QStringList { "mine" });
}

TEST_F(EntryServicePredicates, created_by_counts_entries_without_a_named_creator)
{
    // Without a user there is no predicate to apply, hence the optional result. The ASSERT below
    // guards its dereference.
    EXPECT_FALSE(QMEntryQueries::predicateForEntriesCreatedBy(std::nullopt).has_value());
    const std::optional<platform::Predicate> byAlice = QMEntryQueries::predicateForEntriesCreatedBy(QString("alice"));
    ASSERT_TRUE(byAlice.has_value());
    // Only theirs drops out, since it names another creator. A record without a creator and a
    // missing record both count as alice's, unlike in predicateForEntries.
    EXPECT_EQ(matching(*byAlice), (QStringList { "mine", "noCreator", "noRecord", "templated", "trashedTemplated" }));
}

TEST_F(EntryServicePredicates, streak_entries)
{
    // Without a user only the journal counts; the shared journal is left out
    // of streaks here.
    EXPECT_EQ(matching(QMEntryQueries::predicateForEntriesThatShouldBeCountedInStreak(std::nullopt)),
        (QStringList { "mine", "noRecord", "templated", "trashedTemplated" }));
    // Set only after the first check, which relies on the shared journal being outside streaks.
    // From here on every journal counts, so the creator alone decides: bob loses mine, which names
    // alice.
    shared->setShouldBeIncludedInStreaksValue(true);
    // An entry without a named creator counts for every signed-in user.
    EXPECT_EQ(matching(QMEntryQueries::predicateForEntriesThatShouldBeCountedInStreak(QString("bob"))),
        (QStringList { "theirs", "noCreator", "noRecord", "templated", "trashedTemplated" }));
    // Carol created nothing, so just the four entries without a named creator remain.
    EXPECT_EQ(matching(QMEntryQueries::predicateForEntriesThatShouldBeCountedInStreak(QString("carol"))),
        (QStringList { "noCreator", "noRecord", "templated", "trashedTemplated" }));
}

TEST_F(EntryServicePredicates, template_entries_outside_the_trash)
{
    EXPECT_EQ(matching(QMEntryQueries::predicateForTemplateEntriesNotInTrash()), QStringList { "templated" });
    // Writes the fixture to the store before the count request, which runs the same predicate
    // there and must agree with the in-memory result.
    QMTestStore::save(context);
    QMResult<qint64> count = context.countForFetchRequest([] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = QMEntryQueries::predicateForTemplateEntriesNotInTrash();
        return request;
    }());
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count, 1) << "the store answers as the in-memory evaluation";
}

// Several stacks on one store file (as several processes would be) that each
// need the default journal at once end up with one.

#include "core/entities/Journals/QMDefaultJournalDuplicates.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

using platform::ManagedObjectContext;

namespace {

QString newStoreFile(const QString& label)
{
    return QDir(testsupport::makeScratchDirectory(label)).filePath(QStringLiteral("store.sqlite"));
}

// The primary keys of the visible default-named journals, as a fresh stack
// of the file reads them.
QList<qint64> defaultNamedJournalKeys(const QString& path)
{
    QMTestStore reader(path);
    QList<qint64> keys;
    ManagedObjectContext& context = reader.mainContext();
    const platform::FetchRequest request = QMJournal::fetchRequestWithPredicate(
        platform::Predicate::andPredicate({ QMJournal::predicateForVisibleJournals(),
            QMJournal::predicateForJournalsWithName(QMJournal::defaultJournalName()) }));
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    EXPECT_TRUE(result.ok());
    for (QMJournal* journal : objectsAs<QMJournal>(result.valueOr(platform::FetchRequestResult {}).objects))
        keys.append(journal->objectID().primaryKey());
    return keys;
}

} // namespace

TEST(QMDefaultJournalRace, a_later_duplicate_is_folded_into_the_first_with_its_entries)
{
    const QString path = newStoreFile(QStringLiteral("default-journal-fold"));
    QMTestStore first(path);
    QMTestStore second(path);

    QMJournal* kept = QMJournal::defaultJournalInContext(first.mainContext());
    ASSERT_NE(kept, nullptr);
    const qint64 keptKey = kept->objectID().primaryKey();

    // The second stack's own default journal, saved after the first's, and
    // an entry already filed in it by yet another writer.
    ManagedObjectContext& context = second.mainContext();
    QMJournal* duplicate = QMJournal::journalWithName(QMJournal::defaultJournalName(), context);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(duplicate);
    entry->setMarkdownText(QStringLiteral("filed in the duplicate"));
    QMTestStore::save(context);
    const QString entryUUID = entry->uuid();
    const platform::ManagedObjectID duplicateID = duplicate->objectID();
    ASSERT_GT(duplicateID.primaryKey(), keptKey);
    ASSERT_EQ(defaultNamedJournalKeys(path).size(), 2);

    // The first journal's own creator keeps it.
    EXPECT_EQ(QMSettleDuplicateDefaultJournal(first.coordinator(), kept->objectID()), kept->objectID());
    ASSERT_EQ(defaultNamedJournalKeys(path).size(), 2);

    const platform::ManagedObjectID survivor = QMSettleDuplicateDefaultJournal(second.coordinator(), duplicateID);
    EXPECT_EQ(survivor.primaryKey(), keptKey);
    EXPECT_EQ(defaultNamedJournalKeys(path), QList<qint64> { keptKey });

    QMTestStore reader(path);
    QMEntry* moved = QMEntryQueries::entryForUUID(entryUUID, reader.mainContext());
    ASSERT_NE(moved, nullptr) << "the duplicate's entry must survive its journal";
    ASSERT_NE(moved->journal(), nullptr);
    EXPECT_EQ(moved->journal()->objectID().primaryKey(), keptKey);
    EXPECT_EQ(moved->markdownText(), QStringLiteral("filed in the duplicate"));
}

namespace {

// Stacks on one new store file ask `ask` for a journal at once, round after
// round (the race is lost only sometimes); every round must end with one
// journal of the kind `keysOf` lists, and every stack must answer it.
template <typename Ask, typename KeysOf>
void expectStacksAgreeOnOneJournal(const QString& label, Ask ask, KeysOf keysOf)
{
    constexpr int rounds = 8;
    constexpr int stacks = 4;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString path = newStoreFile(label);
        std::vector<std::unique_ptr<QMTestStore>> stores;
        std::vector<std::unique_ptr<QMManagedObjectContext>> contexts;
        for (int i = 0; i < stacks; ++i) {
            stores.push_back(std::make_unique<QMTestStore>(path));
            contexts.push_back(stores.back()->newPrivateContext());
        }
        std::vector<qint64> answers(stacks, -1);
        std::latch start(stacks);
        std::vector<std::thread> threads;
        for (int i = 0; i < stacks; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                ManagedObjectContext& context = *contexts[i];
                context.performAndWait([&] {
                    if (QMJournal* journal = ask(context))
                        answers[i] = journal->objectID().primaryKey();
                });
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        const QList<qint64> keys = keysOf(path);
        ASSERT_EQ(keys.size(), 1) << "duplicate journals";
        for (int i = 0; i < stacks; ++i)
            EXPECT_EQ(answers[i], keys.first()) << "stack " << i;
    }
}

// The primary keys of the Trash journals, as a fresh stack of the file reads
// them.
QList<qint64> trashJournalKeys(const QString& path)
{
    QMTestStore reader(path);
    platform::FetchRequest request = QMJournal::fetchRequest();
    request.predicate = platform::Expression::keyPath(QStringLiteral("isTrashJournal")).equalTo(true);
    const QMResult<platform::FetchRequestResult> result = reader.mainContext().executeFetchRequest(request);
    EXPECT_TRUE(result.ok());
    QList<qint64> keys;
    for (QMJournal* journal : objectsAs<QMJournal>(result.valueOr(platform::FetchRequestResult {}).objects))
        keys.append(journal->objectID().primaryKey());
    return keys;
}

} // namespace

TEST(QMDefaultJournalRace, stacks_asking_at_once_on_an_empty_store_agree_on_one_journal)
{
    expectStacksAgreeOnOneJournal(
        QStringLiteral("default-journal-race"),
        [](ManagedObjectContext& context) { return QMJournal::defaultJournalInContext(context); },
        defaultNamedJournalKeys);
}

TEST(QMDefaultJournalRace, stacks_asking_at_once_agree_on_one_trash_journal)
{
    expectStacksAgreeOnOneJournal(
        QStringLiteral("trash-journal-race"),
        [](ManagedObjectContext& context) { return QMJournal::trashJournalInContext(context); }, trashJournalKeys);
}

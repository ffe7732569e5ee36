// What is revealed of concealed journals, and the automatic re-concealing
// after the application stayed inactive.

#include "core/entities/Entries/Concealment/QMAutomaticReconcealer.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/tests/JournalTestSupport.h"

#include <gtest/gtest.h>

using journaltest::makeJournal;
using journaltest::SharedModelScope;
using platform::ManagedObjectContext;
using platform::ManagedObjectID;

namespace {

// Counts the posts of one notification name from any sender and remembers whether one of them came
// with an object or user info. The callback holds `this`, so a counter must stay where it was
// built.
class PostCounter {
public:
    explicit PostCounter(const QString& name)
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, {}, [this](const platform::Notification& n) {
                ++count;
                carriedSomething = carriedSomething || n.object || !n.userInfo.isEmpty();
            }))
    {
    }
    int count = 0;
    bool carriedSomething = false;

private:
    // Declared last, so the counters are initialized before the first callback can come, and the
    // observation ends before they are destroyed.
    platform::ObserverToken m_token;
};

// Two visible concealed journals with two entries each, one open journal and one hidden concealed
// journal with an entry each. Member order matters: the model must exist before `context` binds to
// it, and the manager and the counter are destroyed before the model.
class QMConcealedJournalsTest : public ::testing::Test {
protected:
    SharedModelScope model;
    ManagedObjectContext& context = model.context();
    QMJournal* concealedA = nullptr;
    QMJournal* concealedB = nullptr;
    QMJournal* open = nullptr;
    QMJournal* hiddenConcealed = nullptr;
    QList<QMEntry*> entriesA;
    QList<QMEntry*> entriesB;
    QMEntry* openEntry = nullptr;
    QMConcealedJournalsManager manager;
    PostCounter updates { revealedEntriesUpdated };

    void SetUp() override
    {
        concealedA = makeJournal(context, { .name = "A", .sortOrder = 0 });
        concealedB = makeJournal(context, { .name = "B", .sortOrder = 1 });
        open = makeJournal(context, { .name = "Open", .sortOrder = 2 });
        hiddenConcealed = makeJournal(context, { .name = "Hidden", .sortOrder = 3, .hidden = true });
        for (QMJournal* journal : { concealedA, concealedB, hiddenConcealed })
            journal->setConcealValue(true);
        for (int i = 0; i < 2; ++i) {
            entriesA.append(addEntry(concealedA));
            entriesB.append(addEntry(concealedB));
        }
        openEntry = addEntry(open);
        addEntry(hiddenConcealed);
        // The tests collect the identifiers they compare after this save.
        QMTestStore::save(context);
    }

    QMEntry* addEntry(QMJournal* journal)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        return entry;
    }

    // Sets are compared because the order of revealed entries carries no meaning.
    static QSet<ManagedObjectID> idsOf(const QList<QMEntry*>& entries)
    {
        QSet<ManagedObjectID> ids;
        for (QMEntry* entry : entries)
            ids.insert(entry->objectID());
        return ids;
    }
};

} // namespace

TEST_F(QMConcealedJournalsTest, entries_of_journals_without_conceal_are_always_shown)
{
    // The open entry is checked untouched, after a reveal and after a reconceal, since none of
    // these may affect a journal that does not conceal.
    EXPECT_TRUE(manager.shouldRevealEntry(openEntry));
    manager.temporarilyRevealEntry(openEntry);
    EXPECT_TRUE(manager.shouldRevealEntry(openEntry));
    manager.reconcealAllEntriesInAllJournals();
    EXPECT_TRUE(manager.shouldRevealEntry(openEntry));

    QMEntry* loose = QMEntry::insertInManagedObjectContext(&context);
    loose->setJournal(nullptr);
    EXPECT_TRUE(manager.shouldRevealEntry(loose)) << "an entry without journal is shown";
    EXPECT_FALSE(manager.shouldRevealEntry(entriesA[0])) << "a new process starts concealed";
}

TEST_F(QMConcealedJournalsTest, revealing_one_entry_shows_only_it_and_records_its_journal)
{
    // Set beforehand so that the later check proves that a reveal clears the flag, rather than
    // finding it false from the start.
    manager.setIsReset(true);
    manager.temporarilyRevealEntry(entriesA[0]);

    EXPECT_TRUE(manager.shouldRevealEntry(entriesA[0]));
    // The second entry of the same journal stays concealed: recording journal A as having a
    // revealed entry must not reveal the rest of it.
    EXPECT_FALSE(manager.shouldRevealEntry(entriesA[1]));
    EXPECT_FALSE(manager.shouldRevealEntry(entriesB[0]));
    EXPECT_EQ(manager.journalsOfRevealedEntries(), QSet<QMJournal*> { concealedA });
    EXPECT_FALSE(manager.isReset());
    EXPECT_FALSE(manager.revealedEntriesIsEmpty());
    EXPECT_EQ(updates.count, 1);
    EXPECT_FALSE(updates.carriedSomething);
}

TEST_F(QMConcealedJournalsTest, reconcealing_one_journal_leaves_the_other_revealed)
{
    manager.temporarilyRevealAllEntriesInJournal(concealedA);
    manager.temporarilyRevealEntry(entriesB[1]);
    // Makes an identifier that is still in the revealed set although its entry was deleted. It is
    // read before the deletion, while the entry can still be used.
    const ManagedObjectID stale = [&] {
        QMEntry* gone = addEntry(concealedA);
        QMTestStore::save(context);
        const ManagedObjectID id = gone->objectID();
        manager.temporarilyRevealEntry(gone);
        context.deleteObject(gone);
        QMTestStore::save(context);
        return id;
    }();
    EXPECT_TRUE(manager.shouldRevealEntry(entriesA[1]));
    // The reveals above have posted too, so the test compares with a baseline instead of a fixed
    // number.
    const int before = updates.count;

    manager.reconcealAllEntriesInJournal(concealedA);

    EXPECT_EQ(updates.count, before + 1);
    EXPECT_FALSE(manager.shouldRevealEntry(entriesA[0]));
    EXPECT_FALSE(manager.shouldRevealEntry(entriesA[1]));
    EXPECT_TRUE(manager.shouldRevealEntry(entriesB[1]));
    EXPECT_EQ(manager.journalsOfRevealedEntries(), QSet<QMJournal*> { concealedB });
    // Reconcealing A removes the identifiers of its existing entries. What remains is the entry of
    // B and the stale identifier.
    EXPECT_EQ(manager.temporarilyRevealedEntries(), (QSet<ManagedObjectID> { entriesB[1]->objectID(), stale }))
        << "an identifier whose entry is gone stays, harmlessly";
}

TEST_F(QMConcealedJournalsTest, reveal_all_covers_exactly_the_visible_concealed_journals)
{
    // Revealed first to show that revealing everything replaces the set: this entry's identifier
    // must be absent afterwards.
    manager.temporarilyRevealEntry(openEntry);
    manager.setIsReset(true);
    const int before = updates.count;

    manager.revealAllEntriesInAllJournals();

    EXPECT_EQ(updates.count, before + 1);
    EXPECT_EQ(manager.journalsOfRevealedEntries(), (QSet<QMJournal*> { concealedA, concealedB }));
    // Four identifiers are expected, two from A and two from B. The entry of the hidden journal is
    // not among them.
    EXPECT_EQ(manager.temporarilyRevealedEntries(), idsOf(entriesA + entriesB))
        << "hidden journals are not revealed and earlier reveals elsewhere are dropped";
    EXPECT_TRUE(manager.isReset()) << "revealing everything leaves isReset alone";
    EXPECT_TRUE(manager.hasConcealedJournal());
}

TEST_F(QMConcealedJournalsTest, without_visible_concealed_journals_reveal_all_empties_and_still_posts)
{
    manager.temporarilyRevealEntry(entriesA[0]);
    for (QMJournal* journal : { concealedA, concealedB })
        journal->setConcealValue(false);
    QMTestStore::save(context);
    // The hidden journal still has its conceal flag, so this also shows that hidden journals do
    // not count.
    EXPECT_FALSE(manager.hasConcealedJournal());
    const int before = updates.count;

    manager.revealAllEntriesInAllJournals();
    EXPECT_EQ(updates.count, before + 1);
    EXPECT_TRUE(manager.revealedEntriesIsEmpty());
    EXPECT_TRUE(manager.journalsOfRevealedEntries().isEmpty());
}

TEST_F(QMConcealedJournalsTest, reconceal_if_needed_depends_on_the_journal_set_only)
{
    // The two sets are written separately to reach a state that ordinary reveals do not leave:
    // entries revealed while no journal is recorded.
    manager.setTemporarilyRevealedEntries(idsOf(entriesA));
    EXPECT_EQ(updates.count, 1) << "writing the entry set posts";
    manager.setJournalsOfRevealedEntries({});
    EXPECT_EQ(updates.count, 1) << "writing the journal set does not";

    // With the journal set empty this does nothing, so the post count stays at 1 and the entries
    // stay revealed.
    manager.reconcealAllEntriesInAllJournalsIfNeeded();
    EXPECT_EQ(updates.count, 1);
    EXPECT_TRUE(manager.shouldRevealEntry(entriesA[0]));

    manager.setJournalsOfRevealedEntries({ concealedA });
    // One recorded journal is enough: both sets are emptied, with a single post that raises the
    // count from 1 to 2.
    manager.reconcealAllEntriesInAllJournalsIfNeeded();
    EXPECT_EQ(updates.count, 2);
    EXPECT_TRUE(manager.revealedEntriesIsEmpty());
    EXPECT_TRUE(manager.journalsOfRevealedEntries().isEmpty());
}

TEST_F(QMConcealedJournalsTest, reconceal_all_keeps_reset_flag_while_reset_sets_it)
{
    manager.temporarilyRevealAllEntriesInJournal(concealedB);
    manager.reconcealAllEntriesInAllJournals();
    EXPECT_TRUE(manager.revealedEntriesIsEmpty());
    EXPECT_FALSE(manager.isReset());

    manager.temporarilyRevealAllEntriesInJournal(concealedB);
    // Starts as true so that a missing post fails the test, because just the callback can turn it
    // false.
    bool resetWhenPosted = true;
    // The token is declared after the variable its callback writes, so the observation ends before
    // that variable is gone.
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(revealedEntriesUpdated,
        nullptr, {}, [&](const platform::Notification&) { resetWhenPosted = manager.isReset(); });
    manager.reset();
    EXPECT_FALSE(resetWhenPosted) << "isReset is set after the post";
    EXPECT_TRUE(manager.isReset());
    EXPECT_TRUE(manager.revealedEntriesIsEmpty());
    EXPECT_TRUE(manager.journalsOfRevealedEntries().isEmpty());
}

TEST_F(QMConcealedJournalsTest, inactivity_timer_reconceals_and_becoming_active_cancels_it)
{
    QMAutomaticReconcealer reconcealer;
    reconcealer.start();
    reconcealer.start(); // a second start must not double the observations
    // Watches the request to reconceal, while `updates` in the fixture watches the change in
    // revealed entries that follows from it.
    PostCounter reconcealPosts(shouldReconcealAllEntries);
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    manager.temporarilyRevealAllEntriesInJournal(concealedA);

    // Inactive, then active again before the interval: nothing is concealed.
    center.post(QMApplicationDidResignActiveNotification);
    // A QPointer turns null when its object is deleted, so the test can hold on to the timer
    // without owning it.
    QPointer<QMBlockTimer> first = reconcealer.timer();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isValid());
    // More than five seconds remain, so the timer is not expected to fire by itself while the test
    // runs the blocks by hand.
    EXPECT_GT(first->fireDate(), QDateTime::currentDateTimeUtc().addSecs(5));
    center.post(QMApplicationWillBecomeActiveNotification);
    EXPECT_FALSE(reconcealer.timer());
    // The reconcealer has let go of the timer, but the object must still exist for the validity
    // check and the direct call below.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isValid());
    QMBlockTimer::qm__ExecuteBlock(first); // an invalidated timer has no block left
    EXPECT_EQ(reconcealPosts.count, 0);
    EXPECT_TRUE(manager.shouldRevealEntry(entriesA[0]));

    // Two resignations in a row leave one pending timer.
    center.post(QMApplicationDidResignActiveNotification);
    QPointer<QMBlockTimer> second = reconcealer.timer();
    center.post(QMApplicationDidResignActiveNotification);
    QPointer<QMBlockTimer> third = reconcealer.timer();
    // Both timers have to be alive here, or the comparison and the validity checks would say
    // nothing about replacement.
    ASSERT_TRUE(second && third);
    EXPECT_NE(second, third);
    EXPECT_FALSE(second->isValid());
    EXPECT_TRUE(third->isValid());

    // The interval passes: the timer's block runs.
    const int before = updates.count;
    // Runs the block directly instead of waiting for the interval.
    QMBlockTimer::qm__ExecuteBlock(third);
    // Exactly one post, despite the second start and the two resignations in a row.
    EXPECT_EQ(reconcealPosts.count, 1);
    EXPECT_FALSE(reconcealPosts.carriedSomething);
    // The test never hands its manager to the reconcealer, so these checks show that the effect
    // reaches the manager without a direct call from here.
    EXPECT_TRUE(manager.isReset());
    EXPECT_TRUE(manager.revealedEntriesIsEmpty());
    EXPECT_TRUE(manager.journalsOfRevealedEntries().isEmpty());
    // Just an increase is required, so the test does not fix how many updates one reset posts.
    EXPECT_GT(updates.count, before);
    EXPECT_FALSE(manager.shouldRevealEntry(entriesA[0]));
}

// The journals observer and the journal cache of one sync pass.

#include "core/entities/Journals/QMCachedJournalsProvider.h"
#include "core/entities/Journals/QMJournalsObserver.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/tests/JournalTestSupport.h"

#include <gtest/gtest.h>

using journaltest::makeJournal;
using platform::ManagedObjectContext;
using platform::Notification;

namespace {

// Counts re-fetches made after construction.
class CountingObserver : public QMJournalsObserver {
public:
    using QMJournalsObserver::QMJournalsObserver;
    // The base constructor cannot reach this override, because virtual calls made during
    // construction stay in the base class, so the first load leaves the count at zero.
    int fetches = 0;
    void fetchJournals() override
    {
        ++fetches;
        QMJournalsObserver::fetchJournals();
    }
};

// Handlers hold this by reference, so it must outlive every handler built on it.
struct ChangeRecorder {
    int changed = 0;
    int saved = 0;
    // The size of the observer's list at the moment of each report, which shows whether a report
    // came before or after the re-fetch.
    QList<qsizetype> listSizesSeenWhenChanged;
};

// Takes the address of the observer pointer because the handler has to exist before the observer
// that is constructed with it. The pointer is read only when a change is reported, so it must be
// set by then. The caller must keep the returned handler, since the observer does not keep it
// alive.
std::shared_ptr<QMJournalsChangeHandler> makeHandler(
    ChangeRecorder& recorder, const QMJournalsObserver* const* observer, bool implementsSaved = true)
{
    auto handler = std::make_shared<QMJournalsChangeHandler>();
    handler->journalsChanged = [&recorder, observer] {
        ++recorder.changed;
        recorder.listSizesSeenWhenChanged.append((*observer)->journals().size());
    };
    // Otherwise the slot stays unset, which lets a test check that a save copes with a handler
    // that has no saved callback.
    if (implementsSaved)
        handler->journalsSaved = [&recorder] { ++recorder.saved; };
    return handler;
}

// Applies `change` in `other`, saves it there and merges the save into
// `target` as the store's merge would, which posts target's
// objects-did-change notification.
void changeElsewhereAndMerge(
    ManagedObjectContext& other, ManagedObjectContext& target, const std::function<void()>& change)
{
    Notification saved;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, &other, {}, [&](const Notification& n) { saved = n; });
    // Blocks until the change and the save are done, so the notification has been copied into
    // `saved` before the next step reads it.
    other.performAndWait([&] {
        change();
        QMTestStore::save(other);
    });
    token.reset();
    // An empty name means that no save notification arrived. ASSERT returns from this helper only,
    // so the calling test still runs on to its own expectations.
    ASSERT_FALSE(saved.name.isEmpty());
    target.mergeChangesFromContextDidSaveNotification(saved);
}

// An objects-did-change notification of `context` listing `inserted`.
void postInserted(ManagedObjectContext& context, const QList<platform::ManagedObjectID>& inserted)
{
    // Only IDs are sent, and nothing is inserted here, so a test can drive the observer's
    // insertion path without a real change in `context`.
    QVariantList ids;
    for (const platform::ManagedObjectID& id : inserted)
        ids.append(QVariant::fromValue(id));
    platform::NotificationCenter::defaultCenter().post(platform::ManagedObjectContextObjectsDidChangeNotification,
        &context, { { platform::NSInsertedObjectsKey, ids } });
}

// Every test starts with A and B saved in the main context, so a fresh observer lists two
// journals. The store is declared first and therefore destroyed last, after the second context
// made from it.
class QMJournalsObserverTest : public ::testing::Test {
protected:
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    ChangeRecorder recorder;
    const QMJournalsObserver* observerPointer = nullptr;

    void SetUp() override
    {
        makeJournal(context, { .name = "A", .sortOrder = 0 });
        makeJournal(context, { .name = "B", .sortOrder = 1 });
        QMTestStore::save(context);
    }

    std::unique_ptr<CountingObserver> makeObserver(const std::shared_ptr<QMJournalsChangeHandler>& handler)
    {
        auto observer = std::make_unique<CountingObserver>(context, handler);
        // Set only once construction is complete; handlers made with &observerPointer dereference
        // it on every change report.
        observerPointer = observer.get();
        return observer;
    }

    // Gives an ID because a journal object belongs to its own context, while the ID can be
    // resolved in another. The journal must exist in the main context, as the lookup result is
    // used unchecked.
    platform::ManagedObjectID idOf(const QString& name)
    {
        return QMJournal::existingJournalWithName(name, context)->objectID();
    }
};

} // namespace

TEST_F(QMJournalsObserverTest, starts_with_every_journal_hidden_ones_included)
{
    // Saved before the observer is made, so its first load must find A, B and Hidden, which makes
    // three.
    makeJournal(context, { .name = "Hidden", .sortOrder = 2, .hidden = true });
    QMTestStore::save(context);
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);
    EXPECT_EQ(observer->journals().size(), 3);
    EXPECT_FALSE(observer->ignoreChanges());
    EXPECT_EQ(observer->handler(), handler);
}

TEST_F(QMJournalsObserverTest, rename_elsewhere_reports_a_change_without_refetching)
{
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);
    const platform::ManagedObjectID a = idOf("A");

    // The journal is resolved again inside `other`, so the main context learns of the rename only
    // through the merge. That merge gives one report, and an update alone does not alter which
    // journals are listed, hence no fetch.
    changeElsewhereAndMerge(
        *other, context, [&] { static_cast<QMJournal*>(other->objectWithID(a))->setName(QStringLiteral("A2")); });
    EXPECT_EQ(recorder.changed, 1);
    EXPECT_EQ(observer->fetches, 0);
    EXPECT_EQ(recorder.saved, 0) << "saves of other contexts are not this context's saves";
}

TEST_F(QMJournalsObserverTest, insertion_reports_first_then_refetches)
{
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);
    makeJournal(context, { .name = "C", .sortOrder = 2 });
    // Makes the context post its pending insertion now, without waiting for a save.
    context.processPendingChanges();
    ASSERT_GE(recorder.changed, 1) << "the insertion and then the journal's later settings";
    // Two is A and B without C, which proves that the report runs before the re-fetch brings the
    // list to three.
    EXPECT_EQ(recorder.listSizesSeenWhenChanged.first(), 2) << "the handler sees the list before the change";
    EXPECT_EQ(observer->fetches, 1) << "only the insertion re-fetches";
    EXPECT_EQ(observer->journals().size(), 3);

    QMTestStore::save(context);
    EXPECT_EQ(recorder.saved, 1);
}

TEST_F(QMJournalsObserverTest, posted_insertions_of_other_journals_refetch)
{
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);
    QMJournal* added = nullptr;
    // C is saved through `other` and deliberately not merged, so the main context hears of it only
    // from the notification posted by hand below. The re-fetch then finds it in the store.
    other->performAndWait([&] {
        added = makeJournal(*other, { .name = "C", .sortOrder = 2 });
        QMTestStore::save(*other);
    });
    postInserted(context, { added->objectID() });
    EXPECT_EQ(recorder.changed, 1);
    EXPECT_EQ(observer->fetches, 1);
    EXPECT_EQ(observer->journals().size(), 3);
}

TEST_F(QMJournalsObserverTest, deletion_elsewhere_reports_and_refetches)
{
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);
    const platform::ManagedObjectID b = idOf("B");

    // A deletion changes the list's membership, so unlike a rename it causes a re-fetch as well as
    // a report.
    changeElsewhereAndMerge(*other, context, [&] { other->deleteObject(other->objectWithID(b)); });
    EXPECT_EQ(recorder.changed, 1);
    EXPECT_EQ(observer->fetches, 1);
    EXPECT_EQ(journaltest::namesOf(observer->journals()), QStringList { "A" });
}

TEST_F(QMJournalsObserverTest, entry_changes_report_nothing)
{
    // Created and saved before the observer exists, so this insertion and save cannot add to the
    // counts checked below.
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    QMTestStore::save(context);
    const platform::ManagedObjectID entryID = entry->objectID();
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);

    changeElsewhereAndMerge(*other, context,
        [&] { static_cast<QMEntry*>(other->objectWithID(entryID))->setUnreadMarkerID(QStringLiteral("m")); });
    // The merge above covers an updated entry and this covers an inserted one; the observer has to
    // tell entries from journals in both.
    postInserted(context, { entryID });
    EXPECT_EQ(recorder.changed, 0);
    EXPECT_EQ(recorder.saved, 0);
    EXPECT_EQ(observer->fetches, 0);
}

TEST_F(QMJournalsObserverTest, ignoring_changes_skips_reports_and_refetches_but_not_saves)
{
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);
    observer->setIgnoreChanges(true);
    QMJournal* added = makeJournal(context, { .name = "C", .sortOrder = 2 });

    postInserted(context, { added->objectID() });
    EXPECT_EQ(recorder.changed, 0);
    EXPECT_EQ(observer->fetches, 0);
    // C is already in the context, but the list keeps A and B because the re-fetch was skipped
    // too.
    EXPECT_EQ(observer->journals().size(), 2);

    QMTestStore::save(context);
    EXPECT_EQ(recorder.saved, 1);
    EXPECT_EQ(observer->journals().size(), 2) << "a save does not re-fetch";
}

TEST_F(QMJournalsObserverTest, handler_without_saved_slot_and_released_handler_are_safe)
{
    auto handler = makeHandler(recorder, &observerPointer, false);
    auto observer = makeObserver(handler);
    makeJournal(context, { .name = "C", .sortOrder = 2 });
    context.processPendingChanges();
    EXPECT_GE(recorder.changed, 1);
    QMTestStore::save(context);
    EXPECT_EQ(recorder.saved, 0);
    // The number of reports for one insertion is not fixed, so the later check compares with this
    // count and not with a literal.
    const int changedBeforeRelease = recorder.changed;

    // This was the last strong reference. The observer holds the handler weakly, so it now reports
    // null and has nobody to call, yet it must go on fetching: A, B, C and D make four.
    handler.reset();
    EXPECT_EQ(observer->handler(), nullptr);
    makeJournal(context, { .name = "D", .sortOrder = 3 });
    QMTestStore::save(context);
    EXPECT_EQ(recorder.changed, changedBeforeRelease);
    EXPECT_EQ(observer->journals().size(), 4) << "the list stays current without a handler";
}

TEST_F(QMJournalsObserverTest, destroyed_observer_receives_nothing)
{
    auto handler = makeHandler(recorder, &observerPointer);
    auto observer = makeObserver(handler);
    // Destruction has to end the observer's registrations, as both a real save and a posted
    // insertion follow in the same context.
    observer.reset();
    QMJournal* added = makeJournal(context, { .name = "C", .sortOrder = 2 });
    QMTestStore::save(context);
    postInserted(context, { added->objectID() });
    EXPECT_EQ(recorder.changed, 0);
    EXPECT_EQ(recorder.saved, 0);
}

TEST(QMCachedJournalsProvider, a_miss_is_remembered_for_the_whole_pass)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMCachedJournalsProvider cache(context, QStringLiteral("j-1"));
    EXPECT_EQ(cache.identifier(), QStringLiteral("j-1"));
    EXPECT_EQ(&cache.context(), &context);

    // This first lookup finds nothing and fixes the answer. The journal saved next has the
    // matching ID, yet the second lookup still misses, so a cache must not outlive the pass it was
    // made for.
    EXPECT_FALSE(cache.journalProvider().lookup(cache.identifier(), context).has_value());
    makeJournal(context, { .name = "Late", .syncJournalID = "j-1" });
    QMTestStore::save(context);
    EXPECT_FALSE(cache.journalProvider().lookup(cache.identifier(), context).has_value());
    EXPECT_TRUE(cache.journalProvider().cache().isNotFound());

    EXPECT_FALSE(cache.remoteJournalProvider().lookup(cache.identifier(), context).has_value());
    // The journal was saved above, so a pending change here could come only from the remote
    // lookup.
    EXPECT_FALSE(context.hasChanges()) << "no remote journal is inserted";
}

TEST(QMCachedJournalsProvider, hits_answer_the_first_result_whatever_the_key)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeJournal(context, { .name = "J", .syncJournalID = "j-1" });
    makeJournal(context, { .name = "K", .syncJournalID = "j-2" });
    QMRemoteJournal* remote = QMRemoteJournal::journalWithID(QStringLiteral("j-1"), context, true);
    QMTestStore::save(context);

    QMCachedJournalsProvider cache(context, QStringLiteral("j-1"));
    EXPECT_EQ(cache.journalProvider().lookup(QStringLiteral("j-1"), context), std::optional<QMJournal*>(journal));
    // "j-2" belongs to K, but the answer is still J: after the first lookup the key is not
    // consulted. One cache therefore serves one identifier only.
    EXPECT_EQ(cache.journalProvider().lookup(QStringLiteral("j-2"), context), std::optional<QMJournal*>(journal));
    EXPECT_EQ(
        cache.remoteJournalProvider().lookup(QStringLiteral("j-1"), context), std::optional<QMRemoteJournal*>(remote));

    // The test creates no trash journal itself, and the empty key shows that this lookup does not
    // depend on an identifier.
    const std::optional<QMJournal*> trash = cache.trashJournalProvider().lookup(QString(), context);
    ASSERT_TRUE(trash.has_value());
    EXPECT_TRUE((*trash)->isTrashJournalValue());
    EXPECT_EQ(cache.trashJournalProvider().lookup(QStringLiteral("ignored"), context), trash);
    // Compares addresses, because a provider made anew on each call would lose its remembered
    // answer.
    EXPECT_EQ(&cache.journalProvider(), &cache.journalProvider()) << "providers are made once";
}

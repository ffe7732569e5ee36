// The entry observer: saved inserts, changes and deletions, bookkeeping updates, trashed entries,
// other contexts and ignored changes.
#include "core/model/Store/QMChangeNotification.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMEntryNotificationNames.h"
#include "core/model/Store/QMEntryObserver.h"

#include "StoreSideTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <mutex>
#include <optional>

using namespace platform;

namespace {

// One bit for each handler slot. EverySlot is 2^11 - 1 = 2047, which sets bits 0 to 10; a new slot
// takes 1 << 11, and EverySlot must then grow to (1 << 12) - 1 or the default recorder will leave
// the new slot out.
enum Slot : unsigned {
    Inserted = 1 << 0,
    Deleted = 1 << 1,
    Changed = 1 << 2,
    AllDeleted = 1 << 3,
    AllChanged = 1 << 4,
    AllInserted = 1 << 5,
    Refreshed = 1 << 6,
    AllRefreshed = 1 << 7,
    JournalMove = 1 << 8,
    AttachmentID = 1 << 9,
    RemoteUpdate = 1 << 10,
    EverySlot = (1 << 11) - 1,
};

// A handler that writes every call it receives as a line, entries named by
// their "text".
class ObserverRecorder {
public:
    // Only slots whose bit is set get a callback; the others keep what a fresh handler has. The
    // tests use this to see how the observer behaves when a call is not implemented, for example
    // EverySlot & ~Refreshed.
    explicit ObserverRecorder(unsigned implemented = EverySlot)
        : handler(std::make_shared<QMEntryChangeHandler>())
    {
        // The text is read when the call arrives, not when the change was made, so an entry whose
        // text went from "a" to "a2" is reported as "a2". The callbacks copy this lambda because
        // it is local to the constructor.
        auto name = [](ManagedObject* e) { return e->valueForKey(QStringLiteral("text")).toString(); };
        if (implemented & Inserted)
            handler->entryWasInserted = [=, this](ManagedObject* e) { add("inserted " + name(e)); };
        if (implemented & Deleted)
            handler->entryWasDeleted = [=, this](ManagedObject* e) { add("deleted " + name(e)); };
        if (implemented & Changed)
            handler->entryWasChanged = [=, this](ManagedObject* e, const QStringList& fields) {
                // Sorting makes the line independent of the order in which the field names arrive:
                // text and starred give "starred,text" either way.
                QStringList sorted = fields;
                sorted.sort();
                add("changed " + name(e) + " " + sorted.join(','));
            };
        if (implemented & AllDeleted)
            handler->entriesWereDeleted = [this] { add("entriesWereDeleted"); };
        if (implemented & AllChanged)
            handler->entriesWereChanged = [this] { add("entriesWereChanged"); };
        if (implemented & AllInserted)
            handler->entriesWereInserted = [this] { add("entriesWereInserted"); };
        if (implemented & Refreshed)
            handler->entryWasRefreshed = [=, this](ManagedObject* e) { add("refreshed " + name(e)); };
        if (implemented & AllRefreshed)
            handler->entriesWereRefreshed = [this] { add("entriesWereRefreshed"); };
        if (implemented & JournalMove)
            handler->entryJournalWillChange = [=, this](ManagedObject* e) { add("journal " + name(e)); };
        if (implemented & AttachmentID)
            handler->entryAttachmentDidChangeIdentifier = [this](ManagedObject* a, const QString& previous) {
                // The line pairs the identifier the attachment has now with the previous one
                // passed in, as in "attachment new from old".
                add("attachment " + a->valueForKey(QStringLiteral("identifier")).toString() + " from " + previous);
            };
        if (implemented & RemoteUpdate)
            handler->observedEntriesReceivedRemoteUpdate = [this](const QList<ManagedObjectID>& ids) {
                // The ids are written as primary keys in the order received, without sorting, so a
                // test with more than one id must accept any order. An empty list gives "remote
                // []", which differs from no call at all.
                QStringList names;
                for (const ManagedObjectID& id : ids)
                    names.append(QString::number(id.primaryKey()));
                add("remote [" + names.join(',') + "]");
            };
    }

    // Returns the lines and empties the list in one locked step, so each expectation covers just
    // the calls made since the previous take.
    QStringList take()
    {
        std::lock_guard lock(m_mutex);
        QStringList out = m_lines;
        m_lines.clear();
        return out;
    }

    // The callbacks hold a raw pointer to this recorder, so nobody may call the handler once the
    // recorder is gone. Tests declare the recorder before the observer, which destroys the
    // observer first.
    std::shared_ptr<QMEntryChangeHandler> handler;

private:
    void add(const QString& line)
    {
        // Calls may be made while a context's block runs and take is called from the test body, so
        // both go through the mutex.
        std::lock_guard lock(m_mutex);
        m_lines.append(line);
    }
    std::mutex m_mutex;
    QStringList m_lines;
};

class QMEntryObserverTest : public storeside::StoreSideTest {
protected:
    // Everything made here is saved before a test creates its observer. A test therefore sees its
    // own changes alone, and a and b already have rows that other contexts can load by object ID.
    void SetUp() override
    {
        StoreSideTest::SetUp();
        context = newContext();
        journal = insert(*context, QStringLiteral("Journal"), { { QStringLiteral("name"), QStringLiteral("J") } });
        // What sets this journal apart for the trash test is the isTrashJournal flag; its name is
        // just a label.
        trash = insert(*context, QStringLiteral("Journal"),
            { { QStringLiteral("name"), QStringLiteral("Trash") }, { QStringLiteral("isTrashJournal"), true } });
        a = newEntry(QStringLiteral("a"));
        b = newEntry(QStringLiteral("b"));
        saveOrFail(*context);
    }

    // The new entry is left unsaved; the caller saves when it wants the insert reported.
    ManagedObject* newEntry(const QString& text)
    {
        // One block, so the entry is reported inserted with its journal.
        ManagedObject* e = nullptr;
        context->performAndWait([&] {
            e = insert(*context, QStringLiteral("Entry"), { { QStringLiteral("text"), text } });
            e->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
        });
        return e;
    }
    void set(ManagedObject* object, const QString& key, const QVariant& value)
    {
        context->performAndWait([&] { object->setValueForKey(key, value); });
    }
    // Runs queued deliveries of the context.
    void drain()
    {
        // The empty block is queued behind the deliveries already waiting, so they have run when
        // it returns. Without this wait a take could come too early, and an expectation of no
        // calls would pass without proving anything.
        context->performAndWait([] {});
    }
    void saveAndDrain()
    {
        saveOrFail(*context);
        drain();
    }

    // The object pointers below belong to this context and must be used on its queue. Another
    // context has to look up its own instance through objectWithID.
    std::unique_ptr<ManagedObjectContext> context;
    ManagedObject* journal = nullptr;
    ManagedObject* trash = nullptr;
    ManagedObject* a = nullptr;
    ManagedObject* b = nullptr;
};

// Wraps the pointers in the list form that the change notification carries under its object keys.
QVariantList objects(std::initializer_list<ManagedObject*> list)
{
    QVariantList out;
    for (ManagedObject* o : list)
        out.append(QVariant::fromValue(o));
    return out;
}

} // namespace

TEST_F(QMEntryObserverTest, whole_context_observer_reports_saved_inserts_changes_and_deletions)
{
    ObserverRecorder recorder;
    QMEntryObserver observer(context.get(), recorder.handler);
    EXPECT_TRUE(observer.observesAllEntries());
    EXPECT_TRUE(observer.entries().isEmpty());

    newEntry(QStringLiteral("c"));
    // The tag is part of the same save but must leave no line, since even an observer of the whole
    // context reports entries only.
    insert(*context, QStringLiteral("Tag"));
    saveAndDrain();
    EXPECT_EQ(recorder.take(), (QStringList { "inserted c", "entriesWereInserted" }));

    set(a, QStringLiteral("starred"), true);
    set(a, QStringLiteral("changeID"), QStringLiteral("x1"));
    saveAndDrain();
    // Both starred and changeID were set, yet only starred is listed: bookkeeping fields are left
    // out of the reported names. One closing entriesWereChanged follows the call for the entry.
    EXPECT_EQ(recorder.take(), (QStringList { "changed a starred", "entriesWereChanged" }));

    context->performAndWait([&] { context->deleteObject(b); });
    saveAndDrain();
    EXPECT_EQ(recorder.take(), (QStringList { "deleted b", "entriesWereDeleted" }));
}

TEST_F(QMEntryObserverTest, bookkeeping_only_updates_produce_no_call)
{
    ObserverRecorder recorder;
    auto observer = QMEntryObserver::observerForEntry(a, recorder.handler);
    ASSERT_TRUE(observer);
    set(a, QStringLiteral("changeID"), QStringLiteral("c2"));
    set(a, QStringLiteral("modifiedDate"), QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    // Two fields really change and are saved, but both are bookkeeping. With nothing left to name,
    // the closing entriesWereChanged must be missing as well.
    saveAndDrain();
    EXPECT_TRUE(recorder.take().isEmpty());
}

TEST_F(QMEntryObserverTest, update_of_a_watched_entry_in_the_trash_counts_as_deletion)
{
    set(a, QStringLiteral("journal"), QVariant::fromValue(trash));
    // The move is saved before the observer exists, so the observer never sees the journal change
    // itself. It has to notice on a later update that the entry already sits in the trash.
    saveOrFail(*context);

    ObserverRecorder recorder;
    auto observer = QMEntryObserver::observerForEntries({ a, b }, recorder.handler);
    ASSERT_TRUE(observer);
    set(a, QStringLiteral("changeID"), QStringLiteral("moved"));
    saveAndDrain();
    // A change of changeID alone would normally give no call. Here the trash journal takes
    // precedence, and the update is told as a deletion.
    EXPECT_EQ(recorder.take(), (QStringList { "deleted a", "entriesWereDeleted" }));
    // The trashed entry also leaves the watched list. Losing an entry does not turn the observer
    // into one for the whole context.
    EXPECT_EQ(observer->entries(), QList<ManagedObject*> { b });
    EXPECT_FALSE(observer->observesAllEntries());
}

TEST_F(QMEntryObserverTest, entry_observer_ignores_other_entries_and_contexts)
{
    ObserverRecorder recorder;
    auto observer = QMEntryObserver::observerForEntry(a, recorder.handler);
    set(b, QStringLiteral("text"), QStringLiteral("b2"));
    saveAndDrain();
    EXPECT_TRUE(recorder.take().isEmpty());

    set(a, QStringLiteral("text"), QStringLiteral("a2"));
    saveAndDrain();
    EXPECT_EQ(recorder.take(), (QStringList { "changed a2 text", "entriesWereChanged" }));

    // Saves of another context are not this context's changes.
    auto other = newContext();
    other->performAndWait([&] {
        // The same row is changed through the other context's own instance of the entry. That
        // context does not carry the sync engine's name, so its save brings no remote update
        // either.
        other->objectWithID(a->objectID())->setValueForKey(QStringLiteral("starred"), true);
        // A failed ASSERT inside a lambda leaves only the lambda; the test body goes on after it.
        ASSERT_TRUE(other->save().ok());
    });
    drain();
    EXPECT_TRUE(recorder.take().isEmpty());
}

TEST_F(QMEntryObserverTest, objects_did_change_classifies_by_handler_capabilities)
{
    // Each case posts a handmade change notification, so the object sets can hold combinations a
    // real save would hardly give, such as one entry both inserted and deleted.
    const struct {
        const char* name;
        // Slot bits given to the recorder. Clearing Refreshed makes the observer look at refreshed
        // entries as updates; clearing AllRefreshed only changes the closing call to
        // entriesWereChanged.
        unsigned implemented;
        QVariantMap info;
        QStringList expected;
        bool changeBInTheEvent = false; // gives b a changed field for the refresh-as-update rule
    } cases[] = {
        { "deleted wins over inserted", EverySlot,
            { { NSDeletedObjectsKey, objects({ a }) }, { NSInsertedObjectsKey, objects({ a }) } },
            { "deleted a", "entriesWereDeleted" } },
        { "refresh examined as update without entryWasRefreshed", EverySlot & ~Refreshed,
            { { NSRefreshedObjectsKey, objects({ a, b }) } }, { "changed b* text", "entriesWereChanged" }, true },
        { "refresh without entriesWereRefreshed ends with entriesWereChanged", EverySlot & ~AllRefreshed,
            { { NSRefreshedObjectsKey, objects({ a }) } }, { "refreshed a", "entriesWereChanged" } },
        { "refresh with both refresh calls", EverySlot, { { NSRefreshedObjectsKey, objects({ a }) } },
            { "refreshed a", "entriesWereRefreshed" } },
        { "objects that are not entries are ignored", EverySlot, { { NSInsertedObjectsKey, objects({ journal }) } },
            {} },
    };
    for (const auto& c : cases) {
        ObserverRecorder recorder(c.implemented);
        QMEntryObserver observer(context.get(), recorder.handler);
        context->performAndWait([&] {
            // The edit comes before the post, in the same block, so b has a changed field when the
            // refresh is examined. In that case a has none and gives no line, which leaves just
            // "changed b* text" and the closing call.
            if (c.changeBInTheEvent)
                b->setValueForKey(QStringLiteral("text"), QStringLiteral("b*"));
            NotificationCenter::defaultCenter().post(
                ManagedObjectContextObjectsDidChangeNotification, context.get(), c.info);
            // The context's own event for the change above is not this case.
            observer.setIgnoreChanges(true);
        });
        // The posted event is still delivered although the observer has been ignoring changes
        // since the end of the block. The flag matters when an event comes in, not when its calls
        // are made.
        drain();
        EXPECT_EQ(recorder.take(), c.expected) << c.name;
    }
}

TEST_F(QMEntryObserverTest, ignored_changes_are_lost_but_sync_saves_still_arrive)
{
    auto sync = newContext();
    // The name is what marks a context as the sync engine's; saves by contexts without it are not
    // reported as remote updates.
    setContextName(*sync, QMSyncEngineContextName);
    ObserverRecorder recorder;
    auto observer = QMEntryObserver::observerForEntry(a, recorder.handler);
    observer->setIgnoreChanges(true);
    EXPECT_TRUE(observer->ignoreChanges());

    set(a, QStringLiteral("text"), QStringLiteral("ignored"));
    saveAndDrain();
    // A journal move posted while changes are ignored is dropped too, not only the object changes
    // of the context.
    context->performAndWait([&] { NotificationCenter::defaultCenter().post(QMEntryWillChangeJournalNotification, a); });
    sync->performAndWait([&] {
        sync->objectWithID(a->objectID())->setValueForKey(QStringLiteral("starred"), true);
        ASSERT_TRUE(sync->save().ok());
    });
    // Listening is switched on again before the last drain. Were ignored changes merely held back,
    // they would show up now; only the remote update may appear.
    observer->setIgnoreChanges(false);
    drain();
    EXPECT_EQ(recorder.take(), QStringList { "remote [" + QString::number(a->objectID().primaryKey()) + "]" });
}

TEST_F(QMEntryObserverTest, sync_engine_saves_report_watched_entry_ids)
{
    auto sync = newContext();
    setContextName(*sync, QMSyncEngineContextName);
    auto unnamed = newContext();
    const QString aKey = QString::number(a->objectID().primaryKey());
    const QString bKey = QString::number(b->objectID().primaryKey());

    // The observer watches a alone in each case. What varies is which context saves and which
    // entries that save touches.
    struct Case {
        const char* name;
        ManagedObjectContext* saver;
        QList<ManagedObject*> touched;
        QStringList expected;
    };
    const Case cases[] = {
        { "watched entry saved", sync.get(), { a, b }, { "remote [" + aKey + "]" } },
        { "no watched entry", sync.get(), { b }, { "remote []" } },
        { "other context", unnamed.get(), { a }, {} },
    };
    for (const Case& c : cases) {
        ObserverRecorder recorder;
        auto observer = QMEntryObserver::observerForEntry(a, recorder.handler);
        c.saver->performAndWait([&] {
            // The case name serves as the new text. As the names differ, each save has a real
            // change to write, even where a is touched by more than one case.
            for (ManagedObject* e : c.touched)
                c.saver->objectWithID(e->objectID())
                    ->setValueForKey(QStringLiteral("text"), QString::fromLatin1(c.name));
            ASSERT_TRUE(c.saver->save().ok());
        });
        drain();
        EXPECT_EQ(recorder.take(), c.expected) << c.name;
    }

    // A whole-context observer gets every entry of the save, and nothing of
    // the other kinds.
    ObserverRecorder recorder;
    QMEntryObserver all(context.get(), recorder.handler);
    auto laterSync = newContext(); // reads the rows as the cases above left them
    setContextName(*laterSync, QMSyncEngineContextName);
    laterSync->performAndWait([&] {
        laterSync->objectWithID(a->objectID())->setValueForKey(QStringLiteral("text"), QStringLiteral("t"));
        laterSync->objectWithID(b->objectID())->setValueForKey(QStringLiteral("text"), QStringLiteral("t"));
        // The journal is changed in the same save, and its id must not turn up among the entry
        // ids.
        laterSync->objectWithID(journal->objectID())->setValueForKey(QStringLiteral("name"), QStringLiteral("t"));
        ASSERT_TRUE(laterSync->save().ok());
    });
    const QStringList lines = recorder.take();
    // This has to be fatal because the next check reads lines[0].
    ASSERT_EQ(lines.size(), 1);
    // The order of the ids is not fixed, so both "a,b" and "b,a" are accepted.
    EXPECT_TRUE(lines[0] == "remote [" + aKey + "," + bKey + "]" || lines[0] == "remote [" + bKey + "," + aKey + "]")
        << lines[0].toStdString();
}

TEST_F(QMEntryObserverTest, journal_move_and_attachment_identifier_reach_watchers_of_the_entry)
{
    ManagedObject* photo
        = insert(*context, QStringLiteral("Photo"), { { QStringLiteral("identifier"), QStringLiteral("new") } });
    set(photo, QStringLiteral("entry"), QVariant::fromValue(a));
    // This photo belongs to no entry, so a change of its identifier has no watcher to go to.
    ManagedObject* loosePhoto = insert(*context, QStringLiteral("Photo"));
    // Saving before the observer is created keeps the inserts, and the link from photo to entry,
    // out of the recorded lines.
    saveOrFail(*context);

    ObserverRecorder recorder;
    auto observer = QMEntryObserver::observerForEntry(a, recorder.handler);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    context->performAndWait([&] {
        center.post(QMEntryWillChangeJournalNotification, a);
        center.post(QMEntryWillChangeJournalNotification, b);
        center.post(QMEntryWillChangeJournalNotification, journal); // not an entry
        center.post(QMAttachmentDidChangeIdentifierNotification, photo,
            { { QMAttachmentOldIdentifierKey, QStringLiteral("old") } });
        // Without the old identifier, or with one that is not a string such as the 5 below, the
        // notification is dropped rather than passed on with an empty previous value.
        center.post(QMAttachmentDidChangeIdentifierNotification, photo, {});
        center.post(QMAttachmentDidChangeIdentifierNotification, photo, { { QMAttachmentOldIdentifierKey, 5 } });
        center.post(QMAttachmentDidChangeIdentifierNotification, loosePhoto,
            { { QMAttachmentOldIdentifierKey, QStringLiteral("old") } });
    });
    // Seven notifications are posted and two get through: the move of a, and the photo of a with a
    // proper old identifier. There is no drain, so both calls must have been made by the time the
    // block returns.
    EXPECT_EQ(recorder.take(), (QStringList { "journal a", "attachment new from old" }));
}

TEST_F(QMEntryObserverTest, observing_lists_and_failing_creation)
{
    ObserverRecorder recorder;
    auto both = QMEntryObserver::observerForEntries({ a, b }, recorder.handler);
    ASSERT_TRUE(both);
    // With false the question is whether the entry is among those watched; with true it must be
    // the only one. For a list of a and b that gives true and then false.
    EXPECT_TRUE(both->isObserving(a, false));
    EXPECT_FALSE(both->isObserving(a, true));
    auto one = QMEntryObserver::observerForEntry(a, recorder.handler);
    EXPECT_TRUE(one->isObserving(a, true));
    EXPECT_FALSE(one->isObserving(b, false));
    QMEntryObserver all(context.get(), recorder.handler);
    // isObserving looks at the explicit list, which is empty for a whole-context observer. Ask
    // observesAllEntries to tell that kind apart.
    EXPECT_FALSE(all.isObserving(a, false));

    // Creation gives null instead of an observer of nothing. An empty list must not be taken to
    // mean all entries.
    EXPECT_FALSE(QMEntryObserver::observerForEntries({}, recorder.handler));
    // This entry is inserted and deleted with no save between, so it never gets a row; asking for
    // an observer of it gives null as well.
    ManagedObject* discarded = insert(*context, QStringLiteral("Entry"));
    context->performAndWait([&] { context->deleteObject(discarded); });
    EXPECT_FALSE(QMEntryObserver::observerForEntry(discarded, recorder.handler));
}

TEST_F(QMEntryObserverTest, gone_handler_makes_calls_no_ops_but_entries_still_shrink)
{
    auto recorder = std::make_unique<ObserverRecorder>();
    auto observer = QMEntryObserver::observerForEntries({ a, b }, recorder->handler);
    // The recorder held the only strong reference to the handler. That handler() is null
    // afterwards shows the observer does not keep its handler alive.
    recorder.reset();
    EXPECT_FALSE(observer->handler());
    context->performAndWait([&] { context->deleteObject(a); });
    saveAndDrain();
    // The watched list is kept up by the observer itself, not by the calls, so the deleted entry
    // leaves it even with nobody to tell.
    EXPECT_EQ(observer->entries(), QList<ManagedObject*> { b });
}

TEST_F(QMEntryObserverTest, a_handler_let_go_before_its_delivery_runs_is_not_called)
{
    // Its owner is gone by then: a call would reach freed memory.
    auto recorder = std::make_unique<ObserverRecorder>();
    // A weak pointer can show whether the handler still lives without keeping it alive.
    const std::weak_ptr<QMEntryChangeHandler> watched = recorder->handler;
    auto observer = QMEntryObserver::observerForEntries({ a }, recorder->handler);
    context->performAndWait([&] {
        a->setValueForKey(QStringLiteral("starred"), true);
        // Saving inside the block queues the delivery while the block still holds the queue. That
        // leaves a moment to drop the handler between the event and its call.
        ASSERT_TRUE(context->save().ok());
        // The delivery waits behind this block on the context's queue.
        recorder.reset();
        EXPECT_TRUE(watched.expired()) << "the waiting delivery keeps the handler alive";
    });
    // Now the waiting delivery runs, finds no handler and must return without a call.
    drain();
    EXPECT_FALSE(observer->handler());
}

TEST_F(QMEntryObserverTest, merged_saves_of_other_contexts_arrive_as_refreshes_and_removals)
{
    ObserverRecorder recorder;
    auto observer = QMEntryObserver::observerForEntries({ a, b }, recorder.handler);
    auto other = newContext();
    std::optional<Notification> saved;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        ManagedObjectContextDidSaveNotification, other.get(), {}, [&](const Notification& n) { saved = n; });
    // Makes a change in the other context, saves it, and merges the caught save notification into
    // the observed context. The change runs on the other context's queue, the merge on the
    // observed one's.
    const auto mergeOtherSave = [&](const std::function<void()>& change) {
        // Cleared first, so that a notification left from an earlier merge cannot satisfy the
        // check below.
        saved.reset();
        other->performAndWait([&] {
            change();
            ASSERT_TRUE(other->save().ok());
        });
        ASSERT_TRUE(saved.has_value());
        context->performAndWait([&] { context->mergeChangesFromContextDidSaveNotification(*saved); });
        drain();
    };

    mergeOtherSave([&] { other->objectWithID(a->objectID())->setValueForKey(QStringLiteral("starred"), true); });
    // A merged update comes as a refresh, without field names, and not as entryWasChanged.
    EXPECT_EQ(recorder.take(), (QStringList { "refreshed a", "entriesWereRefreshed" }));

    mergeOtherSave([&] { other->deleteObject(other->objectWithID(b->objectID())); });
    EXPECT_EQ(recorder.take(), (QStringList { "deleted b", "entriesWereDeleted" }));
    // A merged deletion counts like a local one: b is reported deleted and leaves the watched
    // list.
    EXPECT_EQ(observer->entries(), QList<ManagedObject*> { a });
}

// The owner's own writes carry its author: their changes are not told back
// to it, while another writer's change of the same entry still is, and so
// is a journal move posted meanwhile.
TEST_F(QMEntryObserverTest, changes_made_under_the_skipped_author_are_not_reported)
{
    ObserverRecorder recorder;
    auto observer = QMEntryObserver::observerForEntry(a, recorder.handler);
    ASSERT_TRUE(observer);
    observer->skipChangesAuthoredBy(QStringLiteral("Owner"));
    // Kept so that the block can put it back; the later write must not run under the skipped
    // author.
    const QString author = context->transactionAuthor();
    context->performAndWait([&] {
        context->setTransactionAuthor(QStringLiteral("Owner"));
        a->setValueForKey(QStringLiteral("text"), QStringLiteral("own write"));
        // The pending change has to be turned into its event while "Owner" is still the author. If
        // that waited until the author was put back, the write would look like someone else's.
        context->processPendingChanges();
        NotificationCenter::defaultCenter().post(QMEntryWillChangeJournalNotification, a);
        context->setTransactionAuthor(author);
    });
    // This save runs under the restored author, yet it must not report the owner's text change
    // after all.
    saveAndDrain();
    // The recorder names an entry by its text.
    EXPECT_EQ(recorder.take(), QStringList { "journal own write" });

    set(a, QStringLiteral("text"), QStringLiteral("another writer"));
    saveAndDrain();
    EXPECT_EQ(recorder.take(), (QStringList { "changed another writer text", "entriesWereChanged" }));

    // No author skipped: the owner's changes are reported like any other.
    observer->skipChangesAuthoredBy(QString());
    context->performAndWait([&] {
        context->setTransactionAuthor(QStringLiteral("Owner"));
        a->setValueForKey(QStringLiteral("starred"), true);
        context->processPendingChanges();
        context->setTransactionAuthor(author);
    });
    // Nothing is saved here: processing the pending change is enough to get it reported. The
    // starred change is named by the text the entry still has, "another writer".
    drain();
    EXPECT_EQ(recorder.take(), (QStringList { "changed another writer starred", "entriesWereChanged" }));
}

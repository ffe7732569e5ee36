// Stored activity notifications: what their event and metadata texts read
// as, the unseen and unread counts and lists (known events only), and the
// batch marks that write the store and refresh the loaded objects.

#include "core/entities/Sharing/QMUserNotification.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/WaitUntil.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace sharingtest;

// Checks stored notifications from the reading of single fields up to marking many at once. Two
// helpers insert them: one from a short description with event and dates, one from a raw metadata
// text. The reading tests work on unsaved objects, whereas the counting and marking tests save
// first. The last two tests watch the main context to see that marks made elsewhere reach objects
// it has already loaded.
const QString kAdded = QStringLiteral("shared_journal_entry_added");

// Describes one notification by what differs from the usual: a known event, neither seen nor read,
// and no entry. Tests fill it by position, so the order of the fields matters.
struct Stored {
    QString id;
    QString event = kAdded;
    bool seen = false;
    bool read = false;
    QString entryID = QString();
};

QMUserNotification* store(platform::ManagedObjectContext& context, const Stored& s)
{
    QMUserNotification* n = QMUserNotification::insertInManagedObjectContext(&context);
    n->setNotificationID(s.id);
    n->setEvent(s.event);
    n->setMetadata(QStringLiteral("{}"));
    const QDateTime past(QDate(2026, 12, 1), QTime(8, 0), QTimeZone::utc());
    n->setCreationDate(past);
    // The two dates are set independently, so a notification can be read without having been seen.
    if (s.seen)
        n->setSeenDate(past);
    if (s.read)
        n->setReadDate(past);
    // Only a null ID leaves the field unset.
    if (!s.entryID.isNull())
        n->setAssociatedEntryID(s.entryID);
    return n;
}

// Each notification made here has the same ID "m", so tests have to tell them apart by pointer.
QMUserNotification* withMetadata(platform::ManagedObjectContext& context, const QString& metadata)
{
    QMUserNotification* n = QMUserNotification::insertInManagedObjectContext(&context);
    n->setNotificationID(QStringLiteral("m"));
    n->setEvent(kAdded);
    n->setMetadata(metadata);
    return n;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST(QMUserNotification, event_texts_read_as_their_type_and_others_as_none)
{
    QMTestStore s;
    // Texts and case names differ: "shared_journal_entry_deleted" reads as entryRemoved, while
    // "shared_journal_entry_removed" is no known text. Case counts as well.
    const struct {
        QString event;
        std::optional<NotificationEventType> type;
    } cases[] = {
        { "shared_journal_entry_deleted", NotificationEventType::entryRemoved },
        { "shared_journal_transfer_ownership_completed", NotificationEventType::journalTransferComplete },
        { "shared_journal_comment_reaction", NotificationEventType::commentReaction },
        { "shared_journal_entry_removed", std::nullopt },
        { "SHARED_JOURNAL_ENTRY_ADDED", std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.toStdString());
        QMUserNotification* n = store(s.mainContext(), { "e", c.event });
        EXPECT_EQ(n->eventType(), c.type);
    }
}

TEST(QMUserNotification, metadata_values_are_read_only_when_they_are_json_strings)
{
    QMTestStore s;
    // A null associatedEntryID means that the field is left unset, and std::nullopt means that the
    // metadata gives no such value.
    const struct {
        const char* name;
        QString metadata;
        QString associatedEntryID;
        std::optional<QString> journalID, totalReactions, entryID, participantID;
    } cases[] = {
        { "strings", R"({"journal_id":"J1","total_users_reacting":"3","entry_id":"E1","user_id":"U1"})", QString(),
            "J1", "3", "E1", "U1" },
        { "a count sent as a number", R"({"journal_id":"J1","total_users_reacting":3})", QString(), "J1", std::nullopt,
            std::nullopt, std::nullopt },
        { "the associated entry wins", R"({"entry_id":"E1"})", "E2", std::nullopt, std::nullopt, "E2", std::nullopt },
        { "only a new owner", R"({"new_owner_id":"U9","previous_owner_id":"U8"})", QString(), std::nullopt,
            std::nullopt, std::nullopt, "U9" },
        { "named user before owners", R"({"named_user_id":"U3","new_owner_id":"U9"})", QString(), std::nullopt,
            std::nullopt, std::nullopt, "U3" },
        { "an array", R"(["journal_id","J1"])", QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "not JSON", "journal_id=J1", QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "null under a key", R"({"journal_id":null,"user_id":true})", QString(), std::nullopt, std::nullopt,
            std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMUserNotification* n = withMetadata(s.mainContext(), c.metadata);
        if (!c.associatedEntryID.isNull())
            n->setAssociatedEntryID(c.associatedEntryID);
        EXPECT_EQ(n->journalID(), c.journalID);
        // The number 3 is not turned into the text "3". Metadata that is an array or not JSON at
        // all gives no values and no failure.
        EXPECT_EQ(n->totalReactions(), c.totalReactions);
        // The entry ID stored on the notification wins over the one in the metadata, here E2 over
        // E1.
        EXPECT_EQ(n->entryID(), c.entryID);
        // A named user is taken before a new owner, and a new owner U9 even when a previous owner
        // U8 is given too.
        EXPECT_EQ(n->availableParticipantID(), c.participantID);
    }
}

TEST(QMUserNotification, display_name_is_the_username_else_the_journals_participant)
{
    QMTestStore s;
    platform::ManagedObjectContext& context = s.mainContext();
    QMJournal* journal = sharedJournal(context, "J1");
    participant(journal, "U1", "member", "Ada");
    participant(journal, "U2", "member", "Bo");
    // A username in the metadata is used as it is. Otherwise the journal ID must lead to a stored
    // journal that has the participant, with user_id tried before named_user_id.
    const struct {
        const char* name;
        QString metadata;
        std::optional<QString> displayName;
    } cases[] = {
        { "username first", R"({"username":"Cy","journal_id":"J1","user_id":"U1"})", "Cy" },
        { "the acting participant", R"({"journal_id":"J1","user_id":"U1","named_user_id":"U2"})", "Ada" },
        { "the named participant", R"({"journal_id":"J1","named_user_id":"U2"})", "Bo" },
        { "owners are not looked at", R"({"journal_id":"J1","new_owner_id":"U1"})", std::nullopt },
        { "no journal ID", R"({"user_id":"U1"})", std::nullopt },
        { "another journal", R"({"journal_id":"J2","user_id":"U1"})", std::nullopt },
        { "nobody of that ID", R"({"journal_id":"J1","user_id":"U7"})", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withMetadata(context, c.metadata)->participantDisplayName(), c.displayName);
    }
    // The display name ignores owner IDs, as the table shows, but looking up the participant in a
    // given journal does follow new_owner_id.
    QMUserNotification* owner = withMetadata(context, R"({"new_owner_id":"U2"})");
    ASSERT_NE(owner->lookUpParticipant(journal), nullptr);
    EXPECT_EQ(owner->lookUpParticipant(journal)->name(), "Bo") << "the journal's caller may look owners up";
    EXPECT_EQ(owner->lookUpParticipant(nullptr), nullptr);
}

TEST(QMUserNotification, month_and_year_is_empty_without_a_creation_date)
{
    QMTestStore s;
    QMUserNotification* n = withMetadata(s.mainContext(), "{}");
    EXPECT_EQ(n->monthAndYear(), QString());
    // The middle of the month keeps the date within March 2026 in every time zone. The text "15"
    // can then only come from the day, which must not be shown.
    n->setCreationDate(QDateTime(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc()));
    EXPECT_TRUE(n->monthAndYear().contains("2026")) << n->monthAndYear().toStdString();
    EXPECT_FALSE(n->monthAndYear().contains("15"));
}

TEST(QMUserNotification, counts_and_lists_take_known_events_only)
{
    const QString unknown = QStringLiteral("shared_journal_poll_started");
    // Events that are unknown or missing count neither as unseen nor as unread, even though they
    // have no dates.
    const struct {
        const char* name;
        QList<Stored> stored;
        // Only the actual lists are sorted before the comparison, so the expected ones have to be
        // written in sorted order.
        QStringList unseen, unread;
    } cases[] = {
        { "none", {}, {}, {} },
        { "new", { { "a" }, { "b" } }, { "a", "b" }, { "a", "b" } },
        { "seen but unread", { { "a", kAdded, true }, { "b" } }, { "b" }, { "a", "b" } },
        { "read", { { "a", kAdded, true, true }, { "b", kAdded, false, true } }, { "b" }, {} },
        { "unknown and missing events", { { "a", unknown }, { "b", QString() }, { "c" } }, { "c" }, { "c" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store, so that rows of an earlier case are not counted.
        QMTestStore s;
        platform::ManagedObjectContext& context = s.mainContext();
        for (const Stored& stored : c.stored)
            store(context, stored);
        QMTestStore::save(context);
        EXPECT_EQ(QMUserNotification::unseenNotificationCount(context), c.unseen.size());
        EXPECT_EQ(QMUserNotification::unreadNotificationCount(context), c.unread.size());
        EXPECT_EQ(QMUserNotification::hasUnreadNotifications(context), !c.unread.isEmpty());
        EXPECT_EQ(sorted(QMUserNotification::allUnseenNotificationIDs(context)), c.unseen);
        EXPECT_EQ(sorted(QMUserNotification::allUnreadNotificationIDs(context)), c.unread);
    }
}

TEST(QMUserNotification, batch_marks_write_the_rows_and_refresh_the_main_context)
{
    // The function pointers let the same steps run for both marks, each with its own date getter
    // and count.
    const struct {
        const char* name;
        void (*mark)(const QStringList&, platform::ManagedObjectContext&);
        QDateTime (QMUserNotification::*date)();
        qint64 (*count)(platform::ManagedObjectContext&);
    } cases[] = {
        { "seen", &QMUserNotification::markNotificationsAsSeen, &QMUserNotification::seenDate,
            &QMUserNotification::unseenNotificationCount },
        { "read", &QMUserNotification::markNotificationsAsRead, &QMUserNotification::readDate,
            &QMUserNotification::unreadNotificationCount },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMSharedTestStoreStack shared;
        platform::ManagedObjectContext& main = shared.stack->mainContext();
        // Its event is unknown, so it never enters the counts, but marking goes by ID and must
        // still reach it.
        QMUserNotification* a = store(main, { "a", QStringLiteral("shared_journal_poll_started") });
        QMUserNotification* b = store(main, { "b" });
        QMUserNotification* other = store(main, { "c" });
        QMTestStore::save(main);
        // Three rows are stored and two are counted, because a has an unknown event.
        ASSERT_EQ(c.count(main), 2);
        // One second of slack lets a date pass that was stored with less precision than the clock
        // gives.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

        std::unique_ptr<QMManagedObjectContext> worker = shared.stack->store.newPrivateContext();
        // The worker is a private context, so its work has to run inside performAndWait.
        worker->performAndWait([&] {
            // The ID x belongs to no row and is passed over. Of the two counted rows b is now
            // marked, which leaves 1.
            c.mark({ "a", "b", "x" }, *worker);
            EXPECT_EQ(c.count(*worker), 1) << "c is left";
        });
        EXPECT_GE((a->*c.date)(), before) << "an unknown event is marked by its ID all the same";
        EXPECT_GE((b->*c.date)(), before) << "the main context's loaded object shows the new date";
        EXPECT_FALSE((other->*c.date)().isValid());
        // The main context made no change itself, so the count of 1 shows that it sees what the
        // worker wrote.
        EXPECT_EQ(c.count(main), 1);
        EXPECT_FALSE(main.hasChanges()) << "the marks are in the store, not pending here";

        c.mark({}, main);
        EXPECT_FALSE((other->*c.date)().isValid()) << "an empty list matches nothing";
    }
}

TEST(QMUserNotification, an_entrys_notifications_are_marked_read_in_the_background)
{
    QMSharedTestStoreStack shared;
    platform::ManagedObjectContext& main = shared.stack->mainContext();
    QMUserNotification* mine = store(main, { "a", kAdded, false, false, "E1" });
    // Belongs to the same entry but has an unknown event, to show that the entry alone decides
    // what is marked.
    QMUserNotification* unknownKind
        = store(main, { "b", QStringLiteral("shared_journal_poll_started"), false, false, "E1" });
    QMUserNotification* otherEntry = store(main, { "c", kAdded, false, false, "E2" });
    QMTestStore::save(main);

    // Takes an entry ID but no context and finishes later, so the results have to be waited for.
    QMUserNotification::markAllAssociatedNotificationsAsRead("E1");
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // Nothing else runs the main queue while the test waits, so each round drains it to let
        // work queued there take effect.
        platform::DispatchQueue::drainMainQueue();
        return mine->readDate().isValid() && unknownKind->readDate().isValid();
    }));
    EXPECT_FALSE(otherEntry->readDate().isValid());
    // Only c is left: a has been read, and b would not count even if it were unread.
    EXPECT_EQ(QMUserNotification::unreadNotificationCount(main), 1);
}

} // namespace

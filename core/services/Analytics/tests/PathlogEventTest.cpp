// Analytics events: the validation table, the store round trip, removal, retry counts and recovery
// from an unreadable store.
#include "core/services/Analytics/Pathlog/PathlogEvent.h"
#include "core/services/Analytics/Pathlog/PathlogEventService.h"
#include "core/services/Analytics/tests/PathlogTestSupport.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSemaphore>

#include <sys/stat.h>

namespace {

// Checks the analytics events first on their own and then together with the service and its store
// file. The validation table needs no store and compares error codes, with -1 standing for a valid
// event. The store tests put a PathlogContextManager on a temporary folder and a
// PathlogEventService on top of it, then look at the counts, the events read back and the captured
// log. The manager is created before the service that uses it.
PathlogEvent eventNamed(const QString& name)
{
    PathlogEvent event;
    event.eventName = name;
    return event;
}

// Turns the outcome into one number so that the table can hold valid and invalid cases side by
// side. The error's domain is checked here as well, for each invalid case.
int validationCode(const PathlogEvent& event)
{
    QMError error;
    if (event.validateObject(&error))
        return -1;
    EXPECT_EQ(error.domain(), PathlogErrorDomain);
    return error.code();
}

} // namespace

TEST(PathlogEvent, validation_table)
{
    // Property keys are QVariants, so a key can be something other than text. This number serves
    // as such a key for all three property groups.
    const QVariant nonTextKey(42);
    struct Case {
        const char* label;
        PathlogEvent event;
        int code; // -1: valid
    };
    // The name used here is valid by itself, so a code other than -1 can only come from the
    // properties. The next two helpers do the same for user and device properties.
    auto withCustom = [](PathlogProperties p) {
        PathlogEvent e = eventNamed(QStringLiteral("quillmark_mac_entry_created"));
        e.customProperties = std::move(p);
        return e;
    };
    auto withUser = [](PathlogProperties p) {
        PathlogEvent e = eventNamed(QStringLiteral("quillmark_mac_entry_created"));
        e.userProperties = std::move(p);
        return e;
    };
    auto withDevice = [](PathlogProperties p) {
        PathlogEvent e = eventNamed(QStringLiteral("quillmark_mac_entry_created"));
        e.deviceProperties = std::move(p);
        return e;
    };
    // The name cases also fix which rule wins. "quillmark_mac-x y" has both a dash and a space and
    // expects 1, while a space alone gives 2. The position of a double underscore matters too:
    // "a_b__c" passes and "a__b_c" does not. The property codes come in pairs, non-text key before
    // badly formed key: 4 and 5 for custom, 6 and 7 for user, 8 and 9 for device.
    const Case cases[] = {
        { "full name", eventNamed(QStringLiteral("quillmark_mac_entry_created")), -1 },
        { "one group only", eventNamed(QStringLiteral("quillmark_launch")), 3 },
        { "a_b__c", eventNamed(QStringLiteral("a_b__c")), -1 },
        { "a__b_c", eventNamed(QStringLiteral("a__b_c")), 3 },
        { "upper case", eventNamed(QStringLiteral("Quillmark_mac_x")), 3 },
        { "dash and space", eventNamed(QStringLiteral("quillmark_mac-x y")), 1 },
        { "space", eventNamed(QStringLiteral("quillmark_mac x")), 2 },
        { "line break", eventNamed(QStringLiteral("quillmark_mac\nx")), 2 },
        { "empty", eventNamed(QString()), 0 },
        { "custom ok",
            withCustom({ { QStringLiteral("client_type"), QStringLiteral("x") }, { QStringLiteral("a1_"), 1 } }), -1 },
        { "custom non-text key", withCustom({ { nonTextKey, QStringLiteral("x") } }), 4 },
        { "custom leading underscore", withCustom({ { QStringLiteral("_x"), 1 } }), 5 },
        { "custom leading digit", withCustom({ { QStringLiteral("1x"), 1 } }), 5 },
        { "custom upper case", withCustom({ { QStringLiteral("anonId"), 1 } }), 5 },
        // The pattern covers the whole key: "$" alone would also stop before a final line feed.
        { "custom trailing line feed", withCustom({ { QStringLiteral("client_type\n"), 1 } }), 5 },
        { "device trailing line feed", withDevice({ { QStringLiteral("device_info_os\n"), 1 } }), 9 },
        { "user non-text key", withUser({ { nonTextKey, 1 } }), 6 },
        { "user bad key", withUser({ { QStringLiteral("Bad"), 1 } }), 7 },
        { "device non-text key", withDevice({ { nonTextKey, 1 } }), 8 },
        { "device bad key", withDevice({ { QStringLiteral("bad-key"), 1 } }), 9 },
        { "first bad key in order",
            withCustom({ { QStringLiteral("ok"), 1 }, { nonTextKey, 1 }, { QStringLiteral("Bad"), 1 } }), 4 },
    };
    // The label is printed on a failure, as the line number would be the same for each case.
    for (const Case& c : cases)
        EXPECT_EQ(validationCode(c.event), c.code) << c.label;

    // Custom keys are checked before device keys, device before user keys.
    PathlogEvent both = eventNamed(QStringLiteral("quillmark_mac_x"));
    both.userProperties.insert(QStringLiteral("Bad"), 1);
    both.deviceProperties.insert(QStringLiteral("Bad"), 1);
    // The user key alone would give 7, so 9 shows that the device key was reported first.
    EXPECT_EQ(validationCode(both), 9);
    EXPECT_EQ(PathlogError(PathlogErrorEventNamePattern).localizedDescription(),
        QStringLiteral("An event name contain alpha characters and underscores only."));
    EXPECT_EQ(PathlogError(PathlogErrorInvalidResponse).localizedDescription(),
        QStringLiteral("Invalid response received from host - expected \"Accepted\"."));
}

// GoogleTest makes a new fixture object for each test, so each one starts with an empty folder and
// a log capture of its own.
class PathlogStoreTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    PathlogLogCapture m_log;
};

TEST_F(PathlogStoreTest, invalid_events_are_not_stored_and_the_alias_event_is)
{
    PathlogContextManager manager(m_dir.path());
    PathlogEventService service(manager);
    // The name has one group only, which is code 3 in the table above. The warning is counted
    // before the second call, so the 1 belongs to this event alone.
    EXPECT_FALSE(service.createPathlogEvent(
        QStringLiteral("quillmark_launch"), {}, QStringLiteral("u"), {}, 0, kPathlogTestNow, {}, {}, {}));
    EXPECT_EQ(m_log->count('W', QStringLiteral("Error when validating PathlogEvent")), 1);
    EXPECT_FALSE(service.createPathlogEvent(QString(), {}, {}, {}, 0, kPathlogTestNow, {}, {}, {}));
    EXPECT_EQ(service.numberOfPathlogEvents(), 0u);

    // The alias event breaks the rules on purpose: its name starts with an underscore and its key
    // "anonId" has an upper-case letter. The failing validateObject() below, together with the
    // stored event, shows that this path stores without validating.
    const PathlogEventRef alias
        = service.createPathlogEventForAliasingUser(std::nullopt, QStringLiteral("user-7"), QStringLiteral("ANON-1"));
    ASSERT_TRUE(alias);
    EXPECT_FALSE(alias->validateObject());
    const auto stored = service.allPathlogEvents();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    const PathlogEvent& back = *stored->first();
    EXPECT_EQ(back.eventName, QStringLiteral("_aliasUser"));
    EXPECT_EQ(back.uuid, alias->uuid);
    EXPECT_EQ(back.userType, 1u);
    EXPECT_EQ(back.userID, QStringLiteral("user-7"));
    // The name was passed as nullopt and has to come back as absent, not as empty text.
    EXPECT_FALSE(back.username);
    EXPECT_EQ(back.customProperties.value(QStringLiteral("anonId")), QVariant(QStringLiteral("ANON-1")));
}

// Writes with one manager and reads with another, so the values compared come from the file and
// not from objects still in memory.
TEST_F(PathlogStoreTest, events_round_trip_through_the_store_file)
{
    // Declared outside the block so that the event outlives the manager that stored it and can be
    // compared afterwards.
    PathlogEventRef made;
    {
        PathlogContextManager manager(m_dir.path());
        PathlogEventService service(manager);
        made = service.createPathlogEvent(QStringLiteral("quillmark_mac_entry_created"), QStringLiteral("ann"),
            QStringLiteral("u1"), QStringLiteral("agent"), 1, kPathlogTestNow,
            { { QStringLiteral("count"), 3 }, { QStringLiteral("kind"), QStringLiteral("text") } },
            { { QStringLiteral("device_info_is_online"), QStringLiteral("YES") } },
            { { QStringLiteral("client_type"), QStringLiteral("linux") } });
        ASSERT_TRUE(made);
    }
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("Pathlog.sqlite"))));
    PathlogContextManager reopened(m_dir.path());
    PathlogEventService service(reopened);
    const auto stored = service.allPathlogEvents();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    const PathlogEvent& back = *stored->first();
    EXPECT_EQ(back.uuid, made->uuid);
    // The date must come back exactly equal, so the store may not round it.
    EXPECT_EQ(back.date, kPathlogTestNow);
    EXPECT_EQ(back.username, QStringLiteral("ann"));
    EXPECT_EQ(back.userAgent, QStringLiteral("agent"));
    EXPECT_EQ(back.customProperties.value(QStringLiteral("count")).toInt(), 3);
    EXPECT_EQ(back.customProperties.value(QStringLiteral("kind")).toString(), QStringLiteral("text"));
    EXPECT_EQ(back.deviceProperties.value(QStringLiteral("device_info_is_online")).toString(), QStringLiteral("YES"));
    EXPECT_EQ(back.userProperties.value(QStringLiteral("client_type")).toString(), QStringLiteral("linux"));
    // A stored event that has never failed has a count of 0, which is different from the absent
    // count of an event that is not in the store.
    EXPECT_EQ(service.persistence().retryCountForEvent(back), 0);
}

TEST_F(PathlogStoreTest, removing_with_one_unknown_event_deletes_the_others)
{
    PathlogContextManager manager(m_dir.path());
    PathlogEventService service(manager);
    QList<PathlogEventRef> events;
    for (int i = 0; i < 2; ++i)
        events.append(
            service.createPathlogEvent(QStringLiteral("quillmark_mac_x"), {}, {}, {}, 0, kPathlogTestNow, {}, {}, {}));
    auto stranger = std::make_shared<PathlogEvent>(eventNamed(QStringLiteral("quillmark_mac_x")));
    // The unknown event sits between the two stored ones. A removal that stopped at the first miss
    // would leave the last event behind, and the count below would be 1.
    events.insert(1, stranger);
    service.removePathlogEvents(events);
    EXPECT_EQ(service.numberOfPathlogEvents(), 0u);
    EXPECT_EQ(
        m_log->count('W', QStringLiteral("No PathlogEventCoreData instance found with UUID: ") + stranger->uuidText()),
        1);
}

TEST_F(PathlogStoreTest, retry_counts_rise_in_chunks_and_drop_an_event_at_the_tenth_failure)
{
    PathlogContextManager manager(m_dir.path());
    PathlogEventService service(manager);
    QList<PathlogEventRef> events;
    for (int i = 0; i < 1200; ++i)
        events.append(
            service.createPathlogEvent(QStringLiteral("quillmark_mac_x"), {}, {}, {}, 0, kPathlogTestNow, {}, {}, {}));
    auto stranger = std::make_shared<PathlogEvent>(eventNamed(QStringLiteral("quillmark_mac_x")));
    // The list now has 1201 items with the unknown one at index 700, and the event that was there
    // has moved to 701.
    events.insert(700, stranger);

    // The completion may run on another thread, so the test waits for it before it reads the
    // counts. The callback holds a reference to this semaphore, which is one more reason to wait
    // before the test ends.
    QSemaphore done;
    service.incrementRetryCountForEvents(events, [&done] { done.release(); });
    done.acquire();
    // One message is expected for the whole call of 1201 events, not one for each chunk.
    EXPECT_EQ(m_log->count('E', QStringLiteral("Not all provided events were found")), 1);
    EXPECT_EQ(service.persistence().retryCountForEvent(*events.first()), 1);
    EXPECT_EQ(service.persistence().retryCountForEvent(*events.last()), 1);
    // The first, the last and this direct neighbour of the unknown event are looked at, to show
    // that a miss does not cost the events around it or after it their increment.
    EXPECT_EQ(service.persistence().retryCountForEvent(*events[701]), 1);

    const QList<PathlogEventRef> one { events.first() };
    // The big call above was failure 1, so counting starts at 2. With a maximum of 10 the loop
    // runs for failures 2 to 9 and leaves the count at 9.
    for (int failure = 2; failure < PathlogMaximumRetryCount; ++failure) {
        service.incrementRetryCountForEvents(one, [&done] { done.release(); });
        done.acquire();
    }
    EXPECT_EQ(service.persistence().retryCountForEvent(*events.first()), PathlogMaximumRetryCount - 1);
    service.incrementRetryCountForEvents(one, [&done] { done.release(); });
    done.acquire();
    // This tests for an absent count: a count of 0 would be present and fail here. The tenth
    // failure removed the event, which leaves 1200 - 1 = 1199.
    EXPECT_FALSE(service.persistence().retryCountForEvent(*events.first()));
    EXPECT_EQ(service.numberOfPathlogEvents(), 1199u);
}

TEST_F(PathlogStoreTest, an_unreadable_store_is_replaced_and_an_unusable_folder_turns_analytics_off)
{
    const QString path = m_dir.filePath(QStringLiteral("Pathlog.sqlite"));
    {
        // The inner block closes the file, and so writes its 4096 bytes out, before a manager
        // opens the same path. The content is no SQLite database.
        QFile garbage(path);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }
    {
        PathlogContextManager manager(m_dir.path());
        PathlogEventService service(manager);
        // The bad file must not stop the manager from getting a context, and the event stored next
        // shows that the replacement can be written to.
        ASSERT_NE(manager.managedObjectContext(), nullptr);
        EXPECT_TRUE(
            service.createPathlogEvent(QStringLiteral("quillmark_mac_x"), {}, {}, {}, 0, kPathlogTestNow, {}, {}, {}));
        EXPECT_EQ(service.numberOfPathlogEvents(), 1u);
    }

    // A plain file where the folder should be: nothing can be made there.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    {
        // Opening for writing is enough to create the file, and a path below a plain file cannot
        // be made into a folder.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    PathlogContextManager manager(blocked + QStringLiteral("/store"));
    PathlogEventService service(manager);
    EXPECT_EQ(manager.managedObjectContext(), nullptr);
    EXPECT_FALSE(service.persistence().isAvailable());
    // The service still returns an event although nothing can be stored, so a returned event is no
    // proof that it was kept. The count of 0 that follows shows the difference.
    EXPECT_TRUE(
        service.createPathlogEvent(QStringLiteral("quillmark_mac_x"), {}, {}, {}, 0, kPathlogTestNow, {}, {}, {}));
    EXPECT_EQ(service.numberOfPathlogEvents(), 0u);
    // Without a store the answer is a list that is present but empty, so callers need no special
    // case for analytics being off.
    ASSERT_TRUE(service.allPathlogEvents());
    EXPECT_TRUE(service.allPathlogEvents()->isEmpty());
    // Asks for at least one message, so the test does not depend on how often the notice is
    // repeated.
    EXPECT_GE(m_log->count('E', QStringLiteral("Analytics is off for this run")), 1);
}

// The notification feed's records: decoding and its failures, and how a
// record is applied to the stored notification.

#include "core/sync/WebRecords/Sharing/QMWebUserNotification.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/QMUserNotification.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <gtest/gtest.h>

namespace {

// Follows notification records from a page of the server's feed into the store. page() wraps raw
// record text in an unfinished page, so a caller can also pass several records joined by commas,
// and decodePage() decodes the result. decodeRecord() reads one record on its own for the tests
// that hand it to QMUserNotification::apply(). That call looks at the record's ID and its deleted
// date, and then inserts, overwrites or removes the stored notification.
QByteArray page(const QByteArray& record)
{
    return R"({"notifications":[)" + record + R"(],"finished":false,"cursor":"c2"})";
}

QMResult<QMWebUserNotificationFeed> decodePage(const QByteArray& record)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebUserNotificationFeed>(page(record));
}

// A failed decode marks the test as failed and gives back a blank record, so the caller goes on
// without unwrapping an error.
QMWebUserNotification decodeRecord(const QByteArray& record)
{
    QMResult<QMWebUserNotification> decoded
        = QMJSONDecoder::basaltRecordDecoder().decode<QMWebUserNotification>(record);
    EXPECT_TRUE(decoded) << record.toStdString();
    return decoded ? *decoded : QMWebUserNotification {};
}

TEST(QMWebUserNotificationFeed, decodes_a_page_and_its_dates)
{
    const QMResult<QMWebUserNotificationFeed> feed = decodePage(R"({"notification_id":"N1","event":"comment_added",
        "metadata":{"entry_id":"E1","journal_id":"J1"},"created_date":"2024-05-01T10:00:00Z",
        "read_date":"2024-05-01T11:00:00.125Z","seen_date":null})");
    ASSERT_TRUE(feed) << feed.error().description().toStdString();
    EXPECT_FALSE(feed->finished);
    EXPECT_EQ(feed->cursor, QStringLiteral("c2"));
    ASSERT_EQ(feed->notifications.size(), 1);
    const QMWebUserNotification& record = feed->notifications.first();
    EXPECT_EQ(record.notificationID, QStringLiteral("N1"));
    EXPECT_EQ(record.event, QStringLiteral("comment_added"));
    EXPECT_EQ(record.metadata.value(QStringLiteral("journal_id")), JSONValue::string(QStringLiteral("J1")));
    // Dates are ISO text with a time, and the fraction is optional. The .125 of the read date must
    // arrive as 125 milliseconds.
    EXPECT_EQ(record.creationDate.wrappedValue(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(record.readDate.wrappedValue(), QDateTime(QDate(2024, 5, 1), QTime(11, 0, 0, 125), Qt::UTC));
    // The seen date was sent as null and the deleted date was not sent at all; both read as no
    // date.
    EXPECT_FALSE(record.seenDate.wrappedValue());
    EXPECT_FALSE(record.deletedDate.wrappedValue());

    const QMResult<QMWebUserNotificationFeed> empty
        = QMJSONDecoder::basaltRecordDecoder().decode<QMWebUserNotificationFeed>(
            QByteArray(R"({"notifications":[],"finished":true,"cursor":"c9"})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->notifications.isEmpty());
    EXPECT_TRUE(empty->finished);
}

TEST(QMWebUserNotificationFeed, one_bad_record_fails_the_whole_page)
{
    struct Case {
        const char* name;
        QByteArray record;
    };
    // Each row breaks one rule. Metadata has to be an object, though an empty one will do, the ID
    // must be there, and the event must be text. A date needs its time of day, and a number of
    // milliseconds is refused.
    const std::vector<Case> cases = {
        { "metadata null", R"({"notification_id":"N1","event":"e","metadata":null})" },
        { "metadata missing", R"({"notification_id":"N1","event":"e"})" },
        { "metadata an array", R"({"notification_id":"N1","event":"e","metadata":[]})" },
        { "metadata a scalar", R"({"notification_id":"N1","event":"e","metadata":"x"})" },
        { "no id", R"({"event":"e","metadata":{}})" },
        { "event a number", R"({"notification_id":"N1","event":4,"metadata":{}})" },
        { "calendar date only", R"({"notification_id":"N1","event":"e","metadata":{},"created_date":"2024-05-01"})" },
        { "date a number", R"({"notification_id":"N1","event":"e","metadata":{},"deleted_date":1714557600000})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good record, N0, goes in front of the bad one. A decoder that skipped bad records and
        // kept the rest would return a page here and fail the check.
        EXPECT_FALSE(decodePage(R"({"notification_id":"N0","event":"e","metadata":{}},)" + c.record));
    }
    // The page needs all three of its keys, even when it has no records; each text leaves out a
    // different one.
    for (const QByteArray& incomplete : { QByteArray(R"({"notifications":[],"finished":true})"),
             QByteArray(R"({"notifications":[],"cursor":"c"})"), QByteArray(R"({"finished":true,"cursor":"c"})") })
        EXPECT_FALSE(QMJSONDecoder::basaltRecordDecoder().decode<QMWebUserNotificationFeed>(incomplete))
            << incomplete.toStdString();

    const QMResult<QMWebUserNotificationFeed> badDate
        = decodePage(R"({"notification_id":"N1","event":"e","metadata":{},"created_date":"2024-05-01"})");
    ASSERT_FALSE(badDate);
    // The error of the whole page still carries the coding error of the date field, so its text
    // gives the real cause.
    const std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(badDate.error());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->debugDescription, QStringLiteral("Value was not a valid date"));
}

// The test framework builds a new fixture for each test, so every test works on a store of its
// own.
class QMUserNotificationApply : public ::testing::Test {
protected:
    platform::ManagedObjectContext& context() { return store.mainContext(); }
    QMUserNotification* stored(const QString& id) { return QMUserNotification::fetchNotification(id, context()); }
    // A failed fetch gives -1, which no test expects, so an error cannot pass for an empty store.
    qsizetype storedCount()
    {
        const QMResult<platform::FetchRequestResult> all
            = context().executeFetchRequest(QMUserNotification::fetchRequest());
        return all ? all->objects.size() : -1;
    }

    QMTestStore store;
};

TEST_F(QMUserNotificationApply, a_record_inserts_then_overwrites_its_notification)
{
    QMUserNotification::apply(decodeRecord(R"({"notification_id":"N1","event":"some_future_event",
        "metadata":{"entry_id":"E1"},"created_date":"2024-05-01T10:00:00Z"})"),
        context());
    QMUserNotification* notification = stored(QStringLiteral("N1"));
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->event(), QStringLiteral("some_future_event"));
    // The metadata is kept as compact JSON text, and its entry ID is also copied to a property of
    // its own.
    EXPECT_EQ(notification->metadata(), QStringLiteral(R"({"entry_id":"E1"})"));
    EXPECT_EQ(notification->associatedEntryID(), QStringLiteral("E1"));
    EXPECT_EQ(notification->creationDate(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));

    // Read locally; the server's record without a read date clears it, and
    // a numeric entry ID clears the associated one.
    notification->setReadDate(QDateTime::currentDateTimeUtc());
    QMUserNotification::apply(decodeRecord(R"({"notification_id":"N1","event":"some_future_event",
        "metadata":{"entry_id":7},"created_date":"2024-05-01T10:00:00Z","read_date":null})"),
        context());
    // The same pointer comes back: the second record overwrites the notification in place, so an
    // object already held stays current and no second row appears.
    EXPECT_EQ(stored(QStringLiteral("N1")), notification);
    EXPECT_FALSE(notification->readDate().isValid());
    EXPECT_TRUE(notification->associatedEntryID().isNull());
    EXPECT_EQ(notification->metadata(), QStringLiteral(R"({"entry_id":7})"));
    EXPECT_EQ(storedCount(), 1);

    // Empty metadata is stored as the text {} and not as nothing, while the associated entry ID
    // stays null.
    QMUserNotification::apply(decodeRecord(R"({"notification_id":"N2","event":"e","metadata":{}})"), context());
    ASSERT_TRUE(stored(QStringLiteral("N2")));
    EXPECT_EQ(stored(QStringLiteral("N2"))->metadata(), QStringLiteral("{}"));
    EXPECT_TRUE(stored(QStringLiteral("N2"))->associatedEntryID().isNull());
}

TEST_F(QMUserNotificationApply, the_same_record_twice_writes_nothing_the_second_time)
{
    const QMWebUserNotification record = decodeRecord(R"({"notification_id":"N1","event":"entry_added",
        "metadata":{"entry_id":"E1"},"created_date":"2024-05-01T10:00:00Z","seen_date":"2024-05-02T10:00:00Z"})");
    QMUserNotification::apply(record, context());
    // With the first write saved, a change seen below can only come from the second update.
    ASSERT_TRUE(context().save());
    QMUserNotification* notification = stored(QStringLiteral("N1"));
    ASSERT_TRUE(notification);
    notification->update(record);
    // The metadata text and the dates made from the record have to match the stored ones exactly,
    // or the repeated update would count as a change.
    EXPECT_FALSE(notification->hasChanges());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(QMUserNotificationApply, a_deleted_record_removes_a_stored_notification_and_inserts_none)
{
    QMUserNotification::apply(decodeRecord(R"({"notification_id":"N1","event":"e","metadata":{}})"), context());
    ASSERT_EQ(storedCount(), 1);
    // The ID comes last and its string is left open, so each use below adds the ID, the closing
    // quote and the brace.
    const QByteArray deleted
        = R"({"event":"e","metadata":{},"deleted_date":"2024-06-01T00:00:00Z","notification_id":")";
    QMUserNotification::apply(decodeRecord(deleted + R"(N1"})"), context());
    EXPECT_FALSE(stored(QStringLiteral("N1")));
    // N9 was never stored. Its deleted record has nothing to remove and must not add a row, so
    // with N1 gone the count is 0.
    QMUserNotification::apply(decodeRecord(deleted + R"(N9"})"), context());
    EXPECT_EQ(storedCount(), 0);
}

} // namespace

// Entry permissions: ownership and actions, signed-out users, feature flags, read markers, markdown
// and display values.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/entities/Sharing/NotificationEventType.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/sync/Sync/Sharing/QMSyncUnreadMarker.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Users/QMUser.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/Dates/QMRelativeDateFormatting.h"

#include <gtest/gtest.h>

namespace {

// Checks what an entry reports about itself: ownership, allowed actions, unread state, editing
// device, display times and kinds of reaction. Each test starts with a fresh store and builds its
// rows through journal() and entry() in the main context. A user counts as signed in once a QMUser
// row exists, so signIn() has to come before any check that depends on ownership.
class QMEntryPermissionsTest : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    void signIn(const QString& userID)
    {
        QMUser* user = QMUser::insertInManagedObjectContext(&context());
        user->setUserID(userID);
        QMTestStore::save(context());
    }
    // A null owner leaves the owner ID unset instead of storing a value. The journal is not saved
    // here; entry() does that when it saves the shared context.
    QMJournal* journal(bool shared, const QString& owner)
    {
        QMJournal* journal = QMJournal::journalWithName(QStringLiteral("J"), context());
        journal->setJournalType(shared ? QMJournalType::shared : QMJournalType::personal);
        if (!owner.isNull())
            journal->setOwnerID(owner);
        return journal;
    }
    // The creator is kept on the remote record and not on the entry. A null creator therefore
    // creates no remote record at all, which gives an entry that was never synced.
    QMEntry* entry(QMJournal* journal, const QString& creator)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        if (!creator.isNull()) {
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context());
            remote->setCreatorUserID(creator);
            entry->setRemoteEntry(remote);
        }
        QMTestStore::save(context());
        return entry;
    }
};

TEST_F(QMEntryPermissionsTest, ownership_and_actions_by_journal_and_writer)
{
    signIn(QStringLiteral("me"));
    struct Case {
        const char* name;
        bool shared;
        QString owner;
        QString creator;
        bool trash;
        // action0, action1 and action8 are the expected answers for those raw values of
        // QMEntryAction. Value 5 has no column because it is allowed in all rows, trashed or not.
        bool creatorIsMe, readOnly, action0, action1, action8, deleteOrRestore;
    };
    // Rows three and four differ only in the journal's owner: the entry stays read-only in both,
    // but action 0 turns from refused to allowed when the journal is the user's. Rows five and six
    // show the same for trashed entries, where the owner decides whether delete or restore is
    // allowed.
    const QList<Case> cases {
        { "own personal, never synced", false, QString(), QString(), false, true, false, true, true, false, false },
        { "own shared entry", true, "other", "me", false, true, false, true, true, true, false },
        { "other's entry, journal not mine", true, "other", "other", false, false, true, false, false, true, false },
        { "other's entry in my journal", true, "me", "other", false, false, true, true, false, true, false },
        { "other's entry in my journal, trashed", true, "me", "other", true, false, true, false, false, false, true },
        { "other's entry, not my journal, trashed", true, "other", "other", true, false, true, false, false, false,
            false },
        { "own entry trashed", false, QString(), QString(), true, true, true, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own journal and entry, so trashing one cannot affect the next.
        QMEntry* e = entry(journal(c.shared, c.owner), c.creator);
        // An ASSERT, because the expectations of a trashed row mean nothing if the move failed.
        if (c.trash) {
            ASSERT_TRUE(e->moveToTrash());
        }
        EXPECT_EQ(e->creatorIsCurrentUser(), c.creatorIsMe);
        // Being the creator is not enough to edit: the last row is the user's own entry and is
        // read-only because it is in the trash.
        EXPECT_EQ(e->isReadOnly(), c.readOnly);
        EXPECT_EQ(e->isActionAllowed(QMEntryAction(0)), c.action0);
        EXPECT_EQ(e->isActionAllowed(QMEntryAction(1)), c.action1);
        EXPECT_TRUE(e->isActionAllowed(QMEntryAction(5)));
        EXPECT_EQ(e->isActionAllowed(QMEntryAction(8)), c.action8);
        EXPECT_EQ(e->isDeleteOrRestoreAllowed(), c.deleteOrRestore);
    }
    // Raw value 9 names no action and gives nullopt. The casts above do no such check, so numbers
    // from outside belong in this function.
    EXPECT_EQ(QMEntryActionFromRawValue(9), std::nullopt);
}

TEST_F(QMEntryPermissionsTest, without_a_signed_in_user_nothing_is_the_users)
{
    // No signIn() in this test. The same kind of entry, personal and without a creator, counts as
    // the user's own in the first row of the table above; with nobody signed in, the missing
    // creator and the missing user do not match each other.
    QMEntry* e = entry(journal(false, QString()), QString());
    EXPECT_FALSE(e->creatorIsCurrentUser());
    EXPECT_FALSE(e->isSharedUnOwnedEntry()); // personal journal
}

TEST_F(QMEntryPermissionsTest, feature_flags_revisions_and_welcome_entries)
{
    signIn(QStringLiteral("me"));
    QMEntry* e = entry(journal(false, QString()), QString());
    struct Flags {
        QString text;
        bool unknown;
    };
    // The text is read as hexadecimal. BFF has its highest bit at 800 and is still known, while
    // 1000 is the next bit up and is not. Text that is no number, such as zz, counts as unknown
    // too.
    for (const Flags& f :
        QList<Flags> { { "0", false }, { "800", false }, { "BFF", false }, { "1000", true }, { "zz", true } }) {
        e->setPrimitiveFeatureFlagsString(f.text);
        EXPECT_EQ(e->hasUnknownFeatureFlags(), f.unknown) << f.text.toStdString();
        // The entry is the user's own and not trashed, so the flags are the one thing here that
        // can make it read-only.
        EXPECT_EQ(e->isReadOnly(), f.unknown) << f.text.toStdString();
    }
    // The loop ends with zz, which leaves the entry read-only. Without clearing it, the revision
    // check below would pass for the wrong reason.
    e->setPrimitiveFeatureFlagsString(QString());
    e->isEntryRevision = true;
    EXPECT_TRUE(e->isReadOnly());
    e->isEntryRevision = false;

    EXPECT_FALSE(e->isWelcomeEntry());
    // The tag is compared by case: welcome-entry does not count and Welcome-Entry does, although
    // the entry type further down uses the lower-case spelling.
    e->addTagsWithTagNames({ QStringLiteral("welcome-entry") });
    EXPECT_FALSE(e->isWelcomeEntry());
    e->addTagsWithTagNames({ QStringLiteral("Welcome-Entry") });
    EXPECT_TRUE(e->isWelcomeEntry());

    // A new entry, because the first one now carries the tag and would count as a welcome entry
    // whatever its type.
    QMEntry* typed = entry(journal(false, QString()), QString());
    typed->setType(QMEntryType::welcomeEntry);
    EXPECT_EQ(typed->entryType(), QStringLiteral("welcome-entry"));
    EXPECT_TRUE(typed->isWelcomeEntry());
    // Setting no type clears the stored string to null.
    typed->setType(std::nullopt);
    EXPECT_TRUE(typed->entryType().isNull());
}

TEST_F(QMEntryPermissionsTest, mark_as_read_leaves_one_deletion_marker)
{
    QMEntry* e = entry(journal(true, QString()), QString());
    // Without a marker ID the entry is not unread, so there is nothing to do and the call returns
    // false.
    EXPECT_FALSE(e->markAsRead());
    e->setUnreadMarkerID(QStringLiteral("marker-1"));
    EXPECT_TRUE(e->isUnread());
    EXPECT_TRUE(e->markAsRead());
    EXPECT_FALSE(e->isUnread());
    // The first call cleared the unread state, so this one reports no change. The single marker
    // found below shows that it added no second one.
    EXPECT_FALSE(e->markAsRead());

    platform::FetchRequest request = QMSyncUnreadMarker::fetchRequest();
    const auto markers = context().executeFetchRequest(request);
    ASSERT_TRUE(markers.ok());
    ASSERT_EQ(markers->objects.size(), 1);
    auto* marker = dynamic_cast<QMSyncUnreadMarker*>(markers->objects.first());
    ASSERT_NE(marker, nullptr);
    // The marker row outlives the entry's unread state: it still holds marker-1 and is flagged as
    // a deletion.
    EXPECT_TRUE(marker->isDeletionValue());
    EXPECT_EQ(marker->unreadMarkerID(), QStringLiteral("marker-1"));
}

TEST_F(QMEntryPermissionsTest, empty_means_no_markdown_and_device_details_ignore_bookkeeping_keys)
{
    QMEntry* e = entry(journal(false, QString()), QString());
    // Rich text alone does not make the entry non-empty; it has no markdown until "Hello" is set
    // below.
    e->setRichTextJSON(QStringLiteral("{}"), QString());
    EXPECT_TRUE(e->isEmpty());

    // Saving clears the pending changes, so the checks below see just the edits made after this
    // point.
    QMTestStore::save(context());
    // The save recorded this computer; pretend the computer was renamed.
    const std::optional<QString> savedName = QMDeviceName::current();
    QMDeviceName::setCurrent(QStringLiteral("Desk"));
    e->setModifiedDate(QDateTime::currentDateTimeUtc().addDays(-1));
    // The modified date has changed and the device name differs, yet no update is due, because
    // that date is one of the ignored keys. The markdown change that follows is a real edit and
    // makes it due.
    EXPECT_FALSE(e->shouldUpdateLastModifiedDeviceDetails());
    e->setMarkdownText(QStringLiteral("Hello"));
    EXPECT_TRUE(e->shouldUpdateLastModifiedDeviceDetails());
    e->updateLastModifiedDeviceDetails();
    EXPECT_EQ(e->lastEditingDeviceName(), QStringLiteral("Desk"));
    EXPECT_FALSE(e->lastEditingDeviceID().isNull());
    // The name is static state that would carry over into later tests. The checks above are
    // EXPECTs, so this line is reached even when one of them fails.
    QMDeviceName::setCurrent(savedName);
}

TEST_F(QMEntryPermissionsTest, display_values_follow_the_journal_sort_mode)
{
    QMJournal* byEntryDate = journal(false, QString());
    byEntryDate->setSortModeValue(JournalSortMode::entryDate);
    QMJournal* byEditDate = journal(false, QString());
    byEditDate->setSortModeValue(JournalSortMode::editDate);

    // Without a journal there is no sort mode to follow, so neither value is given.
    QMEntry* none = QMEntry::insertInManagedObjectContext(&context());
    none->setPrimitiveJournal(nullptr);
    EXPECT_EQ(none->displayCreatedTime(), std::nullopt);
    EXPECT_EQ(none->displayRelativeEditTime(), std::nullopt);

    // With a journal, exactly one of the two values is present: the created time when sorting by
    // entry date, the relative edit time when sorting by edit date.
    QMEntry* created = entry(byEntryDate, QString());
    EXPECT_TRUE(created->displayCreatedTime().has_value());
    EXPECT_EQ(created->displayRelativeEditTime(), std::nullopt);

    QMEntry* edited = entry(byEditDate, QString());
    EXPECT_EQ(edited->displayCreatedTime(), std::nullopt);
    EXPECT_TRUE(edited->displayRelativeEditTime().has_value());
}

TEST_F(QMEntryPermissionsTest, the_created_time_is_hours_and_minutes_in_the_entrys_zone)
{
    QMJournal* byEntryDate = journal(false, QString());
    // Needed for the test to see anything: under the edit-date mode displayCreatedTime() gives
    // nullopt.
    byEntryDate->setSortModeValue(JournalSortMode::entryDate);
    QMEntry* created = entry(byEntryDate, QString());
    // 21:07:45 in Tokyo is 12:07:45 UTC: the hour tells the zones apart.
    const QTimeZone tokyo("Asia/Tokyo");
    const QDateTime instant(QDate(2024, 1, 2), QTime(21, 7, 45), tokyo);
    created->setCreationDate(instant, tokyo);

    const std::optional<QString> shown = created->displayCreatedTime();
    ASSERT_TRUE(shown.has_value());
    // The expected text is built from the running machine's own locale, so the test holds for both
    // 12-hour and 24-hour clocks.
    const QString pattern = shortTimePattern(QLocale());
    const QString locale = QString::fromUtf8(icuLocaleIdentifier(QLocale()));
    EXPECT_EQ(*shown, QMDateFormatter(pattern, locale, tokyo).stringFromDate(instant));
    EXPECT_NE(*shown, QMDateFormatter(pattern, locale, QTimeZone::utc()).stringFromDate(instant));
    // 45 was given as the seconds and occurs in neither the hour nor the minute, so finding it
    // would mean that seconds are shown.
    EXPECT_FALSE(shown->contains(QStringLiteral("45"))) << "no seconds: " << shown->toStdString();
    EXPECT_TRUE(shown->contains(QStringLiteral("07"))) << shown->toStdString();
    // A 12-hour clock shows 9 and a 24-hour clock 21; the UTC time 12:07 contains neither.
    EXPECT_TRUE(shown->contains(QStringLiteral("9")) || shown->contains(QStringLiteral("21"))) << shown->toStdString();
}

TEST_F(QMEntryPermissionsTest, the_relative_edit_time_turns_at_a_minute_and_at_a_month)
{
    QMJournal* byEditDate = journal(false, QString());
    byEditDate->setSortModeValue(JournalSortMode::editDate);
    QMEntry* edited = entry(byEditDate, QString());
    const QString justNow = QMMainLocalizedString(QStringLiteral("Just Now"));
    // June has 30 days and no zone changes its clocks in it, so 30 days
    // back is one calendar month in every zone.
    const QDateTime now(QDate(2024, 7, 1), QTime(12, 0), QTimeZone::utc());
    const QLocale system = QLocale::system();
    // The English texts are compared only where the system language should produce them. Elsewhere
    // the test checks just that the text is not the one for Just Now.
    const bool english = system.language() == QLocale::C || system.language() == QLocale::English;
    struct Case {
        QDateTime modified;
        QString expected; // English; empty for Just Now
    };
    // 59 seconds is still Just Now and 60 is the first minute. A date an hour ahead also gives
    // Just Now, not a negative time. 29 days is four full weeks and a day, hence 4 Weeks; 30 days
    // back from 1 July is 1 June, a whole month.
    const QList<Case> cases {
        { now.addSecs(-59), QString() },
        { now.addSecs(3600), QString() },
        { now.addSecs(-60), QStringLiteral("1 Minute Ago") },
        { now.addSecs(-120), QStringLiteral("2 Minutes Ago") },
        { now.addDays(-29), QStringLiteral("4 Weeks Ago") },
        { now.addDays(-30), QStringLiteral("1 Month Ago") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modified.toString(Qt::ISODate).toStdString());
        edited->setModifiedDate(c.modified);
        // now is passed in and not read from the clock, so the 59 and 60 second cases cannot drift
        // while the test runs.
        const std::optional<QString> shown = edited->displayRelativeEditTime(now);
        ASSERT_TRUE(shown.has_value());
        if (c.expected.isEmpty())
            EXPECT_EQ(*shown, justNow);
        else if (english)
            EXPECT_EQ(*shown, c.expected);
        else
            EXPECT_NE(*shown, justNow);
    }
}

TEST_F(QMEntryPermissionsTest, reaction_kinds_keep_known_names_and_duplicates)
{
    QMEntry* e = entry(journal(true, QString()), QString());
    // Five reactions go in and four kinds come out: unheard-of is dropped, laugh is read as haha,
    // and the second like is kept.
    for (const char* name : { "love", "laugh", "unheard-of", "like", "like" }) {
        QMEntryReaction* reaction = QMEntryReaction::insertInManagedObjectContext(&context());
        reaction->setReactionName(QString::fromLatin1(name));
        reaction->setEntry(e);
    }
    QList<UserReactionType> kinds = e->reactionsTypes();
    // Sorted because the order of the reactions is not part of what is checked; the expected list
    // follows the order of the enum's values.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds,
        (QList<UserReactionType> {
            UserReactionType::haha, UserReactionType::like, UserReactionType::like, UserReactionType::love }));
}

} // namespace

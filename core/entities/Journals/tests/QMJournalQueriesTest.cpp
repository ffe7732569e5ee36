// Journal lists and counts, lookups, the preferred prompt journal, the
// journal order and the per-journal values.

#include "core/entities/Journals/QMJournal.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/tests/JournalTestSupport.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/entities/Users/QMUser.h"

#include "platform/text/TextValues.h"

#include <gtest/gtest.h>

using journaltest::JournalSpec;
using journaltest::makeJournal;
using journaltest::namesOf;
using platform::ManagedObjectContext;

namespace {

// Journals covering every filter: visible/hidden/placeholder, personal,
// shared, an unknown stored type (2), read-only, and a sortOrder tie that
// the name decides.
void addFilterFixture(ManagedObjectContext& context)
{
    // Nine specs, with stored order and sorted order at odds: B (1) is added after A (2), and
    // Alpha after Zed although both have sortOrder 6. A list that came back in insertion order
    // would therefore fail the tests that use this fixture.
    const QList<JournalSpec> specs = {
        { .name = "A", .sortOrder = 2 },
        { .name = "B", .sortOrder = 1, .type = 1 },
        { .name = "Hidden", .sortOrder = 0, .hidden = true },
        { .name = "Placeholder", .sortOrder = 3, .placeholder = true },
        { .name = "ReadOnlyShared", .sortOrder = 4, .type = 1, .readOnly = true },
        { .name = "TypeTwo", .sortOrder = 5, .type = 2 },
        { .name = "Zed", .sortOrder = 6 },
        { .name = "Alpha", .sortOrder = 6 },
        { .name = "HiddenShared", .sortOrder = 7, .type = 1, .hidden = true },
    };
    for (const JournalSpec& spec : specs)
        makeJournal(context, spec);
    QMTestStore::save(context);
}

} // namespace

TEST(QMJournalQueries, lists_filter_and_sort_by_order_then_name)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    addFilterFixture(context);

    // Three of the nine specs drop out: Hidden and HiddenShared through the hidden flag,
    // Placeholder through its own flag. The rest sort as B 1, A 2, ReadOnlyShared 4, TypeTwo 5,
    // then the tie at 6, where Alpha comes before Zed by name.
    const QStringList visible = { "B", "A", "ReadOnlyShared", "TypeTwo", "Alpha", "Zed" };
    EXPECT_EQ(namesOf(QMJournal::allVisibleJournals(context)), visible);
    EXPECT_EQ(namesOf(QMJournal::allVisibleJournalsInContext(context)), visible);
    EXPECT_EQ(namesOf(QMJournal::allVisibleJournals(context, false)), visible);
    // The flag argument true takes out read-only journals, here just ReadOnlyShared. Passing false
    // gives the same list as leaving the argument out.
    const QStringList writable = { "B", "A", "TypeTwo", "Alpha", "Zed" };
    EXPECT_EQ(namesOf(QMJournal::allVisibleJournals(context, true)), writable);
    EXPECT_EQ(namesOf(QMJournal::allVisibleJournalsIn(context, true)), writable);
    // Type 2 reads as personal but is not stored as 0, so it is not listed.
    const QStringList personal = { "A", "Alpha", "Zed" };
    EXPECT_EQ(namesOf(QMJournal::allVisiblePersonalJournals(context)), personal);
    EXPECT_EQ(namesOf(QMJournal::allVisiblePersonalJournalsInContext(context)), personal);
    // The shared list does not look at the hidden flag, so HiddenShared is in it, last with
    // sortOrder 7. That is why the shared count below is 3 although two of those journals are
    // visible.
    EXPECT_EQ(namesOf(QMJournal::allSharedJournals(context)), (QStringList { "B", "ReadOnlyShared", "HiddenShared" }));

    EXPECT_EQ(QMJournal::countOfVisibleJournals(context), 6u);
    EXPECT_EQ(QMJournal::countOfVisibleJournalsInContext(context), 6u);
    EXPECT_EQ(QMJournal::numberOfSharedJournals(context), 3u);
}

// Asking for lists or counts must not create a journal as a side effect. This differs from
// defaultJournalInContext, which inserts and saves one on an empty store; had the list calls done
// so, the counts that follow would not be 0.
TEST(QMJournalQueries, empty_store_gives_empty_lists_and_zero_counts)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    EXPECT_TRUE(QMJournal::allVisibleJournals(context).isEmpty());
    EXPECT_TRUE(QMJournal::allSharedJournals(context).isEmpty());
    EXPECT_EQ(QMJournal::countOfVisibleJournals(context), 0u);
    EXPECT_EQ(QMJournal::numberOfSharedJournals(context), 0u);
}

TEST(QMJournalQueries, lookup_prefers_sync_identifier_then_name)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* work = makeJournal(context, { .name = "Work", .sortOrder = 1, .syncJournalID = "sync-work" });
    // The hidden Travel journal has the lower sortOrder, so a lookup by name that skipped hidden
    // journals would return the other one, with sortOrder 5, and fail.
    QMJournal* travelLow = makeJournal(context, { .name = "Travel", .sortOrder = 0, .hidden = true });
    makeJournal(context, { .name = "Travel", .sortOrder = 5 });
    QMTestStore::save(context);

    struct Case {
        QString syncID;
        QString name;
        QMJournal* expected;
    };
    // Neither Travel journal is given a sync identifier. The row with two null strings therefore
    // also shows that a null identifier is not matched against journals that have none, and that a
    // null name finds nothing.
    const QList<Case> cases = {
        { "sync-work", QString(), work },
        { "sync-work", "Travel", work }, // the identifier wins over another journal's name
        { "unknown", "Work", work }, // an unknown identifier falls back to the name
        { QString(), "Travel", travelLow }, // lowest sortOrder, hidden included
        { "unknown", "Nobody", nullptr }, { QString(), QString(), nullptr },
        { QString(), "work", nullptr }, // names match exactly
    };
    for (const Case& c : cases) {
        // The two lookup functions must agree on each row, so a change to the fallback order in
        // one has to be made in the other as well.
        EXPECT_EQ(QMJournal::journal(c.syncID, c.name, context), c.expected) << qPrintable(c.syncID + "/" + c.name);
        EXPECT_EQ(QMJournal::journalWithSyncID(c.syncID, c.name, context), c.expected)
            << qPrintable(c.syncID + "/" + c.name);
    }
}

TEST(QMJournalQueries, preferred_prompt_journal_by_identifier_or_name_never_hidden)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // The identifier and the name differ for both journals, so the rows below can reach each
    // journal by either route. The hidden one must be refused by both: "s-1" and "Secret" give
    // null, just as "none" does.
    QMJournal* prompts = makeJournal(context, { .name = "Prompts", .sortOrder = 0, .syncJournalID = "p-1" });
    makeJournal(context, { .name = "Secret", .sortOrder = 1, .hidden = true, .syncJournalID = "s-1" });
    QMTestStore::save(context);

    QMSharedSettings& settings = QMSharedSettings::defaultSettings();
    // The settings object is shared and outlives this test's store, so the old value is kept here
    // and put back at the end. The checks in the loop are EXPECT, which carries on after a
    // failure; an ASSERT would return early and leave the test value in place for later tests.
    const QString previous = settings.preferredPromptJournal();
    struct Case {
        QString setting;
        QMJournal* expected;
    };
    const QList<Case> cases = {
        { "p-1", prompts },
        { "Prompts", prompts },
        { "s-1", nullptr },
        { "Secret", nullptr },
        { "none", nullptr },
        { "", nullptr },
    };
    for (const Case& c : cases) {
        settings.setPreferredPromptJournal(c.setting);
        EXPECT_EQ(QMJournal::preferredPromptJournal(context), c.expected) << qPrintable(c.setting);
    }
    settings.setPreferredPromptJournal(previous);
}

TEST(QMJournalOrder, reorders_listed_journals_and_keeps_others_in_place)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* a = makeJournal(context, { .name = "A", .sortOrder = 0 });
    QMJournal* b = makeJournal(context, { .name = "B", .sortOrder = 1 });
    QMJournal* c = makeJournal(context, { .name = "C", .sortOrder = 2 });
    QMJournal* d = makeJournal(context, { .name = "D", .sortOrder = 3 });
    QMJournal* local = makeJournal(context, { .name = "Local", .sortOrder = 40, .localOnly = true });
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    user->setUserID(QStringLiteral("u-1"));
    QMTestStore::save(context);
    // The flag has to start out clear, or finding it set after the reorder would prove nothing.
    ASSERT_FALSE(user->hasPendingJournalOrderChangeValue());
    // This call fills the context's default-journal cache. A leads with sortOrder 0 now, but C
    // will lead after the reorder, so a cache entry that survived the reorder would go on
    // answering A.
    ASSERT_NE(QMJournal::defaultJournalInContext(context), nullptr);
    ASSERT_TRUE(context.userInfo().contains(QMJournalDefaultCacheKey));

    // The listed journals share out the places they already hold. A has 0 and C has 2, so with the
    // list C, A the first free place 0 goes to C and 2 goes to A. B and D are not listed and stay
    // at 1 and 3.
    QMJournal::updateJournalOrder({ c, a });

    EXPECT_EQ(c->sortOrderValue(), 0);
    EXPECT_EQ(b->sortOrderValue(), 1);
    EXPECT_EQ(a->sortOrderValue(), 2);
    EXPECT_EQ(d->sortOrderValue(), 3);
    EXPECT_EQ(local->sortOrderValue(), 40) << "a local-only journal that is not listed is left alone";
    EXPECT_TRUE(user->hasPendingJournalOrderChangeValue());
    EXPECT_FALSE(context.userInfo().contains(QMJournalDefaultCacheKey));
    EXPECT_TRUE(context.hasChanges()) << "the caller saves";

    // A listed local-only journal is numbered too; the unlisted synced
    // journals C, B, A go back to their former positions 0, 1, 2.
    QMJournal::updateJournalOrderWith({ local, d });
    // Before this second call the order is C 0, B 1, A 2, D 3, Local 40. The two listed journals
    // fill the places left after A in list order, so Local drops from 40 to 3 and D moves from 3
    // to 4.
    EXPECT_EQ(namesOf(QMJournal::allJournalsInContext(context)), (QStringList { "C", "B", "A", "Local", "D" }));
    EXPECT_EQ(local->sortOrderValue(), 3);
    EXPECT_EQ(d->sortOrderValue(), 4);
}

TEST(QMJournalOrder, empty_list_changes_nothing_and_automated_contexts_mark_no_pending_change)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* a = makeJournal(context, { .name = "A", .sortOrder = 0 });
    QMJournal* b = makeJournal(context, { .name = "B", .sortOrder = 1 });
    QMUser* user = QMUser::insertInManagedObjectContext(&context);
    user->setUserID(QStringLiteral("u-1"));
    QMTestStore::save(context);

    // The save above left the context without changes, so any sortOrder or user flag written by
    // this call would show up in hasChanges. An empty list must return before touching an object.
    QMJournal::updateJournalOrder({});
    EXPECT_FALSE(context.hasChanges());

    // In a context marked as making automated changes, the new order is still written, but the
    // user's pending flag stays clear. The same kind of reorder in an unmarked context sets it, as
    // the test above shows.
    setMakesAutomatedChanges(context, true);
    QMJournal::updateJournalOrder({ b, a });
    EXPECT_EQ(b->sortOrderValue(), 0);
    EXPECT_EQ(a->sortOrderValue(), 1);
    EXPECT_FALSE(user->hasPendingJournalOrderChangeValue());
}

TEST(QMJournalValues, type_reads_only_one_as_shared)
{
    QMTestStore store;
    QMJournal* journal = makeJournal(store.mainContext(), { .name = "J" });
    struct Case {
        qint16 stored;
        QMJournalType type;
    };
    // Negative and unknown values are accepted by the raw setter and read as personal; 1 alone
    // reads as shared. Because the stored number is kept as it is, code that filters on the stored
    // value can disagree with journalType() for a value such as 2.
    for (const Case& c : QList<Case> { { -1, QMJournalType::personal }, { 0, QMJournalType::personal },
             { 1, QMJournalType::shared }, { 2, QMJournalType::personal } }) {
        journal->setTypeValue(c.stored);
        EXPECT_EQ(journal->journalType(), c.type) << c.stored;
        EXPECT_EQ(journal->isShared(), c.type == QMJournalType::shared) << c.stored;
    }
    // The loop leaves 2 stored, a value that already reads as personal. Setting the typed value
    // writes the plain numbers, 1 for shared and 0 for personal, so the unknown value is gone
    // after this.
    journal->setJournalType(QMJournalType::shared);
    EXPECT_EQ(journal->typeValue(), 1);
    journal->setJournalType(QMJournalType::personal);
    EXPECT_EQ(journal->typeValue(), 0);
}

TEST(QMJournalValues, sort_mode_only_exact_edit_date_sorts_by_edit_date)
{
    QMTestStore store;
    QMJournal* journal = makeJournal(store.mainContext(), { .name = "J" });
    struct Case {
        QString stored;
        JournalSortMode mode;
    };
    // The match is exact and case-sensitive. Null, empty, unknown and differently cased strings
    // such as "EditDate" all fall back to the entry date, so a misspelt stored mode is not an
    // error.
    for (const Case& c : QList<Case> { { QString(), JournalSortMode::entryDate }, { "", JournalSortMode::entryDate },
             { "entryDate", JournalSortMode::entryDate }, { "EditDate", JournalSortMode::entryDate },
             { "editdate", JournalSortMode::entryDate }, { "other", JournalSortMode::entryDate },
             { "editDate", JournalSortMode::editDate } }) {
        journal->setSortMode(c.stored);
        EXPECT_EQ(journal->sortModeValue(), c.mode) << qPrintable(c.stored);
        // The cell image follows the parsed mode and not the raw string, so a fallback to the
        // entry date also shows no image.
        EXPECT_EQ(journal->journalCellImageType(),
            c.mode == JournalSortMode::editDate ? QMJournalCellImageType::sortByEditDate : QMJournalCellImageType::none)
            << qPrintable(c.stored);
    }

    journal->setSortModeValue(JournalSortMode::editDate);
    EXPECT_EQ(journal->sortMode(), QStringLiteral("editDate"));
    // The setter also takes a plain number: 0 stores "entryDate" and 1 stores "editDate". The
    // steps alternate between the two, so each call has to change the string the one before it
    // left.
    journal->setSortModeValue(0);
    EXPECT_EQ(journal->sortMode(), QStringLiteral("entryDate"));
    journal->setSortModeValue(1);
    EXPECT_EQ(journal->sortMode(), QStringLiteral("editDate"));
    // The mode is "editDate" when 7 is passed. Starting from the non-default mode separates
    // ignoring the value from resetting it, since a reset would give "entryDate".
    journal->setSortModeValue(7);
    EXPECT_EQ(journal->sortMode(), QStringLiteral("editDate")) << "values other than 0 and 1 are ignored";
    EXPECT_EQ(QMJournal::defaultSortModeString(), QStringLiteral("entryDate"));
}

TEST(QMJournalValues, ownership_by_current_user)
{
    struct Case {
        const char* label;
        QString ownerID;
        bool hasUser;
        QString userID;
        bool owned;
    };
    // A journal counts as someone else's when it has an owner and a user record exists whose
    // identifier is not that owner. With no owner or no user it counts as owned. A user without an
    // identifier does not match "u-1", so the last row is false.
    const QList<Case> cases = {
        { "no owner, no user", QString(), false, QString(), true },
        { "no owner, other user", QString(), true, "u-2", true },
        { "owner, no user", "u-1", false, QString(), true },
        { "owner is user", "u-1", true, "u-1", true },
        { "owner is another user", "u-1", true, "u-2", false },
        { "user without identifier", "u-1", true, QString(), false },
    };
    for (const Case& c : cases) {
        // Each case gets its own store, because a user inserted for one row would otherwise still
        // be there as the current user in the next, and the rows without a user could not be
        // tested.
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        QMJournal* journal = makeJournal(context, { .name = "J" });
        // A null string stands for an attribute that is not set at all, so the setter is skipped
        // and no null or empty value is written in its place.
        if (!c.ownerID.isNull())
            journal->setOwnerID(c.ownerID);
        if (c.hasUser) {
            QMUser* user = QMUser::insertInManagedObjectContext(&context);
            if (!c.userID.isNull())
                user->setUserID(c.userID);
        }
        QMTestStore::save(context);
        EXPECT_EQ(journal->isOwnedByCurrentUser(), c.owned) << c.label;
    }
}

TEST(QMJournalValues, known_on_server_only_with_a_remote_record_and_never_inserts_one)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* unsynced = makeJournal(context, { .name = "Unsynced" });
    QMJournal* unknown = makeJournal(context, { .name = "Unknown", .syncJournalID = "j-unknown" });
    QMJournal* known = makeJournal(context, { .name = "Known", .syncJournalID = "j-known" });
    // The last argument true lets the call insert the record when there is none; the lookup at the
    // end of the test passes false and gets null. Having a sync identifier is not enough to be
    // known: "j-unknown" has one but no remote record.
    QMRemoteJournal::journalWithID(QStringLiteral("j-known"), context, true);
    QMTestStore::save(context);

    EXPECT_FALSE(unsynced->journalIsKnownOnServer(context));
    EXPECT_FALSE(unknown->journalIsKnownOnServer(context));
    EXPECT_TRUE(known->journalIsKnownOnServer(context));
    // Everything was saved before the three questions were asked, so a record inserted while
    // answering them would leave the context with pending changes.
    EXPECT_FALSE(context.hasChanges()) << "asking must not insert a remote journal";
    EXPECT_EQ(QMRemoteJournal::journalWithID(QStringLiteral("j-unknown"), context, false), nullptr);
}

TEST(QMJournalValues, unread_entries_count_only_for_shared_journals)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* personal = makeJournal(context, { .name = "Personal" });
    QMJournal* sharedRead = makeJournal(context, { .name = "Read", .type = 1 });
    QMJournal* sharedUnread = makeJournal(context, { .name = "Unread", .type = 1 });
    // A null marker leaves the entry's unread marker unset. The test is isNull and not isEmpty, so
    // an empty string would still be written as a marker.
    const auto addEntry = [&](QMJournal* journal, const QString& marker) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        if (!marker.isNull())
            entry->setUnreadMarkerID(marker);
    };
    // The personal journal holds a marked entry, so its type alone must make the answer false. The
    // last shared journal has one unmarked and one marked entry: a single marked one is enough.
    addEntry(personal, "m-1");
    addEntry(sharedRead, QString());
    addEntry(sharedUnread, QString());
    addEntry(sharedUnread, "m-2");
    QMTestStore::save(context);

    EXPECT_FALSE(personal->hasUnreadEntries());
    EXPECT_FALSE(sharedRead->hasUnreadEntries());
    EXPECT_TRUE(sharedUnread->hasUnreadEntries());
}

TEST(QMJournalValues, hashed_name_is_lower_case_md5_hex)
{
    QMTestStore store;
    QMJournal* journal = makeJournal(store.mainContext(), { .name = "x" });
    struct Case {
        QString name;
        QString hash;
    };
    // A null name hashes like zero bytes and gives the well-known MD5 of empty input. The name
    // with ü fixes the text encoding too, because MD5 works on bytes and ü is one byte in Latin-1
    // but two in UTF-8. Changing the encoding would change the hash of such names while "abc"
    // still passed.
    for (const Case& c :
        QList<Case> { { QString(), "d41d8cd98f00b204e9800998ecf8427e" }, { "abc", "900150983cd24fb0d6963f7d28e17f72" },
            { QStringLiteral("Tagebuch ü"), "85e7d5af86d590bb4798231307adbc9b" } }) {
        journal->setName(c.name);
        EXPECT_EQ(journal->hashedName(), c.hash) << qPrintable(c.name);
    }
}

TEST(QMJournalValues, name_in_journal_color_carries_only_the_foreground_colour)
{
    QMTestStore store;
    QMJournal* journal = makeJournal(store.mainContext(), { .name = "Garden" });
    journal->setColorHexValue(0x44A0E0);

    const platform::AttributedString text = journal->journalNameInJournalColor();
    EXPECT_EQ(text.string(), QStringLiteral("Garden"));
    platform::TextRange range;
    // The call also fills the range with the stretch of text that has these same attributes. That
    // its length equals the whole text, 6 for "Garden", shows that one run colours the full name.
    const platform::TextAttributes& attributes = text.attributesAt(0, &range);
    EXPECT_EQ(attributes.keys(), QStringList { platform::AttributeName::foregroundColor });
    EXPECT_EQ(attributes.value(platform::AttributeName::foregroundColor).value<QColor>(), journal->color());
    EXPECT_EQ(range.length, text.length());

    // A null name must give an empty attributed string. No attributes are read here, since an
    // empty string has no position 0 to ask about.
    journal->setName(QString());
    EXPECT_TRUE(journal->journalNameInJournalColor().string().isEmpty());
}

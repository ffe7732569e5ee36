// Journal construction, the default and Trash journals, unique names, list
// order, name rules, lookups and colours.

#include "core/entities/Journals/QMJournal.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/tests/JournalTestSupport.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using platform::ManagedObjectContext;

namespace {

// Inserts a journal and sets just its name, order and hidden flag; other attributes keep what
// insertion gives them. The caller must save if it needs a permanent object ID or wants another
// context to see the journal.
QMJournal* makeOrderedJournal(ManagedObjectContext& context, const QString& name, qint32 sortOrder, bool hidden = false)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(name);
    journal->setSortOrderValue(sortOrder);
    journal->setHiddenValue(hidden);
    return journal;
}

// Reads the cache entry without going through defaultJournalInContext, which would fill it again.
// The value is asked for as a ManagedObject pointer, the type it is expected to be stored as, and
// then cast down. A missing key gives a null pointer, and the cast of null is null, so an absent
// entry and a null one look alike here.
QMJournal* cachedDefault(ManagedObjectContext& context)
{
    return dynamic_cast<QMJournal*>(
        context.userInfo().value(QMJournalDefaultCacheKey).value<platform::ManagedObject*>());
}

} // namespace

TEST(QMJournalDefault, empty_store_creates_one_saved_encrypted_default_journal)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();

    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->name(), QMJournal::defaultJournalName());
    EXPECT_TRUE(journal->wantsEncryptionValue());
    // The stored colour is a signed 32-bit number, so the hex value of the palette colour is
    // converted to the same type before comparing.
    EXPECT_EQ(journal->colorHexValue(), qint32(rgbHex(QMJournal::colorOptions().first())));
    EXPECT_EQ(journal->sortMode(), QStringLiteral("entryDate"));
    EXPECT_FALSE(journal->hiddenValue());
    EXPECT_TRUE(journal->uuidForAuxiliarySync().isEmpty());
    EXPECT_FALSE(journal->objectID().isTemporaryID()) << "the default journal must be saved before it is handed out";
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(cachedDefault(context), journal);

    // A second request must return the same object and add nothing, which the list size of 1
    // confirms.
    EXPECT_EQ(QMJournal::defaultJournalInContext(context), journal);
    EXPECT_EQ(QMJournal::allJournalsInContext(context).size(), 1);

    // Another context of the same store sees the saved journal.
    auto other = store.newPrivateContext();
    // A private context's objects may be used just on its own queue, so the work runs inside
    // performAndWait. Each context has its own object for a journal, so the object IDs are
    // compared and not the pointers. A failed ASSERT in the block leaves the block, not the test.
    other->performAndWait([&] {
        QMJournal* seen = QMJournal::defaultJournalInContext(*other);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->objectID(), journal->objectID());
    });
}

TEST(QMJournalDefault, hidden_journals_never_qualify_and_unhiding_clears_the_cache)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* first = makeOrderedJournal(context, QStringLiteral("A"), 0, true);
    makeOrderedJournal(context, QStringLiteral("B"), 1, true);
    makeOrderedJournal(context, QStringLiteral("C"), 2, true);
    QMTestStore::save(context);

    QMJournal* created = QMJournal::defaultJournalInContext(context);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name(), QMJournal::defaultJournalName());
    // The hidden journals hold 0, 1 and 2, so the highest order has to be taken over hidden
    // journals as well. Taken over visible ones alone it would find nothing to sort after.
    EXPECT_GT(created->sortOrderValue(), 2) << "the new journal sorts after every hidden one";
    EXPECT_EQ(QMJournal::allJournalsInContext(context).size(), 4);

    // The created journal is cached as the default at this point, but A, with sortOrder 0, comes
    // before it once visible. The setter must drop the cache entry, or the next request would go
    // on returning the created one. Nothing is saved in between, so the new search has to see the
    // pending change.
    first->setHiddenValue(false);
    EXPECT_EQ(cachedDefault(context), nullptr);
    EXPECT_EQ(QMJournal::defaultJournalInContext(context), first);
}

// All three journals have sortOrder 0. Aardvark is first by name but is a placeholder for an
// encrypted journal, so it does not qualify. Alpha then wins over Beta, though it was inserted
// later and is both shared and read-only.
TEST(QMJournalDefault, ties_in_sort_order_go_to_the_name_and_type_is_ignored)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    makeOrderedJournal(context, QStringLiteral("Beta"), 0);
    QMJournal* alpha = makeOrderedJournal(context, QStringLiteral("Alpha"), 0);
    alpha->setTypeValue(1);
    alpha->setReadOnlyValue(true);
    QMJournal* placeholder = makeOrderedJournal(context, QStringLiteral("Aardvark"), 0);
    placeholder->setPlaceholderForEncryptedJournalValue(true);
    QMTestStore::save(context);

    EXPECT_EQ(QMJournal::defaultJournalInContext(context), alpha);
}

TEST(QMJournalDefault, a_failed_save_hands_out_nothing)
{
    // A coordinator without a store: the journal cannot be saved.
    platform::PersistentStoreCoordinator coordinator(QMTestStore::model());
    // The context keeps a pointer to the coordinator and is declared after it. Locals are
    // destroyed in reverse order, so the context goes first and does not outlive what it points
    // to.
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&coordinator);

    EXPECT_EQ(QMJournal::defaultJournalInContext(context), nullptr);
    EXPECT_EQ(QMJournal::trashJournalInContext(context), nullptr);
    // A failed creation must leave no cache entry either. Otherwise the next call could answer
    // from the cache with a journal that was never saved.
    EXPECT_FALSE(context.userInfo().contains(QMJournalDefaultCacheKey));
    EXPECT_FALSE(context.userInfo().contains(QMJournalTrashCacheKey));
}

TEST(QMJournalDefault, deleting_the_cached_default_clears_the_cache)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* first = QMJournal::defaultJournalInContext(context);
    ASSERT_NE(first, nullptr);
    context.deleteObject(first);
    // The entry is gone as soon as the journal is deleted, before the save. If it stayed until
    // then, a request in between would hand out a deleted object.
    EXPECT_FALSE(context.userInfo().contains(QMJournalDefaultCacheKey));
    QMTestStore::save(context);

    QMJournal* second = QMJournal::defaultJournalInContext(context);
    ASSERT_NE(second, nullptr);
    // The replacement has the same default name, so the object ID is what tells the two journals
    // apart.
    EXPECT_NE(second->objectID(), first->objectID());
}

TEST(QMJournalTrash, created_once_hidden_local_and_out_of_lists)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* trash = QMJournal::trashJournalInContext(context);
    ASSERT_NE(trash, nullptr);
    EXPECT_TRUE(trash->isTrashJournalValue());
    EXPECT_TRUE(trash->hiddenValue());
    EXPECT_TRUE(trash->wantsEncryptionValue());
    EXPECT_TRUE(trash->localOnlyValue());
    // The three inclusion flags do not move together: the Today view and streaks are off, while On
    // This Day stays on.
    EXPECT_FALSE(trash->shouldBeIncludedInTodayViewValue());
    EXPECT_FALSE(trash->shouldBeIncludedInStreaksValue());
    EXPECT_TRUE(trash->shouldBeIncludedInOnThisDayValue());
    // The name is not a readable word but an upper-case UUID with hyphens, 32 hex digits in groups
    // of 8, 4, 4, 4 and 12. The anchors make the pattern cover the entire name, so a prefix, a
    // suffix or lower-case digits would fail.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(trash->name())
                    .hasMatch())
        << trash->name().toStdString();
    EXPECT_FALSE(trash->objectID().isTemporaryID());

    EXPECT_EQ(QMJournal::trashJournalInContext(context), trash);
    EXPECT_EQ(QMJournal::existingTrashJournalInContext(context), trash);
    // The Trash journal is never the default journal.
    QMJournal* defaultJournal = QMJournal::defaultJournalInContext(context);
    // The hidden Trash journal does not qualify as the default, so the request above had to create
    // a second journal. That one is the whole sync list below, because the Trash journal is
    // local-only.
    ASSERT_NE(defaultJournal, nullptr);
    EXPECT_NE(defaultJournal, trash);
    EXPECT_EQ(QMJournal::allJournalsThatShouldSyncInContext(context), QList<QMJournal*> { defaultJournal });
}

TEST(QMJournalTrash, an_existing_trash_journal_is_reused_and_a_deleted_one_replaced)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // This journal has an ordinary name and an order of its own, and the flag set on the next line
    // is what makes it the Trash journal. The lookup must go by that flag and must not create a
    // second one.
    QMJournal* existing = makeOrderedJournal(context, QStringLiteral("Bin"), 4, true);
    existing->setIsTrashJournalValue(true);
    QMTestStore::save(context);
    EXPECT_EQ(QMJournal::trashJournalInContext(context), existing);

    // The request above has already returned this journal once, so a remembered answer would now
    // point to a deleted object. The next request has to notice and create a fresh journal with
    // the flag set.
    context.deleteObject(existing);
    QMTestStore::save(context);
    QMJournal* replacement = QMJournal::trashJournalInContext(context);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement->objectID(), existing->objectID());
    EXPECT_TRUE(replacement->isTrashJournalValue());
}

TEST(QMJournalNames, unique_names_fill_the_first_free_number)
{
    struct Case {
        QStringList existing;
        QString expected;
    };
    // The bare base name is tried first, then numbers from 2 upwards until one is free. "Journal"
    // and "Journal 3" leave the gap 2, which is taken; with 2 and 3 both in use the result is 4.
    // "Journal 2" alone leaves the bare name free. Names compare by case, so "journal" does not
    // block "Journal".
    const QList<Case> cases {
        { {}, QStringLiteral("Journal") },
        { { QStringLiteral("Journal") }, QStringLiteral("Journal 2") },
        { { QStringLiteral("Journal"), QStringLiteral("Journal 3") }, QStringLiteral("Journal 2") },
        { { QStringLiteral("Journal"), QStringLiteral("Journal 2"), QStringLiteral("Journal 3") },
            QStringLiteral("Journal 4") },
        { { QStringLiteral("Journal 2") }, QStringLiteral("Journal") },
        { { QStringLiteral("journal") }, QStringLiteral("Journal") },
    };
    for (const Case& c : cases) {
        QMTestStore store;
        ManagedObjectContext& context = store.mainContext();
        qint32 order = 0;
        for (const QString& name : c.existing)
            makeOrderedJournal(context, name, order++);
        // The existing journals have not been saved, so the search for a free name must count
        // pending inserts and not just what is in the store.
        QMJournal* inserted = QMJournal::insertJournalWithBaseName(QStringLiteral("Journal"), context);
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->name(), c.expected) << c.existing.join(QStringLiteral(", ")).toStdString();
    }
}

TEST(QMJournalNames, new_journals_land_after_every_other)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    makeOrderedJournal(context, QStringLiteral("A"), 0);
    makeOrderedJournal(context, QStringLiteral("B"), 7);
    QMTestStore::save(context);

    // The new order is the highest one plus one, 7 + 1 = 8, and not the number of journals, which
    // would give 2 and put it between the others. Unlike insertJournalWithBaseName, this function
    // keeps the name as given, so a second "A" is allowed.
    QMJournal* added = QMJournal::journalWithName(QStringLiteral("A"), context);
    EXPECT_EQ(added->sortOrderValue(), 8);
    EXPECT_EQ(journaltest::namesOf(QMJournal::allJournalsInContext(context)),
        (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A") }));
    EXPECT_EQ(added->sortMode(), QMJournal::defaultSortModeString());
}

TEST(QMJournalNames, name_and_description_limits_count_utf16_code_units)
{
    // This character lies above U+FFFF, so UTF-16 needs a surrogate pair for it. The assertion
    // below secures the count the limit rows depend on.
    const QString emoji = QString::fromUcs4(U"\U0001F4D3");
    ASSERT_EQ(emoji.size(), 2);
    struct Case {
        QString name;
        bool valid;
    };
    // The name limit is 140 code units inclusive, and a null or empty name is refused. Seventy
    // emoji make 70 × 2 = 140 units and pass; one more letter makes 141 and fails, although that
    // is just 71 visible characters.
    const QList<Case> names {
        { QString(), false },
        { QStringLiteral(""), false },
        { QStringLiteral("a"), true },
        { QString(140, QLatin1Char('a')), true },
        { QString(141, QLatin1Char('a')), false },
        { emoji.repeated(70), true },
        { emoji.repeated(70) + QLatin1Char('a'), false },
    };
    for (const Case& c : names)
        EXPECT_EQ(QMJournal::validateJournalName(c.name), c.valid) << c.name.size();

    // Unlike a name, a description may be missing. Its limit is 340 units inclusive, so 341 is the
    // first length refused.
    EXPECT_TRUE(QMJournal::validateJournalDescription(QString()));
    EXPECT_TRUE(QMJournal::validateJournalDescription(QString(340, QLatin1Char('d'))));
    EXPECT_FALSE(QMJournal::validateJournalDescription(QString(341, QLatin1Char('d'))));
}

TEST(QMJournalNames, renaming_updates_templates_only_in_a_context)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeOrderedJournal(context, QStringLiteral("Work"), 0);
    QMTemplate* linked = QMTemplate::insertInManagedObjectContext(&context);
    linked->setJournalName(QStringLiteral("Work"));
    QMTemplate* other = QMTemplate::insertInManagedObjectContext(&context);
    other->setJournalName(QStringLiteral("Home"));

    // Templates refer to a journal by its name and not by a relationship, so the setter must carry
    // the new name over to those that hold the old one. "Work" becomes "Office" and "Home" is left
    // alone. Nothing has been saved, so the pending templates must be found too.
    journal->setName(QStringLiteral("Office"));
    EXPECT_EQ(linked->journalName(), QStringLiteral("Office"));
    EXPECT_EQ(other->journalName(), QStringLiteral("Home"));
}

TEST(QMJournalLookups, lookups_by_identifier_name_and_uri)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* work = makeOrderedJournal(context, QStringLiteral("Work"), 0);
    work->setSyncJournalID(QStringLiteral("S1"));
    work->setUuidForAuxiliarySync(QStringLiteral("aux1"));
    work->setColorHexValue(255);
    // Despite the variable name, this journal is called "work" in lower case and has the same
    // colour as "Work". Case is thus the one thing that separates them in the lookup by name and
    // colour below.
    QMJournal* home = makeOrderedJournal(context, QStringLiteral("work"), 1);
    home->setColorHexValue(255);
    QMTestStore::save(context);

    EXPECT_EQ(QMJournal::journalWithSyncJournalID(QStringLiteral("S1"), &context), work);
    EXPECT_EQ(QMJournal::journalWithSyncJournalID(QStringLiteral("S2"), &context), nullptr);
    // A null context gives null and not a crash. The null auxiliary identifier below must also
    // find nothing, although the second journal was given none and could match an unset value.
    EXPECT_EQ(QMJournal::journalWithSyncJournalID(QStringLiteral("S1"), nullptr), nullptr);
    EXPECT_EQ(QMJournal::journalWithAuxiliarySyncUUID(QStringLiteral("aux1"), &context), work);
    EXPECT_EQ(QMJournal::journalWithAuxiliarySyncUUID(QString(), &context), nullptr);
    EXPECT_EQ(QMJournal::existingJournalWithName(QStringLiteral("Work"), context), work);
    EXPECT_EQ(QMJournal::existingJournalWithName(QStringLiteral("WORK"), context), nullptr);

    // Both name and colour must match: 255 finds the lower-case journal, and 254 with the same
    // name gives an empty list, which is a success and not an error.
    QMResult<QList<QMJournal*>> named = QMJournal::journalsWithName(QStringLiteral("work"), 255, context);
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(*named, QList<QMJournal*> { home });
    EXPECT_TRUE(QMJournal::journalsWithName(QStringLiteral("work"), 254, context)->isEmpty());

    // The journal has been saved, so its object ID is permanent and the URI made from it can be
    // resolved again. An empty URL or one that is not an object URI gives null.
    const QUrl uri = store.coordinator().URIRepresentation(work->objectID());
    EXPECT_EQ(QMJournal::existingJournalWithURL(uri, context), work);
    EXPECT_EQ(QMJournal::existingJournalWithURL(QUrl(), context), nullptr);
    EXPECT_EQ(QMJournal::existingJournalWithURL(QUrl(QStringLiteral("https://example.com/x")), context), nullptr);
    // The deletion is not saved, so the row is still in the store. The lookup must respect the
    // context's pending deletion and return null all the same.
    context.deleteObject(work);
    EXPECT_EQ(QMJournal::existingJournalWithURL(uri, context), nullptr);
}

TEST(QMJournalLookups, sync_lists_pick_dirty_uploaded_journals_and_key_rotations)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // Saves here stamp nothing, so only the dirty cases carry a date.
    setMakesAutomatedChanges(context, true);
    struct Case {
        QString name;
        bool localOnly;
        bool dirty;
        bool uploaded;
        bool placeholder;
        bool rotate;
        bool listed;
    };
    // After the name, the columns are local-only, dirty, uploaded, placeholder, rotate and listed.
    // A journal is listed when it is dirty and uploaded and neither local-only nor a placeholder.
    // A pending key rotation lists it by itself: the last row is local, clean and never uploaded,
    // yet expected.
    const QList<Case> cases {
        { QStringLiteral("dirty uploaded"), false, true, true, false, false, true },
        { QStringLiteral("clean uploaded"), false, false, true, false, false, false },
        { QStringLiteral("dirty never uploaded"), false, true, false, false, false, false },
        { QStringLiteral("dirty local"), true, true, true, false, false, false },
        { QStringLiteral("dirty placeholder"), false, true, true, true, false, false },
        { QStringLiteral("local rotating"), true, false, false, false, true, true },
    };
    qint32 order = 0;
    for (const Case& c : cases) {
        QMJournal* journal = makeOrderedJournal(context, c.name, order++);
        journal->setLocalOnlyValue(c.localOnly);
        if (c.uploaded)
            journal->setSyncJournalID(QStringLiteral("id-") + c.name);
        journal->setPlaceholderForEncryptedJournalValue(c.placeholder);
        journal->setShouldRotateKeysValue(c.rotate);
        if (c.dirty)
            journal->setDirtyModificationDate(QDateTime::currentDateTimeUtc());
    }
    QMTestStore::save(context);

    QStringList expected;
    QStringList synced;
    for (const Case& c : cases) {
        if (c.listed)
            expected.append(c.name);
        // The general sync list leaves out local-only journals and nothing else, so four of the
        // six remain: the clean one, the one never uploaded and the placeholder stay in along with
        // the first row.
        if (!c.localOnly)
            synced.append(c.name);
    }
    // The journals were numbered in the order of the cases, so the expected names can be compared
    // in sequence and not just as a set.
    EXPECT_EQ(journaltest::namesOf(QMJournal::allUpdatedJournalsThatShouldSyncInContext(context)), expected);
    EXPECT_EQ(journaltest::namesOf(QMJournal::allJournalsThatShouldSyncInContext(context)), synced);
    EXPECT_TRUE(QMJournal::journalCreationAllowedInContext(context));
    // Creation is allowed with six journals and refused with twelve, so the limit lies somewhere
    // between and its exact value is not fixed here. The six added ones are unsaved and still have
    // to count.
    for (int i = 0; i < 6; ++i)
        makeOrderedJournal(context, QStringLiteral("more %1").arg(i), 100 + i);
    EXPECT_FALSE(QMJournal::journalCreationAllowedInContext(context));
}

TEST(QMJournalLookups, hidden_journals_are_removed_and_the_preferred_journal_sorts_first)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* visible = makeOrderedJournal(context, QStringLiteral("Visible"), 3);
    QMJournal* hidden = makeOrderedJournal(context, QStringLiteral("Hidden"), 1, true);
    // The Trash journal is created before the removal so that it is covered as well: it is hidden,
    // and the final list shows that it gets no exemption.
    QMJournal* trash = QMJournal::trashJournalInContext(context);
    ASSERT_NE(trash, nullptr);

    // The lowest sortOrder wins, 1 against 3, whatever the position in the list. Hidden journals
    // are not filtered out, so a caller that wants a visible one must leave hidden ones out of the
    // list.
    EXPECT_EQ(QMJournal::preferredJournalAmongJournals({ visible, hidden }), hidden);
    EXPECT_EQ(QMJournal::preferredJournalAmongJournals({}), nullptr);

    // The removal is followed by a save, which deletes the hidden and Trash journals for good.
    // Neither pointer is used after this.
    QMJournal::removeAllHiddenJournalsInContext(context);
    QMTestStore::save(context);
    EXPECT_EQ(QMJournal::allJournalsInContext(context), QList<QMJournal*> { visible });
}

TEST(QMJournalLookups, entry_counts_follow_the_journal)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeOrderedJournal(context, QStringLiteral("Counted"), 0);
    QMJournal* empty = makeOrderedJournal(context, QStringLiteral("Empty"), 1);
    for (int i = 0; i < 3; ++i)
        QMEntry::insertInManagedObjectContext(&context)->setJournal(journal);
    // The entries are saved before they are counted, so this test does not settle whether pending
    // entries are included.
    QMTestStore::save(context);

    EXPECT_EQ(journal->entryCount(), 3u);
    EXPECT_TRUE(journal->hasEntries());
    EXPECT_EQ(empty->entryCount(), 0u);
    EXPECT_FALSE(empty->hasEntries());
}

TEST(QMJournalColor, color_follows_color_hex_in_both_directions)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeOrderedJournal(context, QStringLiteral("Blue"), 0);
    // No colour has been set on this journal, and it reads as the first palette colour.
    EXPECT_EQ(journal->color(), QMJournal::colorOptions().first());

    // 255 is 0x0000FF, with red in the high byte and blue in the low one, so just blue is set. The
    // colour was already read above, so the setter must also discard any colour remembered from
    // that read.
    journal->setColorHexValue(255);
    const QColor blue = journal->color();
    EXPECT_EQ(blue.red(), 0);
    EXPECT_EQ(blue.green(), 0);
    EXPECT_EQ(blue.blue(), 255);

    // Three different channel values pack into 0x123456, so a mix-up of channels would change the
    // number.
    journal->setColor(QColor::fromRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(journal->colorHexValue(), 0x123456);

    EXPECT_EQ(QMJournal::colorOptions().size(), 18);
    // The choice is random, so it is repeated to make a colour outside the palette likely to show
    // up. Each round also checks that the colour and its stored hex value agree after the
    // assignment.
    for (int i = 0; i < 20; ++i) {
        journal->assignRandomColor();
        EXPECT_TRUE(QMJournal::colorOptions().contains(journal->color()));
        EXPECT_EQ(journal->colorHexValue(), qint32(rgbHex(journal->color())));
    }
}

TEST(QMJournalColor, observers_of_color_and_scalars_hear_attribute_changes)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeOrderedJournal(context, QStringLiteral("Observed"), 0);
    // Declared before the observer tokens, the list is destroyed after them, so it is still there
    // for as long as the callbacks that write to it can run.
    QStringList heard;
    auto colorToken = journal->addObserver(
        QMJournalAttributes::color(), [&](const platform::KeyValueChange&) { heard.append("color"); });
    auto hiddenToken = journal->addObserver(
        QMJournalAttributes::hidden(), [&](const platform::KeyValueChange&) { heard.append("hidden"); });
    auto scalarToken = journal->addObserver(
        QStringLiteral("hiddenValue"), [&](const platform::KeyValueChange&) { heard.append("hiddenValue"); });
    // The hex value is written, but the observer listens for the colour, so a change to one must
    // be announced for the other. In the same way, setting hidden must reach observers of both the
    // attribute and its scalar form. The checks ask for presence, so repeated notices are fine.
    journal->setColorHexValue(0x00FF00);
    journal->setHiddenValue(true);
    EXPECT_TRUE(heard.contains("color"));
    EXPECT_TRUE(heard.contains("hidden"));
    EXPECT_TRUE(heard.contains("hiddenValue"));
    EXPECT_EQ(journal->color().green(), 255);
}

TEST(QMJournalColor, a_merged_color_change_rebuilds_the_cached_color)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMJournal* journal = makeOrderedJournal(context, QStringLiteral("Shared"), 0);
    journal->setJournalDescription(QStringLiteral("kept"));
    QMTestStore::save(context);
    (void)journal->color();
    // This change stays unsaved, so the later refresh has to merge and cannot simply reload the
    // journal. The colour was read just above, so the old one may already be cached.
    journal->setJournalDescription(QStringLiteral("local change"));

    auto other = store.newPrivateContext();
    other->performAndWait([&] {
        // The other context needs its own object for the same ID; an object must not be changed
        // from a context it does not belong to. It writes just the colour, so it does not clash
        // with the pending description.
        auto* there = dynamic_cast<QMJournal*>(other->objectWithID(journal->objectID()));
        ASSERT_NE(there, nullptr);
        there->setColorHexValue(0xFF0000);
        ASSERT_TRUE(other->save().ok());
    });
    // With true, the refresh takes new values from the store and puts the pending changes back on
    // top: the colour becomes 0xFF0000 and the description keeps "local change". The colour
    // changes here without its setter being called, so the cached colour has to be dropped on
    // refresh too, or red would not read 255.
    context.refreshObject(journal, true);
    EXPECT_EQ(journal->colorHexValue(), 0xFF0000);
    EXPECT_EQ(journal->color().red(), 255);
    EXPECT_EQ(journal->journalDescription(), QStringLiteral("local change"));
}

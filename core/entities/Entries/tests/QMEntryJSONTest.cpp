// The entry's JSON table, derived counts, activities and pasteboard form.

#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/entities/Tags/QMTag.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

using namespace entryqueries;

namespace {

// Checks the forms an entry can be turned into and found again from: its JSON dictionary, user
// activities and the pasteboard item, along with the counts and dates derived from it. The fixture
// saves one journal and one entry, "E1", and the tests send that entry out in one of these forms
// and then bring it back, often after deleting a record or spoiling the data in between. The text
// counts need no store and run without the fixture. The pasteboard type is written out in full, so
// a change of its name in the code fails here.
const QString pasteboardType = QStringLiteral("com.fernwright.quillmark.cd.entry.objectURI");

class EntryFaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal = makeJournal(context(), QStringLiteral("Journal"));
        entry = makeEntry(context(), journal, utc(2024, 4, 1), QStringLiteral("E1"));
        // The entry must be in the store before a test starts, because the pasteboard test looks
        // it up from a second context.
        QMTestStore::save(context());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QStringList tagNames(QMEntry* e)
    {
        QStringList names;
        for (QMTag* tag : e->tags())
            names.append(tag->name());
        // Sorted so that a comparison doesn't depend on the order in which tags() hands them out.
        names.sort();
        return names;
    }

    QMTestStore store;
    QMJournal* journal = nullptr;
    QMEntry* entry = nullptr;
};

TEST_F(EntryFaces, json_table_has_every_key)
{
    const QMJSONProps props = entry->jsonProps();
    // The size is fixed, so adding or removing a key means changing this number too. The loop
    // below names ten of the thirty.
    EXPECT_EQ(props.size(), 30);
    for (const char* key : { "text", "richText", "authorName", "tags", "photos", "pdfAttachments", "template", "uuid",
             "timeZone", "location" })
        EXPECT_TRUE(props.contains(QString::fromLatin1(key))) << key;
}

TEST_F(EntryFaces, tags_export_only_when_present_and_import_skips_bad_values)
{
    EXPECT_FALSE(entry->dictionaryForJSONExport().contains(QStringLiteral("tags")));

    // Of the four elements, a null string, a dictionary named "x", the number 5 and a dictionary
    // whose name is 7, just the second gives a tag. A tag may thus arrive as a dictionary, while
    // the export writes its plain name.
    entry->updateUsingJSONDictionary({ { QStringLiteral("tags"),
        QVariantList { QString(), QVariantMap { { QStringLiteral("name"), QStringLiteral("x") } }, 5,
            QVariantMap { { QStringLiteral("name"), 7 } } } } });
    EXPECT_EQ(tagNames(entry), QStringList { "x" });
    EXPECT_EQ(entry->dictionaryForJSONExport().value(QStringLiteral("tags")).toStringList(), QStringList { "x" });

    // Anything but an array leaves the tags alone.
    entry->updateUsingJSONDictionary({ { QStringLiteral("tags"), QStringLiteral("y") } });
    // The string "y" isn't read as a list of one tag, so "x" from the step before is still there.
    EXPECT_EQ(tagNames(entry), QStringList { "x" });
    // An array without usable names clears them.
    entry->updateUsingJSONDictionary({ { QStringLiteral("tags"), QVariantList { QString(), 3 } } });
    EXPECT_TRUE(entry->tags().isEmpty());
}

TEST_F(EntryFaces, template_import_links_an_existing_template_or_makes_one)
{
    QMTemplate* existing = QMTemplate::insertInManagedObjectContext(&context());
    // The known identifier lets the first import below find this record instead of making another.
    existing->setUuid(QStringLiteral("T-1"));
    QMTestStore::save(context());
    auto templateCount = [&] { return context().countForFetchRequest(QMTemplate::fetchRequest()).valueOr(-1); };

    entry->updateUsingJSONDictionary(
        { { QStringLiteral("template"), QVariantMap { { QStringLiteral("uuid"), QStringLiteral("T-1") } } } });
    EXPECT_EQ(entry->template_(), existing);
    EXPECT_EQ(templateCount(), 1);

    entry->updateUsingJSONDictionary(
        { { QStringLiteral("template"), QVariantMap { { QStringLiteral("uuid"), QStringLiteral("T-2") } } } });
    ASSERT_NE(entry->template_(), nullptr);
    EXPECT_NE(entry->template_(), existing);
    // "T-2" matches nothing stored, so the count goes from 1 to 2 and the entry moves to the new
    // template.
    EXPECT_EQ(templateCount(), 2);

    // Neither a numeric uuid nor a bare string changes the link, not even the string "T-1", which
    // is the identifier of a stored template. A bad value leaves the old template in place and
    // doesn't clear it.
    QMTemplate* before = entry->template_();
    entry->updateUsingJSONDictionary(
        { { QStringLiteral("template"), QVariantMap { { QStringLiteral("uuid"), 12 } } } });
    entry->updateUsingJSONDictionary({ { QStringLiteral("template"), QStringLiteral("T-1") } });
    EXPECT_EQ(entry->template_(), before);
}

TEST_F(EntryFaces, author_name_is_never_imported)
{
    // Leaves nothing pending, so that hasChanges below speaks of the import alone.
    QMTestStore::save(context());
    entry->updateUsingJSONDictionary({ { QStringLiteral("authorName"), QStringLiteral("Mallory") } });
    // The key is in the JSON table, yet importing it doesn't even mark the entry as changed.
    EXPECT_FALSE(entry->hasChanges());
    EXPECT_FALSE(entry->dictionaryForJSONExport().contains(QStringLiteral("authorName")));
}

TEST(EntryTextCounts, counts_and_photo_removal_ignore_embedded_media)
{
    // The three identifiers are 4, 16 and 2 characters long, so the embedded strings have to be
    // recognised whatever their length.
    const QString photoA = embeddableEntryString(urlWithMomentType(QStringLiteral("image"), QStringLiteral("AAAA")));
    const QString photoB
        = embeddableEntryString(urlWithMomentType(QStringLiteral("image"), QStringLiteral("BBBBBBBBBBBBBBBB")));
    const QString audio = embeddableEntryString(urlWithMomentType(QStringLiteral("audio"), QStringLiteral("CC")));

    // Two embedded items and three newlines count as no characters at all.
    EXPECT_EQ(QMEntry::characterCountAfterRemovingEmbeddedMomentsForString(photoA + "\n\n" + audio + "\n"), 0u);
    // Four for a, b, c and d: the newline, the space before the photo and the photo itself add
    // nothing.
    EXPECT_EQ(QMEntry::characterCountAfterRemovingEmbeddedMomentsForString("ab\ncd " + photoA), 4u);
    // The words are One, two, three and four. Punctuation makes no word of its own, and the photo
    // between "three!" and "four" isn't counted.
    EXPECT_EQ(QMEntry::wordCountAfterRemovingEmbeddedMomentsForString("One two, three! " + photoA + " four"), 4u);
    EXPECT_EQ(QMEntry::wordCountAfterRemovingEmbeddedMomentsForString(photoA), 0u);

    const QString text = "Hi " + photoA + " there " + photoB + " end " + audio;
    // Just the photo strings are cut out. The spaces on both sides of each stay, which leaves the
    // double spaces, and the audio stays as it was.
    EXPECT_EQ(QMEntry::entryTextAfterRemovingEmbeddedPhotosFromString(text), "Hi  there  end " + audio);
    // A null string comes back null, not merely empty.
    EXPECT_TRUE(QMEntry::entryTextAfterRemovingEmbeddedPhotosFromString(QString()).isNull());
}

TEST_F(EntryFaces, activities_name_entries_that_still_exist)
{
    QMEntry* second = makeEntry(context(), journal, utc(2024, 4, 2), QStringLiteral("E2"));
    QMEntry* third = makeEntry(context(), journal, utc(2024, 4, 3), QStringLiteral("E3"));
    QMTestStore::save(context());

    const std::optional<platform::UserActivity> editing = entry->activityForEditing();
    ASSERT_TRUE(editing);
    EXPECT_TRUE(QMEntry::canHandleActivity(*editing));
    EXPECT_TRUE(editing->isEligibleForHandoff());
    std::shared_ptr<QMEntryActivityAction> action = QMEntry::actionForActivity(*editing, context());
    ASSERT_TRUE(action);
    EXPECT_EQ(action->type(), unsigned(QMEntryActivityActionTypeEditEntry));
    EXPECT_EQ(action->entry(), entry);

    // The entries are given neither in date order nor in the order they were made, so the result
    // below also shows that the given order is kept.
    const platform::UserActivity viewing = QMEntry::activityForViewingWithEntries({ third, second, entry });
    // The activity was built while this entry existed and still refers to it. Turning it into an
    // action must skip the missing entry and keep the other two.
    context().deleteObject(second);
    QMTestStore::save(context());
    action = QMEntry::actionForActivity(viewing, context());
    ASSERT_TRUE(action);
    EXPECT_EQ(action->type(), unsigned(QMEntryActivityActionTypeViewEntries));
    EXPECT_EQ(action->entries(), (QList<QMEntry*> { third, entry }));

    const std::optional<platform::UserActivity> info = third->activityForShowingMetadata();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->activityType(), QStringLiteral("com.fernwright.quillmark.viewingentryinfo"));
    EXPECT_EQ(QMEntry::actionForActivity(*info, context())->type(), unsigned(QMEntryActivityActionTypeViewEntryInfo));

    // An activity for a single entry has nothing left once that entry is gone, so the result is no
    // action at all and not an action without an entry.
    context().deleteObject(entry);
    QMTestStore::save(context());
    EXPECT_EQ(QMEntry::actionForActivity(*editing, context()), nullptr);
    // Not saved on purpose: an entry that is merely marked as deleted already gives no activity.
    context().deleteObject(third);
    EXPECT_FALSE(third->activityForShowingMetadata());

    EXPECT_FALSE(QMEntry::canHandleActivity(platform::UserActivity(QStringLiteral("other"))));
    EXPECT_EQ(QMEntry::actionForActivity(platform::UserActivity(QStringLiteral("other")), context()), nullptr);
    // The type is right but the entryID is a number, so the check has to come from the contents
    // and not from the type.
    platform::UserActivity bad(QMEditingEntryActivityType);
    bad.setUserInfo(QVariantMap { { QStringLiteral("entryID"), 42 } });
    EXPECT_EQ(QMEntry::actionForActivity(bad, context()), nullptr);
}

TEST_F(EntryFaces, pasteboard_round_trip_reaches_the_same_entry_in_another_context)
{
    const QMPasteboardItem item = entry->pasteboardItem();
    EXPECT_EQ(QMEntry::readableTypesForPasteboardItems(), QStringList { pasteboardType });
    ASSERT_TRUE(item.hasType(pasteboardType));

    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    // The uuid is read inside the block, on the context that owns the object. Outside it the test
    // compares the pointer and doesn't read through it.
    QString foundUUID;
    QMEntry* found = nullptr;
    other->performAndWait([&] {
        found = QMEntry::entryFromPasteboardItem(item, *other);
        if (found)
            foundUUID = found->uuid();
    });
    ASSERT_NE(found, nullptr);
    // Each context has its own object for a record, so the same entry must come back as a
    // different pointer.
    EXPECT_NE(found, entry);
    EXPECT_EQ(foundUUID, QStringLiteral("E1"));
}

TEST_F(EntryFaces, pasteboard_items_from_elsewhere_give_no_entry)
{
    // The qualified call picks the base class's objectID, whatever the derived class declares
    // under that name.
    const QUrl uri = store.coordinator().URIRepresentation(entry->platform::ManagedObject::objectID());
    QUrl otherStore = uri;
    // Just the host changes, so the rest of the URI still matches the entry. The URI then stands
    // for a record in another store.
    otherStore.setHost(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QUrl journalURI = store.coordinator().URIRepresentation(journal->platform::ManagedObject::objectID());

    const QMPasteboardItem genuine = entry->pasteboardItem();
    const QByteArray archive = *genuine.dataForType(pasteboardType);
    // Swaps the URI directly in the archive's bytes and leaves the rest alone. If the URI weren't
    // found there, the archive would stay genuine and yield the entry, so the case would fail and
    // not pass by accident.
    auto withURI = [&](const QUrl& url) {
        QByteArray data = archive;
        data.replace(uri.toString(QUrl::FullyEncoded).toUtf8(), url.toString(QUrl::FullyEncoded).toUtf8());
        QMPasteboardItem item;
        item.setData(data, pasteboardType);
        return item;
    };
    // Half of a genuine archive under the right type, so it gets past the type check and has to
    // fail on reading.
    QMPasteboardItem damaged;
    damaged.setData(archive.left(archive.size() / 2), pasteboardType);
    QMPasteboardItem textOnly;
    textOnly.setString(QStringLiteral("hello"), QStringLiteral("public.utf8-plain-text"));

    struct Case {
        const char* name;
        QMPasteboardItem item;
    };
    const QList<Case> cases { { "another store", withURI(otherStore) }, { "a journal", withURI(journalURI) },
        { "a damaged archive", damaged }, { "no entry type", textOnly } };
    for (const Case& c : cases)
        EXPECT_EQ(QMEntry::entryFromPasteboardItem(c.item, context()), nullptr) << c.name;
    // The untouched item does give the entry in this same context, so the nulls above come from
    // what was changed in each item.
    EXPECT_EQ(QMEntry::entryFromPasteboardItem(genuine, context()), entry);
}

TEST_F(EntryFaces, derived_values)
{
    const std::optional<QMWallClockDate> wallClock = entry->wallClockDate();
    ASSERT_TRUE(wallClock);
    EXPECT_EQ(wallClock->date(), utc(2024, 4, 1));
    // With nothing else set, the entry sorts by its normalized date.
    EXPECT_EQ(entry->sortingDate(), entry->normalizedGMTDate());
    // The two sizes go together: the key paths that are watched and the values handed out. A value
    // added to one needs its counterpart in the other, and both numbers here.
    EXPECT_EQ(QMEntry::keyPathsForValuesAffectingObservableData().size(), 20);
    EXPECT_EQ(entry->observableData().size(), 20);
    // Neither value was set, and the plain getters read as zero and false.
    EXPECT_EQ(entry->stepCountValue(), 0);
    EXPECT_FALSE(entry->ignoreStepCountValue());
    const QString description = entry->description();
    // Pins the layout as well as the value: four spaces of indent, one attribute to a line and a
    // closing brace at the end.
    EXPECT_TRUE(description.contains(QStringLiteral("    uuid: E1\n")));
    EXPECT_TRUE(description.endsWith(QLatin1Char('}')));
}

} // namespace

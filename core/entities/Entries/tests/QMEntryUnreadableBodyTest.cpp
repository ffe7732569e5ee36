// An entry whose stored text this version cannot read: every road that writes a body leaves both
// forms byte for byte as stored and says why, and the entry's other values still change without
// its text becoming readable, through a save and a fresh read.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Attachments/QMEditorRichTextExporter.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace entrycontent;

namespace {

// As a newer version might have written it, cut off where this one stops
// understanding it; the markdown it stored beside it.
const QString kUnreadableJSON = QStringLiteral(R"({"contents":[{"text":"London entry","futureKind":)");
// The same words as the readable start of the JSON. Since the checks compare the whole string, an
// appended or prepended word would show.
const QString kMarkdown = QStringLiteral("London entry");

// What stored() read back. The defaults are those of an entry that was not found: -1 attachments
// can't be mistaken for an entry with none, and empty texts match neither form of the unreadable
// body.
struct StoredBody {
    QString json;
    QString markdown;
    int attachments = -1;
    bool unreadable = false;
    bool refused = false;
};

// The members are public because the table rows receive the fixture as a reference to this class.
// Code in a TEST_F body belongs to a derived class, and C++ gives that no access to protected
// members through a reference to the base.
class QMEntryUnreadableBodyTest : public ::testing::Test {
public:
    // The roads of the tables below reach these.
    QMTestStore store;

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMEntry* unreadableEntry()
    {
        QMEntry* entry = newEntry(store);
        // Both forms as another writer made them: the one road that may
        // replace such a body.
        entry->setRichTextJSON(kUnreadableJSON, kMarkdown);
        // Saved here so that a second context can read the entry, and so that a test starts with
        // no pending changes.
        QMTestStore::save(context());
        return entry;
    }

    QMPhoto* photo(const QString& identifier) { return newAttachment<QMPhoto>(store, identifier, nullptr); }

    // The entry as the store holds it, read in a context of its own.
    StoredBody stored(const QString& uuid)
    {
        // A context of its own reads what was saved and not the objects the main context holds in
        // memory. The entry belongs to this context, so its values are copied out within the
        // block. performAndWait returns only when the block is done, which makes filling the local
        // by reference work.
        auto reader = store.newPrivateContext();
        StoredBody body;
        reader->performAndWait([&] {
            QMEntry* entry = QMEntryQueries::entryForUUID(uuid, *reader);
            if (!entry)
                return;
            body.json = entry->richTextJSON();
            body.markdown = entry->markdownText();
            body.attachments = int(entry->attachments().size());
            body.unreadable = entry->hasUnreadableRichText();
            // An empty optional means that the body takes changes. Refused is set only if a
            // refusal is there, has the expected domain and code, and also carries a description
            // to show.
            const std::optional<QMError> refusal = entry->bodyChangeRefusal();
            body.refused = refusal && refusal->domain() == QMEntryBodyErrorDomain
                && refusal->code() == QMEntryBodyUnreadableError && !refusal->localizedDescription().isEmpty();
        });
        return body;
    }
};

} // namespace

TEST_F(QMEntryUnreadableBodyTest, every_road_that_writes_a_body_leaves_it_as_stored)
{
    // A perfectly good document, so that a refusal can only come from the body already stored.
    const QString readable = textDocument(QStringLiteral("Replaced"));
    // One row for each road that would write the body. The second argument is an unreadable entry
    // made for that row; the first gives access to the store for rows that need a photo.
    const struct {
        const char* road;
        std::function<void(QMEntryUnreadableBodyTest&, QMEntry*)> write;
    } roads[] = {
        { "the document set", [&](auto&, QMEntry* e) { e->setRichTextJSON(readable); } },
        { "the editor's save",
            [](auto&, QMEntry* e) {
                QMRichTextStorage storage(platform::AttributedString(QStringLiteral("London entry, typed over")));
                storage.stylist()->setSkipStyling(true);
                e->updateRichTextJSON(storage);
            } },
        { "text appended", [](auto&, QMEntry* e) { e->appendText(QStringLiteral(" after")); } },
        { "markdown appended", [](auto&, QMEntry* e) { e->appendMarkdown(QStringLiteral("*after*"), false); } },
        { "markdown on a new line", [](auto&, QMEntry* e) { e->appendMarkdownOnNewLine(QStringLiteral("after")); } },
        { "a document appended", [&](auto&, QMEntry* e) { e->appendRichTextJSON(readable, true); } },
        { "text prepended", [](auto&, QMEntry* e) { e->prependText(QStringLiteral("Before ")); } },
        { "a template's body",
            [&](auto&, QMEntry* e) { e->setRichTextJSON(textDocument(QStringLiteral("Template body"))); } },
        { "a photo appended",
            [](auto& t, QMEntry* e) {
                QMPhoto* added = t.photo(QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90"));
                // The call reports failure and must not leave the photo half added, joined to an
                // entry whose text doesn't show it.
                EXPECT_FALSE(e->appendAttachments({ added }));
                EXPECT_EQ(added->entry(), nullptr) << "attached but never embedded";
                // The photo has done its part. Deleting it keeps it out of the save that follows
                // in the loop.
                t.context().deleteObject(added);
            } },
        { "an attachment joined to the entry, then its title and exporter made",
            [](auto& t, QMEntry* e) {
                QMPhoto* added = t.photo(QStringLiteral("C1B2C3D4E5F60718293A4B5C6D7E8F90"));
                // Joins the photo to the entry without touching the text. This creates the state
                // in which the calls below would embed it.
                added->setEntry(e);
                // Both embed the media the text does not show yet.
                (void)e->title();
                (void)e->richTextExporter();
                // Taken off again before the loop saves, because the stored entry is expected to
                // have 0 attachments. What remains to be seen is whether the body was written in
                // between.
                added->setEntry(nullptr);
                t.context().deleteObject(added);
            } },
        { "an attachment set on the entry, then embedded",
            [](auto& t, QMEntry* e) {
                QMPhoto* added = t.photo(QStringLiteral("B1B2C3D4E5F60718293A4B5C6D7E8F90"));
                added->setEntry(e);
                // Two roads in one row: the first would add the photo to the end of the text, the
                // second would rewrite identifiers inside it.
                e->embedAllNonEmbeddedAttachmentsInTextAtEnd(true);
                e->regenerateIdentifiersForEmbeddedContent();
                added->setEntry(nullptr);
                t.context().deleteObject(added);
            } },
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        // A new entry for every row, so damage done by one road can't be blamed on the next.
        QMEntry* entry = unreadableEntry();
        const QString uuid = entry->uuid();
        road.write(*this, entry);
        // Without this save a wrongly changed body would stay in the main context, and the fresh
        // read below would not see it.
        QMTestStore::save(context());
        const StoredBody after = stored(uuid);
        EXPECT_EQ(after.json, kUnreadableJSON) << "byte for byte: " << after.json.toStdString();
        EXPECT_EQ(after.markdown, kMarkdown);
        EXPECT_EQ(after.attachments, 0);
        EXPECT_TRUE(after.unreadable);
        EXPECT_TRUE(after.refused) << "the reason is there for the road to tell";
    }
}

TEST_F(QMEntryUnreadableBodyTest, a_merge_with_such_an_entry_is_refused_and_deletes_nothing)
{
    QMEntry* unreadable = unreadableEntry();
    QMEntry* other = newEntry(store);
    // This entry is readable, so the other one alone is the reason for the refusal.
    other->setRichTextJSON(textDocument(QStringLiteral("Other entry")));
    QMTestStore::save(context());
    const QString unreadableID = unreadable->uuid();
    const QString otherID = other->uuid();
    // Both orders, because the refusal must not depend on whether the unreadable entry comes first
    // or is merged into the other.
    for (const QList<QMEntry*>& order :
        { QList<QMEntry*> { unreadable, other }, QList<QMEntry*> { other, unreadable } }) {
        const QMResult<QMEntry*> merged = QMEntry::mergeEntries(order);
        // Asserted, since the error is read next and exists only for a failed result.
        ASSERT_FALSE(merged.ok());
        EXPECT_EQ(merged.error().domain(), QMEntryBodyErrorDomain);
        // The context was clean after the save above, so this also shows that no deletion is
        // waiting for a later save.
        EXPECT_FALSE(context().hasChanges()) << "no copy was made";
        // Reading both back proves they still exist: for a deleted entry stored() would give empty
        // texts.
        EXPECT_EQ(stored(unreadableID).json, kUnreadableJSON);
        EXPECT_EQ(stored(otherID).markdown, QStringLiteral("Other entry"));
    }
}

TEST_F(QMEntryUnreadableBodyTest, other_changes_keep_the_entry_unreadable)
{
    // Changes to values beside the text. They have to succeed without the entry being taken for
    // readable, which would open its body to the next write.
    const struct {
        const char* change;
        std::function<void(QMEntryUnreadableBodyTest&, QMEntry*)> make;
    } changes[] = {
        { "date",
            [](auto&, QMEntry* e) {
                e->setCreationDate(QDateTime(QDate(2021, 6, 3), QTime(8, 15), QTimeZone::utc()), QTimeZone::utc());
            } },
        { "tags", [](auto&, QMEntry* e) { e->addTagsWithTagNames({ QStringLiteral("london") }); } },
        { "star", [](auto&, QMEntry* e) { e->setStarredValue(true); } },
        { "place",
            [](auto& t, QMEntry* e) {
                QMLocation* place = QMLocation::insertInManagedObjectContext(&t.context());
                place->setLatitudeValue(51.5);
                place->setLongitudeValue(-0.12);
                e->setLocation(place);
            } },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        QMEntry* entry = unreadableEntry();
        const QString uuid = entry->uuid();
        change.make(*this, entry);
        // The change is saved by itself first, so the refusal below is tested on an entry that has
        // already been through a save.
        QMTestStore::save(context());
        // The next road after it still finds the body refusing.
        entry->appendMarkdownOnNewLine(QStringLiteral("after"));
        QMTestStore::save(context());
        const StoredBody after = stored(uuid);
        EXPECT_EQ(after.json, kUnreadableJSON);
        EXPECT_EQ(after.markdown, kMarkdown);
        EXPECT_TRUE(after.unreadable);
        EXPECT_TRUE(after.refused);
    }
}

TEST_F(QMEntryUnreadableBodyTest, a_synced_body_replaces_it_and_then_takes_changes)
{
    QMEntry* entry = unreadableEntry();
    const QString uuid = entry->uuid();
    // The other device's next version, both forms as its record has them.
    entry->setRichTextJSON(
        textDocument(QStringLiteral("London entry, readable now")), QStringLiteral("London entry, readable now"));
    // The refusal depends on the body held now, not on a mark left from the earlier one. It ends
    // as soon as a readable document is in place, even before a save.
    EXPECT_FALSE(entry->bodyChangeRefusal());
    // The same call that the first test sees refused. Now it goes through, and the markdown gains
    // " and more" at its end.
    entry->appendText(QStringLiteral(" and more"));
    QMTestStore::save(context());
    const StoredBody after = stored(uuid);
    EXPECT_FALSE(after.unreadable);
    EXPECT_FALSE(after.refused);
    EXPECT_EQ(after.markdown, QStringLiteral("London entry, readable now and more"));
}

TEST_F(QMEntryUnreadableBodyTest, its_title_is_the_first_line_of_the_markdown_it_is_shown_from)
{
    QMEntry* entry = newEntry(store);
    // Two lines of markdown, so the check shows that the title is the first line and not the whole
    // text.
    entry->setRichTextJSON(kUnreadableJSON, QStringLiteral("London entry\nA walk along the embankment"));
    QMTestStore::save(context());
    const QString uuid = entry->uuid();
    EXPECT_EQ(entry->title(), QStringLiteral("London entry"));
    // As a list reads it after a start.
    auto reader = store.newPrivateContext();
    QString read;
    // The new context has not worked out a title yet, so this one comes from the stored values.
    // Only the string leaves the block.
    reader->performAndWait([&] {
        if (QMEntry* fresh = QMEntryQueries::entryForUUID(uuid, *reader))
            read = fresh->title();
    });
    EXPECT_EQ(read, QStringLiteral("London entry"));
    EXPECT_EQ(stored(uuid).json, kUnreadableJSON) << "reading the title changed the body";

    // Once a readable document replaces it, the title is the document's.
    entry->setRichTextJSON(textDocument(QStringLiteral("Paris entry")), QStringLiteral("London entry"));
    // The two forms differ here on purpose: the markdown still says "London entry", so "Paris
    // entry" can only come from the document.
    EXPECT_EQ(entry->title(), QStringLiteral("Paris entry"));
}

// Merging entries: date order with attachments and tags, undated entries, single and empty lists,
// failed saves and tag unions.
#include "core/entities/Entries/tests/QMEntryContentTestSupport.h"

#include "core/entities/Body/EditorTextEmbeddedObjectNode.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/predicate/Expression.h"

#include <gtest/gtest.h>

using namespace entrycontent;
using platform::Expression;

namespace {

// The time is fixed in UTC, so the expected order and dates do not depend on the time zone of the
// machine. The day and hour must form a real date: an invalid QDateTime would be taken by entry()
// as a request for an undated entry.
QDateTime may2024At(int day, int hour)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0), QTimeZone::utc());
}

// A one-paragraph document, followed by an embedded photo when given.
QString oneParagraphDocument(const QString& text, const QString& photoID = {})
{
    // Without a photo the JSON comes from the document class itself, so these tests read what the
    // production encoder writes.
    QList<EditorTextNode> nodes { EditorTextNode::text(text) };
    QString json = QMRichTextJSONDocument(nodes).jsonString();
    if (photoID.isEmpty())
        return json;
    // In the raw literal, \n is the two-character JSON escape, which decoding turns into a line
    // break. The text goes in without JSON escaping, so callers must pass plain words free of
    // quotes and backslashes. The two-argument form of arg() fills both places in one pass, so a
    // "%2" inside the text would not be replaced.
    return QStringLiteral(R"({"contents":[{"text":"%1\n"},{"embeddedObjects":[{"type":"photo","identifier":"%2"}]}]})")
        .arg(text, photoID);
}

// The document's text with each embedded photo as "[<identifier>]". A line
// break just before an embed is left out: documents may or may not spell
// out the one that an embedded block implies.
std::string textWithPhotoIDs(const QString& json)
{
    const std::optional<QMRichTextJSONDocument> decoded = QMRichTextJSONDocument::document(json);
    if (!decoded)
        return "<none>";
    QString text;
    for (const EditorTextNode& node : decoded->contents) {
        if (node.hasEmbeddedObjects()) {
            // For example, "Eight\n" followed by photo P8 becomes "Eight[P8]", the same result as
            // for a document that holds "Eight" without the break. Only one break is removed, so
            // an extra blank line would still show up.
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            // An embed without an identifier shows as "[]", so it is still visible in the
            // comparison.
            for (const EditorTextNode::EmbeddedObjectNode& object : node.embeddedObjects())
                text += QStringLiteral("[%1]").arg(object.identifier.value_or(QString()));
        } else {
            text += node.text();
        }
    }
    return text.toStdString();
}

class QMEntryMergeTest : public ::testing::Test {
protected:
    QMTestStore store;

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Builds an unsaved entry in the main context. An invalid date is written as a null attribute
    // rather than skipped, so the entry is undated whatever newEntry put there. Callers save once
    // all their objects are set up.
    QMEntry* entry(const QDateTime& date, const QString& json, const QStringList& tags)
    {
        QMEntry* made = newEntry(store);
        if (date.isValid())
            made->setCreationDate(date);
        else
            made->setValueViaOriginalCoreDataMethod(QVariant(), QMEntryAttributes::creationDate());
        made->setRichTextJSON(json);
        made->addTagsWithTagNames(tags);
        return made;
    }
    QMUserActivity* activity(const QString& name)
    {
        QMUserActivity* made = QMUserActivity::insertInManagedObjectContext(&context());
        made->setActivityName(name);
        return made;
    }
    bool isStored(const QString& uuid) { return entrycontent::isEntryStored(store, uuid); }
};

// The entries are passed as ten, eight, nine, so list order and date order differ. The earliest
// one, eight, is expected to supply the creation date, the journal and the activity, while bodies,
// photos and tags come from all three.
TEST_F(QMEntryMergeTest, merges_in_date_order_moving_attachments_and_tags)
{
    // Each dated source with a journal gets a different one, so the result shows which entry was
    // followed. The entry listed first carries the late journal, so simply taking the first of the
    // list would fail.
    QMJournal* early = QMJournal::insertInManagedObjectContext(&context());
    early->setName(QStringLiteral("Early"));
    QMJournal* late = QMJournal::insertInManagedObjectContext(&context());
    late->setName(QStringLiteral("Late"));

    QMEntry* ten = entry(may2024At(1, 10), oneParagraphDocument(QStringLiteral("Ten"), QStringLiteral("P10")),
        { QStringLiteral("shared"), QStringLiteral("ten") });
    // The attachment has the same identifier as the embed in the body. That link is what the merge
    // has to keep when it renames the photo.
    QMPhoto* tenPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P10"), ten);
    ten->setJournal(late);
    ten->setUserActivity(activity(QStringLiteral("Running")));
    QMEntry* eight = entry(may2024At(1, 8), oneParagraphDocument(QStringLiteral("Eight"), QStringLiteral("P8")),
        { QStringLiteral("shared"), QStringLiteral("eight") });
    QMPhoto* eightPhoto = newAttachment<QMPhoto>(store, QStringLiteral("P8"), eight);
    eight->setJournal(early);
    eight->setUserActivity(activity(QStringLiteral("Walking")));
    // A markdown-only entry goes through the markdown route.
    QMEntry* nine = newEntry(store, QStringLiteral("Nine *md*"));
    nine->setCreationDate(may2024At(1, 9));
    nine->addTagsWithTagNames({ QStringLiteral("shared") });
    // Saving first gives the later checks their meaning: the sources are really in the store
    // before they disappear, and a context without changes afterwards shows that the merge saved
    // its own work.
    QMTestStore::save(context());
    // The identifiers are copied now because a successful merge deletes the sources, after which
    // the entry objects should no longer be read.
    const QStringList sourceIDs { ten->uuid(), eight->uuid(), nine->uuid() };

    const QMResult<QMEntry*> result = QMEntry::mergeEntries({ ten, eight, nine });

    ASSERT_TRUE(result.ok()) << result.error().description().toStdString();
    QMEntry* merged = *result;
    ASSERT_NE(merged, nullptr);
    EXPECT_FALSE(sourceIDs.contains(merged->uuid()));
    EXPECT_EQ(merged->creationDate(), may2024At(1, 8));
    EXPECT_EQ(merged->journal(), early);
    ASSERT_NE(merged->userActivity(), nullptr);
    EXPECT_EQ(merged->userActivity()->activityName(), QStringLiteral("Walking"));
    EXPECT_TRUE(merged->usingRichText());

    // Bodies in date order, each on a line of its own; the photos named by
    // their new identifiers. A photo's newlines belong to its placeholder,
    // so the text after it follows its name directly.
    const QList<QMPhoto*> ordered = merged->orderedPhotos();
    ASSERT_EQ(ordered.size(), 2);
    // The photo of the later entry is the same object, moved to the merged entry, while the photo
    // of the earliest entry is a new object. Both have new identifiers, so code that remembers an
    // old identifier cannot find either of them after a merge.
    EXPECT_EQ(ordered[1], tenPhoto);
    EXPECT_NE(ordered[0], eightPhoto);
    EXPECT_NE(tenPhoto->identifier(), QStringLiteral("P10"));
    EXPECT_NE(ordered[0]->identifier(), QStringLiteral("P8"));
    // Photo order runs on across the sources: the photo from eight takes place 0 and the one from
    // ten takes place 1, matching their positions in the text.
    EXPECT_EQ(ordered[0]->orderInEntryValue(), 0);
    EXPECT_EQ(ordered[1]->orderInEntryValue(), 1);
    // Eight and its photo come first, then nine, then ten with its photo. The asterisks of "Nine
    // *md*" are gone because the markdown has been converted to rich text.
    EXPECT_EQ(textWithPhotoIDs(merged->richTextJSON()),
        QStringLiteral("Eight[%1]Nine md\nTen[%2]")
            .arg(ordered[0]->identifier(), tenPhoto->identifier())
            .toStdString());
    EXPECT_EQ(tenPhoto->entry(), merged);

    // All three sources carry "shared", yet it appears once.
    EXPECT_EQ(entrycontent::sortedTagNames(merged),
        (QStringList { QStringLiteral("eight"), QStringLiteral("shared"), QStringLiteral("ten") }));

    // Saved: the merged entry is stored, the sources are gone.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(isStored(merged->uuid()));
    for (const QString& uuid : sourceIDs)
        EXPECT_FALSE(isStored(uuid)) << uuid.toStdString();
    // Deleting the source entry must not take along a photo that has already moved to the merged
    // entry.
    EXPECT_FALSE(tenPhoto->isDeleted());
}

TEST_F(QMEntryMergeTest, undated_entries_count_as_dated_now)
{
    // The clock is read once, so all offsets share one base. The merge takes its own "now"
    // slightly later, but with two days on either side that delay cannot change the order.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QMEntry* undated = entry(QDateTime(), oneParagraphDocument(QStringLiteral("Undated")), {});
    QMEntry* future = entry(now.addDays(2), oneParagraphDocument(QStringLiteral("Future")), {});
    QMEntry* past = entry(now.addDays(-2), oneParagraphDocument(QStringLiteral("Past")), {});
    // Both dates come from the same value, so they are exactly equal and only the position in the
    // list can decide between the two.
    QMEntry* sameAsPast = entry(now.addDays(-2), oneParagraphDocument(QStringLiteral("Tie")), {});
    QMTestStore::save(context());

    const QMResult<QMEntry*> result = QMEntry::mergeEntries({ undated, future, past, sameAsPast });

    ASSERT_TRUE(result.ok());
    ASSERT_NE(*result, nullptr);
    // The earliest real date wins. Had the missing date sorted first, the text would begin with
    // "Undated".
    EXPECT_EQ((*result)->creationDate(), now.addDays(-2));
    // Equal dates keep the order of the list.
    EXPECT_EQ(textWithPhotoIDs((*result)->richTextJSON()), "Past\nTie\nUndated\nFuture");
}

TEST_F(QMEntryMergeTest, one_entry_gives_a_copy_and_an_empty_list_nothing)
{
    QMEntry* only = entry(may2024At(2, 7), oneParagraphDocument(QStringLiteral("Alone")), { QStringLiteral("solo") });
    QMTestStore::save(context());
    // Copied before the merge, which deletes even a single source.
    const QString uuid = only->uuid();

    // An empty list is a success with a null entry, not an error, so callers must check the
    // pointer as well as ok(). Nothing is left pending in the context either.
    const QMResult<QMEntry*> none = QMEntry::mergeEntries({});
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, nullptr);
    EXPECT_FALSE(context().hasChanges());

    const QMResult<QMEntry*> result = QMEntry::mergeEntries({ only });
    ASSERT_TRUE(result.ok());
    QMEntry* copy = *result;
    ASSERT_NE(copy, nullptr);
    // A single entry is not handed back as it is: the result is a new object with a new
    // identifier, and the original is removed from the store.
    EXPECT_NE(copy, only);
    EXPECT_NE(copy->uuid(), uuid);
    EXPECT_EQ(textWithPhotoIDs(copy->richTextJSON()), "Alone");
    EXPECT_EQ(entrycontent::sortedTagNames(copy), QStringList { QStringLiteral("solo") });
    EXPECT_TRUE(isStored(copy->uuid()));
    EXPECT_FALSE(isStored(uuid));
}

// A merge the store refuses must not look done: the error comes back and
// the sources, their attachments and bodies stay as they were.
TEST_F(QMEntryMergeTest, failing_save_is_reported_and_rolled_back)
{
    QMEntry* first = entry(may2024At(3, 8), oneParagraphDocument(QStringLiteral("First")), { QStringLiteral("one") });
    QMEntry* second = entry(may2024At(3, 9), oneParagraphDocument(QStringLiteral("Second"), QStringLiteral("PS")), {});
    QMPhoto* photo = newAttachment<QMPhoto>(store, QStringLiteral("PS"), second);
    // This tag belongs to neither entry. It only serves to make the save fail, so the error comes
    // from the store and not from the merging of the content.
    QMTag* conflicted = QMTag::createTagWithName(QStringLiteral("original"), context());
    QMTestStore::save(context());
    const QString firstID = first->uuid();
    const QString secondID = second->uuid();

    auto other = store.newPrivateContext();
    // performAndWait returns after the block has run, so the captured references are valid and
    // "theirs" is stored before the next step. The ASSERT inside leaves only the lambda, not the
    // test.
    other->performAndWait([&] {
        other->objectWithID(conflicted->objectID())->setValueForKey(QStringLiteral("name"), QStringLiteral("theirs"));
        ASSERT_TRUE(other->save().ok());
    });
    // The main context read "original", the store now holds "theirs" and "mine" is pending, so a
    // save meets a conflict on the same attribute.
    conflicted->setName(QStringLiteral("mine"));
    // Saving directly proves that the conflict exists and records the error to expect. The failed
    // save leaves the rename pending, so the merge runs into the same conflict.
    const QMStatus direct = context().save();
    ASSERT_FALSE(direct.ok());
    EXPECT_TRUE(direct.error().is(QMCocoaErrorDomain, platform::NSManagedObjectMergeError));

    const QMResult<QMEntry*> result = QMEntry::mergeEntries({ second, first });

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), direct.error().domain());
    EXPECT_EQ(result.error().code(), direct.error().code());
    // The rollback covers the whole context: the pending rename of the tag, made before the merge,
    // is dropped too.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_FALSE(first->isDeleted());
    EXPECT_FALSE(second->isDeleted());
    // The second entry is the later one, so its photo is the kind that a merge moves and renames.
    // Owner and identifier must both be back.
    EXPECT_EQ(photo->entry(), second);
    EXPECT_EQ(photo->identifier(), QStringLiteral("PS"));
    EXPECT_EQ(textWithPhotoIDs(first->richTextJSON()), "First");
    EXPECT_TRUE(isStored(firstID));
    EXPECT_TRUE(isStored(secondID));
}

TEST_F(QMEntryMergeTest, append_tags_makes_the_union_without_saving)
{
    QMEntry* target = entry(may2024At(4, 8), oneParagraphDocument(QStringLiteral("x")), { QStringLiteral("a") });
    QMTestStore::save(context());
    QMTag* a = QMTag::existingTagWithName(QStringLiteral("a"), context());
    // No tag "b" exists yet, so this one is new, while "a" was already made with the entry.
    QMTag* b = QMTag::tagWithName(QStringLiteral("b"), context());
    ASSERT_NE(a, nullptr);

    // One tag is already on the entry and the other is given twice: {a} joined with {a, b, b} must
    // give {a, b}.
    target->appendTags({ a, b, b });

    EXPECT_EQ(entrycontent::sortedTagNames(target), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    // The changes are still pending, so saving is up to the caller.
    EXPECT_TRUE(target->hasChanges());
    EXPECT_TRUE(context().hasChanges());
}

} // namespace

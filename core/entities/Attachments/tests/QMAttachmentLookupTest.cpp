// Finding attachments by moment URL or by identifier.

#include "core/entities/Attachments/Records/QMAttachmentLookup.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include <gtest/gtest.h>

using platform::ManagedObject;

// Looks attachments up in a test store where some share an identifier, and compares the returned
// pointers with the objects inserted. The first test calls free functions that take a kind and,
// optionally, an entry's uuid. The second calls a static method of QMAttachment that takes an
// entry's uuid but no kind. Objects are saved before the lookups, apart from one photo left
// unsaved to show which duplicate wins.
TEST(AttachmentLookup, finds_by_identifier_type_and_entry_preferring_unsaved_duplicates)
{
    QMTestStore store;
    QMManagedObjectContext& main = store.mainContext();
    ManagedObject* entry = main.insertNewObjectForEntityForName(QStringLiteral("Entry"));
    entry->setValueForKey(QMEntryAttributes::uuid(), QStringLiteral("ENTRY1"));
    // A null owner leaves the entry relationship unset, so two photos can share P1 and differ only
    // in their owner.
    auto addPhoto = [&](const QString& identifier, ManagedObject* owner) {
        ManagedObject* photo = main.insertNewObjectForEntityForName(QStringLiteral("Photo"));
        photo->setValueForKey(QMAttachmentAttributes::identifier(), identifier);
        if (owner)
            photo->setValueForKey(QMAttachmentRelationships::entry(), QVariant::fromValue(owner));
        return photo;
    };
    addPhoto(QStringLiteral("P1"), entry);
    addPhoto(QStringLiteral("P1"), nullptr);
    ManagedObject* audio = main.insertNewObjectForEntityForName(QStringLiteral("Audio"));
    audio->setValueForKey(QMAttachmentAttributes::identifier(), QStringLiteral("A1"));
    QMTestStore::save(main);

    EXPECT_EQ(existingAttachmentWithIdentifier(main, QStringLiteral("P1"), QStringLiteral("sketch")), nullptr);
    // A1 is stored, but as audio, so asking for an image has to miss.
    EXPECT_EQ(existingAttachmentWithIdentifier(main, QStringLiteral("A1"), QMAttachmentTypeImage), nullptr);
    EXPECT_EQ(existingAttachmentWithIdentifier(main, QStringLiteral("A1"), QMAttachmentTypeAudio), audio);
    // Two saved photos are called P1, so only the uuid can single out the owned one; the check
    // then follows its entry relationship.
    ManagedObject* ofEntry
        = existingAttachmentWithIdentifier(main, QStringLiteral("P1"), QMAttachmentTypeImage, QStringLiteral("ENTRY1"));
    ASSERT_NE(ofEntry, nullptr);
    EXPECT_EQ(ofEntry->objectForKey(QMAttachmentRelationships::entry()), entry);
    EXPECT_EQ(
        existingAttachmentWithIdentifier(main, QStringLiteral("P1"), QMAttachmentTypeImage, QStringLiteral("OTHER")),
        nullptr);

    // Now three photos are called P1, and the only one not yet saved must be the answer.
    ManagedObject* unsaved = addPhoto(QStringLiteral("P1"), nullptr);
    EXPECT_EQ(existingAttachmentWithIdentifier(main, QStringLiteral("P1"), QMAttachmentTypeImage), unsaved);
    EXPECT_EQ(existingObjectWithMomentURL(main, QUrl(QStringLiteral("quillmark-moment:///audio/A1"))), audio);
}

TEST(AttachmentLookup, by_identifier_and_entry_searches_every_kind_of_that_entry)
{
    QMTestStore store;
    QMManagedObjectContext& main = store.mainContext();
    QMEntry* first = QMEntry::insertInManagedObjectContext(&main);
    QMEntry* second = QMEntry::insertInManagedObjectContext(&main);
    first->setUuid(QStringLiteral("FIRST"));
    second->setUuid(QStringLiteral("SECOND"));
    ManagedObject* audio = main.insertNewObjectForEntityForName(QStringLiteral("Audio"));
    audio->setValueForKey(QMAttachmentAttributes::identifier(), QStringLiteral("SHARED"));
    // The explicit template argument makes the variant hold a ManagedObject*; deduced from
    // `second` it would hold a QMEntry*, which is another metatype.
    audio->setValueForKey(QMAttachmentRelationships::entry(), QVariant::fromValue<ManagedObject*>(second));
    QMTestStore::save(main);

    EXPECT_EQ(QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("SHARED"), QStringLiteral("SECOND"), main),
        audio);
    EXPECT_EQ(QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("SHARED"), QStringLiteral("FIRST"), main),
        nullptr);
    EXPECT_EQ(QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("OTHER"), QStringLiteral("SECOND"), main),
        nullptr);
}

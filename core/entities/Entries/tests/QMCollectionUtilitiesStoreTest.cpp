// Collection utilities over stored objects.

#include "core/entities/Entries/Media/QMCollectionUtilitiesStore.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Tags/QMTag.h"

#include <gtest/gtest.h>

// Checks the collection helpers on objects in a test store: moving a list to another context,
// grouping objects by a key's value, and counting the media of entries. The tests build small
// lists that mix ordinary objects with null, unset, deleted or unsaved ones, and expect the
// helpers to pass over those without failing or disturbing the order of the rest.
TEST(QMCollectionUtilitiesStore, in_context_keeps_order_and_drops_what_the_context_cannot_give)
{
    QMTestStore store;
    auto& main = store.mainContext();
    QList<QMTag*> tags;
    for (const char* name : { "a", "b", "c" }) {
        QMTag* tag = QMTag::insertInManagedObjectContext(&main);
        tag->setName(name);
        tags.append(tag);
    }
    QMTestStore::save(main);
    // The deletion is saved as well, so the other context cannot find this tag in the store; the
    // unsaved tag below never reached the store.
    main.deleteObject(tags[1]);
    QMTestStore::save(main);
    QMTag* unsaved = QMTag::insertInManagedObjectContext(&main);
    unsaved->setName("unsaved");

    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    QStringList names;
    other->performAndWait([&] {
        // The input runs c, unsaved, b, a. With the unsaved tag and the deleted b dropped, c and a
        // remain in that order.
        const QList<QMTag*> moved = inContext(QList<QMTag*> { tags[2], unsaved, tags[1], tags[0] }, *other);
        for (QMTag* tag : moved) {
            EXPECT_EQ(tag->managedObjectContext(), other.get());
            names.append(tag->name());
        }
    });
    EXPECT_EQ(names, (QStringList { "c", "a" }));
}

TEST(QMCollectionUtilitiesStore, index_by_groups_by_key_value_in_list_order)
{
    QMTestStore store;
    auto& context = store.mainContext();
    // A null name leaves the attribute unset, which gives a tag without a value to group by.
    auto tag = [&](const QString& name) {
        QMTag* t = QMTag::insertInManagedObjectContext(&context);
        if (!name.isNull())
            t->setName(name);
        return t;
    };
    QMTag* x1 = tag("x");
    QMTag* none = tag(QString());
    QMTag* y = tag("y");
    QMTag* x2 = tag("x");
    const QList<QMTag*> tags { x1, none, y, x2, nullptr };
    const auto groups = indexBy(tags, QStringLiteral("name"));
    // Five items make two groups: both tags named x, and y. The unnamed tag and the null pointer
    // belong to no group.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.value(*QMHashableValue::from(QString("x"))), (QList<QMTag*> { x1, x2 }));
    EXPECT_EQ(groups.value(*QMHashableValue::from(QString("y"))), (QList<QMTag*> { y }));
    EXPECT_TRUE(indexBy(tags, QStringLiteral("noSuchKey")).isEmpty());

    // Numbers of different types with equal values are one key.
    EXPECT_EQ(*QMHashableValue::from(QVariant(qint64(2))), *QMHashableValue::from(QVariant(2.0)));
    // Equal keys must also hash alike, or a lookup with 2.0 could miss a group stored under the
    // integer 2.
    EXPECT_EQ(qHash(*QMHashableValue::from(QVariant(qint64(2)))), qHash(*QMHashableValue::from(QVariant(2.0))));
    EXPECT_FALSE(QMHashableValue::from(QVariant()).has_value());
    EXPECT_FALSE(QMHashableValue::from(QVariantList { 1 }).has_value());
}

TEST(QMCollectionUtilitiesStore, media_counts_of_entries)
{
    QMTestStore store;
    auto& context = store.mainContext();
    auto entryWith = [&](int photos, int audios) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        for (int i = 0; i < photos; ++i)
            entry->addAttachmentsObject(QMPhoto::insertInManagedObjectContext(&context));
        for (int i = 0; i < audios; ++i)
            entry->addAttachmentsObject(QMAudio::insertInManagedObjectContext(&context));
        return entry;
    };
    const QList<QMEntry*> entries { entryWith(2, 0), entryWith(0, 0), entryWith(1, 2), nullptr };
    // Two photos, none, then one photo and two audios make 5; the null entry adds nothing. Leaving
    // out the audios gives 3 below.
    EXPECT_EQ(totalMediaCount(entries), 5);
    EXPECT_EQ(mediaThatShouldHaveThumbnailsCount(entries), 3) << "audio has no thumbnail";
    EXPECT_EQ(totalMediaCount({}), 0);
}

// objectsAs: mixed lists and sets of managed objects as one entity class.

#include "QMCore/Objects/QMObjectsAs.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMAudio.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Tags/QMTag.h"

#include <gtest/gtest.h>

using platform::ManagedObject;

// The objects are inserted into the store's main context, so the store has to live as long as the
// pointers are used.
TEST(QMObjectsAs, keeps_the_objects_of_the_class_in_order)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    QMTag* first = QMTag::insertInManagedObjectContext(&context);
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    QMTag* second = QMTag::insertInManagedObjectContext(&context);
    QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
    // The second tag stands before the first and a null sits in between, so the results show that
    // list order counts, not insertion order, and that nulls are skipped.
    const QList<ManagedObject*> mixed { second, journal, photo, nullptr, first, audio };

    EXPECT_EQ(objectsAs<QMTag>(mixed), (QList<QMTag*> { second, first }));
    EXPECT_EQ(objectsAs<QMJournal>(mixed), QList<QMJournal*> { journal });
    // Subentities count as their parent entity's class.
    EXPECT_EQ(objectsAs<QMAttachment>(mixed), (QList<QMAttachment*> { photo, audio }));
    EXPECT_EQ(objectsAs<QMPhoto>(mixed), QList<QMPhoto*> { photo });
    // A list without a match gives an empty result, just as an empty list does.
    EXPECT_TRUE(objectsAs<QMTag>(QList<ManagedObject*> { journal, nullptr }).isEmpty());
    EXPECT_TRUE(objectsAs<QMTag>(QList<ManagedObject*> {}).isEmpty());

    // Sets and lists of a class other than ManagedObject work the same.
    const QSet<ManagedObject*> set(mixed.begin(), mixed.end());
    const QList<QMTag*> tagsOfSet = objectsAs<QMTag>(set);
    // A QSet has no fixed order, so the result is compared as a set.
    EXPECT_EQ(QSet<QMTag*>(tagsOfSet.begin(), tagsOfSet.end()), (QSet<QMTag*> { first, second }));
    // The source class may itself be a subclass; the audio is dropped because it is a sibling of
    // the photo class.
    EXPECT_EQ(objectsAs<QMPhoto>(QList<QMAttachment*> { audio, photo }), QList<QMPhoto*> { photo });
}

// objectsAs: mixed lists and sets of managed objects as one entity class.

#include "core/model/ManagedObjects/QMObjectsAs.h"

#include "core/model/Store/tests/StoreSideTestSupport.h"

#include <gtest/gtest.h>

namespace {

using platform::ManagedObject;
using storeside::SampleChecklist;
using storeside::SampleMemo;
using storeside::SampleNote;

class QMObjectsAs : public storeside::StoreSideTest { };

TEST_F(QMObjectsAs, keeps_the_objects_of_the_class_in_order)
{
    const auto context = newContext();
    auto* firstNote = dynamic_cast<SampleNote*>(insert(*context, QStringLiteral("SampleNote")));
    auto* memo = dynamic_cast<SampleMemo*>(insert(*context, QStringLiteral("SampleMemo")));
    auto* checklist = dynamic_cast<SampleChecklist*>(insert(*context, QStringLiteral("SampleChecklist")));
    auto* secondNote = dynamic_cast<SampleNote*>(insert(*context, QStringLiteral("SampleNote")));
    ASSERT_TRUE(firstNote && memo && checklist && secondNote);
    const QList<ManagedObject*> mixed { secondNote, memo, nullptr, checklist, firstNote };

    // A sub-entity counts as its parent entity's class.
    EXPECT_EQ(objectsAs<SampleNote>(mixed), (QList<SampleNote*> { secondNote, checklist, firstNote }));
    EXPECT_EQ(objectsAs<SampleChecklist>(mixed), QList<SampleChecklist*> { checklist });
    EXPECT_EQ(objectsAs<SampleMemo>(mixed), QList<SampleMemo*> { memo });
    EXPECT_TRUE(objectsAs<SampleMemo>(QList<ManagedObject*> { firstNote, nullptr }).isEmpty());
    EXPECT_TRUE(objectsAs<SampleMemo>(QList<ManagedObject*> {}).isEmpty());

    // Sets, and lists of a class other than ManagedObject, work the same.
    const QSet<ManagedObject*> set(mixed.begin(), mixed.end());
    const QList<SampleNote*> notesOfSet = objectsAs<SampleNote>(set);
    EXPECT_EQ(QSet<SampleNote*>(notesOfSet.begin(), notesOfSet.end()),
        (QSet<SampleNote*> { firstNote, secondNote, checklist }));
    EXPECT_EQ(
        objectsAs<SampleChecklist>(QList<SampleNote*> { firstNote, checklist }), QList<SampleChecklist*> { checklist });
}

} // namespace

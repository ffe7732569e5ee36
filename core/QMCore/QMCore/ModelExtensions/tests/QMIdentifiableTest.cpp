// Identity of stored records for list views.

#include "QMCore/ModelExtensions/QMIdentifiable.h"

#include "QMCore/Attachments/Records/QMPDFAttachment.h"
#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Sharing/QMEntryComment.h"
#include "QMCore/Templates/QMPrompt.h"
#include "QMCore/Templates/QMPromptSchedule.h"

#include <gtest/gtest.h>

// Checked at compile time: a class without a specialisation must make the concept false rather
// than break the build.
static_assert(!QMIdentifiableItem<QMPDFAttachment>);
static_assert(QMIdentifiableItem<QMEntryComment>);

// Goes through the identity rules in pairs, first with ids missing, then with one set, then with
// both equal.
TEST(QMEntityIdentity, prompts_are_the_same_item_by_id_other_records_by_object)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QMPrompt* a = QMPrompt::insertInManagedObjectContext(&context);
    QMPrompt* b = QMPrompt::insertInManagedObjectContext(&context);
    EXPECT_TRUE(qmIsSameItem(*a, *b)) << "two prompts without id";
    a->setId("p1");
    // One id set and one missing: a value never equals an empty optional.
    EXPECT_FALSE(qmIsSameItem(*a, *b));
    b->setId("p1");
    EXPECT_TRUE(qmIsSameItem(*a, *b));
    EXPECT_EQ(qmItemID(*a), std::optional<QString>("p1"));

    QMPromptSchedule* s1 = QMPromptSchedule::insertInManagedObjectContext(&context);
    QMPromptSchedule* s2 = QMPromptSchedule::insertInManagedObjectContext(&context);
    s1->setId("day");
    // The same step for schedules, where only the first has an id so far.
    EXPECT_FALSE(qmIsSameItem(*s1, *s2));
    s2->setId("day");
    EXPECT_TRUE(qmIsSameItem(*s1, *s2));

    QMEntryComment* c1 = QMEntryComment::insertInManagedObjectContext(&context);
    QMEntryComment* c2 = QMEntryComment::insertInManagedObjectContext(&context);
    // Comments go by address, so two freshly inserted ones differ and only the same object matches
    // itself.
    EXPECT_FALSE(qmIsSameItem(*c1, *c2));
    EXPECT_TRUE(qmIsSameItem(*c1, *c1));
}

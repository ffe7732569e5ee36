// Importing an entry's "template": an unknown template is made from the
// dictionary with its values; anything but a dictionary is ignored.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/ManagedObjects/QMJSONProp.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include <gtest/gtest.h>

namespace {

// Checks how an entry takes a template from imported JSON and gives it back on export. Each test
// starts from one saved entry in a fresh store and feeds updateUsingJSONDictionary a "template"
// value. It then looks at the entry's link, and two of the tests also count the templates in the
// store, so that a stray or doubled record shows even when the link is right. One dictionary
// serves both as the input and as the base of the expected export.
const QDateTime kModified(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);

// Two parts are there to be dropped by the import: the number 4 among the tags and the "journal"
// key. A test that compares an export with this dictionary has to take both out first.
QVariantMap templateDictionary()
{
    return {
        { QStringLiteral("uuid"), QStringLiteral("TEMPLATE-1") },
        { QStringLiteral("title"), QStringLiteral("Morning pages") },
        { QStringLiteral("richTextJSON"), QStringLiteral(R"({"contents":[{"text":"Today I"}]})") },
        { QStringLiteral("defaultMedia"), QStringLiteral("photo") },
        { QStringLiteral("tags"), QVariantList { QStringLiteral("morning"), 4, QStringLiteral("daily") } },
        { QStringLiteral("userModifiedDate"), QMJSONProp::stringFromDate(kModified) },
        { QStringLiteral("journal"), QStringLiteral("ignored") },
    };
}

class QMEntryJSONTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the first insert and save, so the transformers are in place when the
        // entry's attributes are written.
        QMRegisterValueTransformers();
        entry = QMEntry::insertInManagedObjectContext(&context());
        QMTestStore::save(context());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }
    // A failed count reads as -1, so it can't pass for the 0 that the ignored values are expected
    // to leave.
    qsizetype templateCount() { return context().countForFetchRequest(QMTemplate::fetchRequest()).valueOr(-1); }

    QMTestStore store;
    QMEntry* entry = nullptr;
};

TEST_F(QMEntryJSONTemplateTest, an_unknown_template_is_made_with_the_dictionary_values)
{
    entry->updateUsingJSONDictionary({ { QStringLiteral("template"), templateDictionary() } });
    QMTestStore::save(context());

    ASSERT_EQ(templateCount(), 1);
    QMTemplate* made = entry->template_();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->managedObjectContext(), &context());
    EXPECT_EQ(made->uuid(), QStringLiteral("TEMPLATE-1"));
    EXPECT_EQ(made->title(), QStringLiteral("Morning pages"));
    EXPECT_EQ(made->richTextJSON(), QStringLiteral(R"({"contents":[{"text":"Today I"}]})"));
    EXPECT_EQ(made->defaultMedia(), QStringLiteral("photo"));
    // The 4 is skipped, not turned into "4", and the two strings keep their order.
    EXPECT_EQ(made->tags(), (QStringList { QStringLiteral("morning"), QStringLiteral("daily") }));
    EXPECT_EQ(made->userModifiedDate(), kModified);
    EXPECT_EQ(QMTemplate::templateWith(QStringLiteral("TEMPLATE-1"), context()), made);

    // A second import of the same identifier links the stored one.
    QMEntry* second = QMEntry::insertInManagedObjectContext(&context());
    second->updateUsingJSONDictionary({ { QStringLiteral("template"), templateDictionary() } });
    // Comparing pointers is enough here, since both entries live in the same context.
    EXPECT_EQ(second->template_(), made);
    EXPECT_EQ(templateCount(), 1);
}

TEST_F(QMEntryJSONTemplateTest, the_template_dictionary_round_trips)
{
    entry->updateUsingJSONDictionary({ { QStringLiteral("template"), templateDictionary() } });
    ASSERT_NE(entry->template_(), nullptr);
    QVariantMap expected = templateDictionary();
    expected.remove(QStringLiteral("journal"));
    expected[QStringLiteral("tags")] = QStringList { QStringLiteral("morning"), QStringLiteral("daily") };
    QVariantMap exported = entry->dictionaryForJSONExport().value(QStringLiteral("template")).toMap();
    // Both sides must hold the same list type, or the maps could differ over the container while
    // the tags are equal.
    exported[QStringLiteral("tags")] = exported.value(QStringLiteral("tags")).toStringList();
    EXPECT_EQ(exported, expected);

    // No tags, no "tags" key.
    entry->template_()->setTags({});
    EXPECT_FALSE(entry->template_()->dictionaryForJSONExport().contains(QStringLiteral("tags")));
}

TEST_F(QMEntryJSONTemplateTest, values_other_than_a_dictionary_with_a_string_uuid_are_ignored)
{
    // In turn: a bare identifier, a good dictionary wrapped in a list, a number, a dictionary
    // whose uuid is a number, and one without a uuid. The last two have a title, which isn't
    // enough to make a template.
    const QList<QVariant> values {
        QStringLiteral("TEMPLATE-1"),
        QVariantList { templateDictionary() },
        QVariant(42),
        QVariantMap { { QStringLiteral("uuid"), 7 }, { QStringLiteral("title"), QStringLiteral("x") } },
        QVariantMap { { QStringLiteral("title"), QStringLiteral("no identifier") } },
    };
    for (const QVariant& value : values) {
        // The same entry takes all the values, so a link or record made by one case would also
        // show in the cases after it.
        entry->updateUsingJSONDictionary({ { QStringLiteral("template"), value } });
        EXPECT_EQ(entry->template_(), nullptr) << value.typeName();
        EXPECT_EQ(templateCount(), 0) << value.typeName();
    }
}

} // namespace

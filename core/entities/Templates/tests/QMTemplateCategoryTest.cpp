// Template categories: versions, display order and the class-level fetches.

#include "core/entities/Templates/QMTemplateCategory.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Templates/QMTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks QMTemplateCategory's version texts, its fetches by version and uuid, and the order of
// categories and of the templates inside them. Tests fill the fixture's store through the category
// helper, save, and compare the uuids of what a fetch returns, so the expected order can be read
// straight from the test. A category may have version 1, version 2 or none, and the fetches differ
// mainly in how they treat the ones without. Each test starts with an empty store of its own.
class QMTemplateCategoryTest : public ::testing::Test {
protected:
    // Without a version the plain insert is used, which leaves the version unset; that is how the
    // "legacy" categories are made. Nothing is saved here, so the tests save once after making all
    // they need.
    QMTemplateCategory* category(const QString& uuid, std::optional<QMTemplateCategory::Version> version, int order)
    {
        QMTemplateCategory* c = version ? QMTemplateCategory::insertWithVersion(*version, context())
                                        : QMTemplateCategory::insertInManagedObjectContext(&context());
        c->setUuid(uuid);
        c->setOrderValue(order);
        return c;
    }

    // Keeps the order of the list, which the sorting test depends on.
    static QStringList uuids(const QList<QMTemplateCategory*>& categories)
    {
        QStringList result;
        for (QMTemplateCategory* c : categories)
            result.append(c->uuid());
        return result;
    }

    QMManagedObjectContext& context() { return store.mainContext(); }

    QMTestStore store;
};

} // namespace

// Only the exact texts "1" and "2" are versions. Nothing is trimmed, so " 1" gives none, and
// neither does the enumerator's name "v1". Stored text that is not recognised thus comes back as
// an empty optional and not as some default version.
TEST_F(QMTemplateCategoryTest, version_raw_values_round_trip_and_unknown_texts_give_none)
{
    EXPECT_EQ(QMTemplateCategory::rawValue(QMTemplateCategory::Version::v1), QStringLiteral("1"));
    EXPECT_EQ(QMTemplateCategory::rawValue(QMTemplateCategory::Version::v2), QStringLiteral("2"));
    const struct {
        const char* text;
        std::optional<QMTemplateCategory::Version> expected;
    } cases[] = { { "1", QMTemplateCategory::Version::v1 }, { "2", QMTemplateCategory::Version::v2 },
        { "3", std::nullopt }, { "", std::nullopt }, { " 1", std::nullopt }, { "v1", std::nullopt } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QMTemplateCategory::versionFromRawValue(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(QMTemplateCategoryTest, new_category_stores_its_version_and_entity_name)
{
    // The version is stored as its raw text, so v2 reads back as "2", and the fetch by version
    // below must find it under that same text.
    QMTemplateCategory* c = QMTemplateCategory::insertWithVersion(QMTemplateCategory::Version::v2, context());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->version(), QStringLiteral("2"));
    EXPECT_EQ(QMTemplateCategory::entityName(), QStringLiteral("TemplateCategory"));
    QMTestStore::save(context());
    EXPECT_EQ(QMTemplateCategory::fetchCategories(QMTemplateCategory::Version::v2, context()),
        QList<QMTemplateCategory*> { c });
}

// Inserted as 3, 1, 2, so the order of insertion cannot pass for the sorted one. "other" with 0
// and "legacy" with -1 would both come before "c1" if the version were not filtered.
TEST_F(QMTemplateCategoryTest, sorted_categories_lists_one_version_by_order)
{
    category("c3", QMTemplateCategory::Version::v1, 3);
    category("c1", QMTemplateCategory::Version::v1, 1);
    category("c2", QMTemplateCategory::Version::v1, 2);
    category("other", QMTemplateCategory::Version::v2, 0);
    category("legacy", std::nullopt, -1);
    QMTestStore::save(context());

    EXPECT_EQ(uuids(QMTemplateCategory::sortedCategories(QMTemplateCategory::Version::v1, context())),
        (QStringList { "c1", "c2", "c3" }));
    EXPECT_EQ(uuids(QMTemplateCategory::sortedCategories(QMTemplateCategory::Version::v2, context())),
        QStringList { "other" });
}

TEST_F(QMTemplateCategoryTest, fetches_by_version_without_version_and_by_uuid)
{
    category("a", QMTemplateCategory::Version::v1, 0);
    category("b", QMTemplateCategory::Version::v2, 0);
    category("legacy", std::nullopt, 0);
    QMTestStore::save(context());

    // No version here means no filter: all three come back, including the one that has a version
    // unset. To get only that one there is the separate fetchCategoriesWithoutVersion.
    QStringList all = uuids(QMTemplateCategory::fetchCategories(std::nullopt, context()));
    // All three have order value 0 and this fetch is not the sorted one, so the test sorts the
    // uuids itself and does not rely on any order.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (QStringList { "a", "b", "legacy" }));
    EXPECT_EQ(
        uuids(QMTemplateCategory::fetchCategories(QMTemplateCategory::Version::v1, context())), QStringList { "a" });
    EXPECT_EQ(uuids(QMTemplateCategory::fetchCategoriesWithoutVersion(context())), QStringList { "legacy" });

    QMTemplateCategory* b = QMTemplateCategory::fetchCategory(QStringLiteral("b"), context());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->uuid(), QStringLiteral("b"));
    // An unknown uuid gives null and no new category, so callers must check the result.
    EXPECT_EQ(QMTemplateCategory::fetchCategory(QStringLiteral("unknown"), context()), nullptr);
}

TEST_F(QMTemplateCategoryTest, templates_array_keeps_the_stored_order)
{
    QMTemplateCategory* empty = category("empty", QMTemplateCategory::Version::v1, 0);
    QMTemplateCategory* full = category("full", QMTemplateCategory::Version::v1, 1);
    QList<QMTemplate*> templates;
    // Neither ascending nor descending, so a list sorted by uuid in either direction would be
    // noticed.
    for (const char* uuid : { "t2", "t1", "t3" }) {
        QMTemplate* t = QMTemplate::insertInManagedObjectContext(&context());
        t->setUuid(QString::fromUtf8(uuid));
        templates.append(t);
    }
    full->setTemplates(templates);
    // The second context reads from the store, so the templates and their order must be saved
    // before it looks.
    QMTestStore::save(context());

    // Read back through a second context so the order comes from the store.
    auto other = store.newPrivateContext();
    // The objects of the private context are fetched and used inside this block only; the category
    // is looked up again by uuid because the pointer held outside belongs to the main context. An
    // ASSERT in here leaves just the block, not the whole test.
    other->performAndWait([&] {
        QMTemplateCategory* reread = QMTemplateCategory::fetchCategory(QStringLiteral("full"), *other);
        ASSERT_NE(reread, nullptr);
        QStringList order;
        for (QMTemplate* t : reread->templatesArray())
            order.append(t->uuid());
        EXPECT_EQ(order, (QStringList { "t2", "t1", "t3" }));
    });
    // A category that was not given any templates yields an empty list, so callers can loop over
    // it without a special case.
    EXPECT_TRUE(empty->templatesArray().isEmpty());
}

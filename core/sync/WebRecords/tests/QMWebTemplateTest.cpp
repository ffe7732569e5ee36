// The synced content of a template: lenient fields, what is written, and
// how a received content updates a template.

#include "core/sync/WebRecords/Records/QMWebTemplate.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"
#include "core/entities/Templates/QMTemplate.h"

#include <gtest/gtest.h>

namespace {

// Turns stored templates into JSON and applies received JSON to stored templates. fromSyncable()
// builds the content from a template, and update() writes a content onto one: an absent title, tag
// list or journal name clears the stored one, while an absent order leaves it alone. Fields are
// read leniently, so a wrong type counts as absent and does not fail the record. When a decode
// fails all the same, readTemplate() marks the test as failed and returns an empty content, so the
// caller can go on.
QMWebTemplate readTemplate(const QByteArray& json)
{
    QMResult<QMWebTemplate> content = QMJuniperRecordJSONDecoder().decode<QMWebTemplate>(json);
    EXPECT_TRUE(content) << json.toStdString();
    return content ? *content : QMWebTemplate();
}

} // namespace

TEST(QMWebTemplate, the_content_holds_what_the_template_has)
{
    QMTestStore store;
    QMTemplate* bare = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    bare->setOrderValue(3);
    QMTemplate* full = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    full->setTitle(QStringLiteral("T"));
    full->setRichTextJSON(QStringLiteral("{}"));
    full->setOrderValue(1.5);
    full->setJournalSyncID(QStringLiteral("J"));
    full->setJournalName(QStringLiteral("N"));
    full->setTags({ QStringLiteral("x") });
    full->setDefaultMedia(QStringLiteral("audio"));
    // Fields without a value are left out and not written as null. The order is written as a
    // decimal even when it is whole, so 3 becomes 3.0.
    const struct {
        const char* name;
        QMTemplate* localTemplate;
        QByteArray json;
    } cases[] = {
        { "bare", bare, R"({"order":3.0})" },
        { "full", full,
            R"({"title":"T","richText":"{}","order":1.5,"journalSyncID":"J","journalName":"N","tags":["x"],)"
            R"("defaultMedia":"audio"})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(*QMWebRecordJSONEncoder().encode(QMWebTemplate::fromSyncable(*c.localTemplate)), c.json) << c.name;
}

TEST(QMWebTemplate, mistyped_fields_read_as_absent)
{
    const QMWebTemplate content = readTemplate(R"({"title":12,"order":"3","tags":["one"],"journalName":null})");
    EXPECT_FALSE(content.title);
    EXPECT_FALSE(content.order);
    EXPECT_FALSE(content.journalName);
    EXPECT_EQ(content.tags, Lenient<QStringList>(QStringList { QStringLiteral("one") }));
    // One bad element spoils the whole list: ["one",2] reads as no tags, not as ["one"].
    const QMWebTemplate mixedTags = readTemplate(R"({"tags":["one",2]})");
    EXPECT_FALSE(mixedTags.tags);
    EXPECT_EQ(readTemplate("{}"), QMWebTemplate());
}

TEST(QMWebTemplate, a_received_content_writes_only_what_differs)
{
    QMTestStore store;
    QMTemplate* local = QMTemplate::insertInManagedObjectContext(&store.mainContext());
    local->setTitle(QStringLiteral("Old"));
    local->setOrderValue(7);
    local->setTags({ QStringLiteral("keep") });
    local->setJournalName(QStringLiteral("Journal"));
    // Set so that the loop can show update() clearing it: a template that has received content is
    // no placeholder.
    local->setIsPlaceholderValue(true);
    QMTestStore::save(store.mainContext());

    const struct {
        const char* name;
        QByteArray json;
        const char* title;
        double order;
        std::optional<QStringList> tags;
        const char* journalName;
    } cases[] = {
        { "no order keeps it", R"({"title":"New","tags":["keep"],"journalName":"Journal"})", "New", 7,
            QStringList { QStringLiteral("keep") }, "Journal" },
        { "a new order", R"({"title":"New","order":7.5,"tags":[],"journalName":"Journal"})", "New", 7.5, QStringList {},
            "Journal" },
        { "absent fields clear", R"({"order":7.5})", nullptr, 7.5, std::nullopt, nullptr },
    };
    // The cases share one template and build on each other, so their order matters. The first
    // sends no order and keeps 7, the second moves it to 7.5 and empties the tags, and the third
    // clears title, tags and journal name.
    for (const auto& c : cases) {
        readTemplate(c.json).update(*local);
        // A null QString equals an empty one, so for the cleared case this accepts either.
        EXPECT_EQ(local->title(), c.title ? QString::fromUtf8(c.title) : QString()) << c.name;
        EXPECT_EQ(local->orderValue(), c.order) << c.name;
        // Read as a variant, because a plain string list would look the same for no tags and for
        // an empty list.
        const QVariant tags = local->valueForKey(QStringLiteral("tags"));
        if (c.tags) {
            // An empty list is stored as a list, not as no tags.
            EXPECT_TRUE(tags.isValid() && !tags.isNull()) << c.name;
            EXPECT_EQ(tags.toStringList(), *c.tags) << c.name;
        } else {
            EXPECT_TRUE(!tags.isValid() || tags.isNull()) << c.name;
        }
        EXPECT_EQ(local->journalName(), c.journalName ? QString::fromUtf8(c.journalName) : QString()) << c.name;
        EXPECT_FALSE(local->isPlaceholderValue()) << c.name;
        QMTestStore::save(store.mainContext());
    }

    // The same content twice: the second time writes nothing.
    const QMWebTemplate again = readTemplate(R"({"title":"Same","order":2,"tags":["a","b"],"defaultMedia":"photo"})");
    again.update(*local);
    // The save clears the pending changes of the first update; without it the check below would
    // still see them.
    QMTestStore::save(store.mainContext());
    again.update(*local);
    EXPECT_FALSE(local->hasChanges());
}

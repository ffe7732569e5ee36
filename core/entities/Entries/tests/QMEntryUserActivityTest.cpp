// Entry activities: viewing identifiers in order, empty lists, editing activities, wrong shapes,
// and actions finding entries newest first.
#include "core/entities/Entries/Activities/QMEntryUserActivity.h"
#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"

#include <gtest/gtest.h>

#include <QVariantList>

// Follows an entry activity from building to use: viewEntries and editEntry make one,
// entryActivityRequest reads it back as a kind with identifiers, and entryActivityAction looks
// those up in a context. Kind 1 views a list kept under "entryIDs"; kind 2 edits the one entry
// named under "entryID". Two outcomes must stay apart: an activity of the wrong type or shape
// gives no request and no action, while a well-formed one whose entries don't exist still gives an
// action, with an empty list. The lookup tests use a fixture that saves two entries with different
// dates.
TEST(QMEntryUserActivity, viewing_activity_carries_the_identifiers_in_order)
{
    const platform::UserActivity activity = viewEntries({ QStringLiteral("B2"), QStringLiteral("A1") });
    EXPECT_EQ(activity.activityType(), QStringLiteral("com.fernwright.quillmark.viewingentry"));
    EXPECT_EQ(activity.title(), QStringLiteral("View Entry"));
    EXPECT_TRUE(activity.isEligibleForHandoff());
    ASSERT_TRUE(activity.userInfo().has_value());
    EXPECT_EQ(activity.userInfo()->keys(), QStringList { QStringLiteral("entryIDs") });
    EXPECT_EQ(activity.userInfo()->value(QStringLiteral("entryIDs")).toStringList(),
        (QStringList { QStringLiteral("B2"), QStringLiteral("A1") }));

    const std::optional<QMEntryActivityRequest> request = entryActivityRequest(activity);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(*request, (QMEntryActivityRequest { 1, { QStringLiteral("B2"), QStringLiteral("A1") } }));
}

TEST(QMEntryUserActivity, empty_viewing_list_still_asks_to_view_nothing)
{
    const platform::UserActivity activity = viewEntries({});
    ASSERT_TRUE(activity.userInfo().has_value());
    // The key is there with an empty list. That sets "view nothing", a valid request, apart from
    // an activity without user info, which gives no request.
    EXPECT_TRUE(activity.userInfo()->contains(QStringLiteral("entryIDs")));
    EXPECT_EQ(entryActivityRequest(activity), (QMEntryActivityRequest { 1, {} }));
}

TEST(QMEntryUserActivity, editing_activity_with_and_without_an_identifier)
{
    const platform::UserActivity withID = editEntry(QStringLiteral("E1"));
    EXPECT_EQ(withID.activityType(), QStringLiteral("com.fernwright.quillmark.editingentry"));
    EXPECT_EQ(withID.title(), QStringLiteral("Edit Entry"));
    EXPECT_TRUE(withID.isEligibleForHandoff());
    ASSERT_TRUE(withID.userInfo().has_value());
    EXPECT_EQ(*withID.userInfo(), (QVariantMap { { QStringLiteral("entryID"), QStringLiteral("E1") } }));
    // The single identifier comes back as a list of one, so both kinds share the same request
    // type.
    EXPECT_EQ(entryActivityRequest(withID), (QMEntryActivityRequest { 2, { QStringLiteral("E1") } }));

    const platform::UserActivity withoutID = editEntry(std::nullopt);
    // No identifier means no user info at all, not a map with an empty value. The activity can
    // still be handed off, but it yields no request.
    EXPECT_FALSE(withoutID.userInfo().has_value());
    EXPECT_TRUE(withoutID.isEligibleForHandoff());
    EXPECT_FALSE(entryActivityRequest(withoutID).has_value());
}

TEST(QMEntryUserActivity, activities_of_the_wrong_shape_give_nothing)
{
    const QString viewing = QStringLiteral("com.fernwright.quillmark.viewingentry");
    const QString editing = QStringLiteral("com.fernwright.quillmark.editingentry");
    // Each row is wrong in type, key or value. One number among strings refuses the whole list;
    // the good identifiers are not picked out. QVariant would turn 7 into "7" and a single string
    // into a list of one, so the reader has to check the stored type and not rely on conversion.
    // The last row carries an acceptable empty list, which leaves the upper-case type as its only
    // fault.
    const struct {
        const char* name;
        QString type;
        std::optional<QVariantMap> userInfo;
    } cases[] = {
        { "viewing without user info", viewing, std::nullopt },
        { "viewing with numbers", viewing, QVariantMap { { QStringLiteral("entryIDs"), QVariantList { 1, 2 } } } },
        { "viewing with one number among strings", viewing,
            QVariantMap { { QStringLiteral("entryIDs"), QVariantList { QStringLiteral("A"), 2 } } } },
        { "viewing with a single string", viewing,
            QVariantMap { { QStringLiteral("entryIDs"), QStringLiteral("A") } } },
        { "viewing under the editing key", viewing,
            QVariantMap { { QStringLiteral("entryID"), QStringLiteral("A") } } },
        { "editing with a list", editing,
            QVariantMap { { QStringLiteral("entryID"), QVariantList { QStringLiteral("A") } } } },
        { "editing with a number", editing, QVariantMap { { QStringLiteral("entryID"), 7 } } },
        { "editing with an empty map", editing, QVariantMap {} },
        { "entry information type", QStringLiteral("com.fernwright.quillmark.viewingentryinfo"),
            QVariantMap { { QStringLiteral("entryID"), QStringLiteral("A") } } },
        { "upper-case type", viewing.toUpper(), QVariantMap { { QStringLiteral("entryIDs"), QVariantList {} } } },
    };
    for (const auto& c : cases) {
        platform::UserActivity activity(c.type);
        // An empty optional here leaves the activity without user info, which the first row needs.
        activity.setUserInfo(c.userInfo);
        EXPECT_FALSE(entryActivityRequest(activity).has_value()) << c.name;
    }
}

namespace {

class EntryActivityAction : public ::testing::Test {
protected:
    // Runs before each test of this fixture. The two entries are two months apart, so newest first
    // has one clear answer: NEW, then OLD.
    void SetUp() override
    {
        using namespace entryqueries;
        QMJournal* journal = makeJournal(context(), QStringLiteral("Journal"));
        older = makeEntry(context(), journal, utc(2024, 1, 1), QStringLiteral("OLD"));
        newer = makeEntry(context(), journal, utc(2024, 3, 1), QStringLiteral("NEW"));
        QMTestStore::save(context());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMTestStore store;
    // Both entries live in the context of the store above and are valid only as long as it is.
    QMEntry* older = nullptr;
    QMEntry* newer = nullptr;
};

TEST_F(EntryActivityAction, viewing_finds_the_existing_entries_newest_first)
{
    // Asked for in the order OLD, GONE, NEW. The identifier without an entry is left out silently,
    // and the others come back by date, so the order of the request does not carry over to the
    // action.
    const auto action = entryActivityAction(
        viewEntries({ QStringLiteral("OLD"), QStringLiteral("GONE"), QStringLiteral("NEW") }), context());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->type(), unsigned(QMEntryActivityActionTypeViewEntries));
    EXPECT_EQ(action->entries(), (QList<QMEntry*> { newer, older }));
}

TEST_F(EntryActivityAction, an_action_comes_back_even_when_no_entry_exists)
{
    // An empty request and one for unknown entries end the same way: an action of the right type
    // with no entries. A caller must therefore check the list, not just the pointer.
    const struct {
        const char* name;
        platform::UserActivity activity;
        unsigned type;
    } cases[] = {
        { "viewing nothing", viewEntries({}), QMEntryActivityActionTypeViewEntries },
        { "viewing unknown entries", viewEntries({ QStringLiteral("GONE") }), QMEntryActivityActionTypeViewEntries },
        { "editing an unknown entry", editEntry(QStringLiteral("GONE")), QMEntryActivityActionTypeEditEntry },
    };
    for (const auto& c : cases) {
        const auto action = entryActivityAction(c.activity, context());
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->type(), c.type) << c.name;
        EXPECT_TRUE(action->entries().isEmpty()) << c.name;
    }
}

TEST_F(EntryActivityAction, editing_finds_its_one_entry)
{
    const auto action = entryActivityAction(editEntry(QStringLiteral("OLD")), context());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->type(), unsigned(QMEntryActivityActionTypeEditEntry));
    // Only the entry asked for, although the journal holds a second one.
    EXPECT_EQ(action->entries(), QList<QMEntry*> { older });
}

TEST_F(EntryActivityAction, unusable_activities_give_no_action)
{
    platform::UserActivity numbers(QMViewingEntryActivityType);
    numbers.setUserInfo(QVariantMap { { QStringLiteral("entryIDs"), QVariantList { 1, 2 } } });
    platform::UserActivity info(QMViewingEntryInfoActivityType);
    // OLD does exist, so a lookup would succeed. The activity is turned down for its type alone.
    info.setUserInfo(QVariantMap { { QStringLiteral("entryID"), QStringLiteral("OLD") } });

    // The counterpart of the empty actions above: when no request can be read from the activity,
    // the result is a null pointer and not an action without entries.
    const struct {
        const char* name;
        platform::UserActivity activity;
    } cases[] = {
        { "editing without an identifier", editEntry(std::nullopt) },
        { "viewing with numbers", numbers },
        { "the entry information type", info },
        { "another type", platform::UserActivity(QStringLiteral("com.example.other")) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryActivityAction(c.activity, context()), nullptr) << c.name;
}

} // namespace

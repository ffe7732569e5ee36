/*
 * Checks the viewing and editing activities by building them and reading them back through
 * entryActivityRequest, which must return the same identifiers. Hand-made activities of the wrong
 * shape then show that the reader refuses bad input as a whole.
 */
#include "QMCore/Entries/QMEntryUserActivity.h"

#include <gtest/gtest.h>

#include <QVariantList>

TEST(QMEntryUserActivity, viewing_activity_carries_the_identifiers_in_order)
{
    // B2 stands before A1 on purpose: a builder or reader that sorted the identifiers would fail
    // the comparisons below.
    const platform::UserActivity activity = viewEntries({ QStringLiteral("B2"), QStringLiteral("A1") });
    EXPECT_EQ(activity.activityType(), QStringLiteral("com.fernwright.quillmark.viewingentry"));
    EXPECT_EQ(activity.title(), QStringLiteral("View Entry"));
    EXPECT_TRUE(activity.isEligibleForHandoff());
    ASSERT_TRUE(activity.userInfo().has_value());
    EXPECT_EQ(activity.userInfo()->keys(), QStringList{ QStringLiteral("entryIDs") });
    EXPECT_EQ(activity.userInfo()->value(QStringLiteral("entryIDs")).toStringList(),
              (QStringList{ QStringLiteral("B2"), QStringLiteral("A1") }));

    const std::optional<QMEntryActivityRequest> request = entryActivityRequest(activity);
    ASSERT_TRUE(request.has_value());
    // The leading number tells the two requests apart: viewing gives 1 and editing gives 2.
    EXPECT_EQ(*request, (QMEntryActivityRequest{ 1, { QStringLiteral("B2"), QStringLiteral("A1") } }));
}

TEST(QMEntryUserActivity, empty_viewing_list_still_asks_to_view_nothing)
{
    const platform::UserActivity activity = viewEntries({});
    ASSERT_TRUE(activity.userInfo().has_value());
    EXPECT_TRUE(activity.userInfo()->contains(QStringLiteral("entryIDs")));
    // An empty list under the key is a valid request with no identifiers, unlike a viewing
    // activity without user information, which gives no request at all.
    EXPECT_EQ(entryActivityRequest(activity), (QMEntryActivityRequest{ 1, {} }));
}

TEST(QMEntryUserActivity, editing_activity_with_and_without_an_identifier)
{
    const platform::UserActivity withID = editEntry(QStringLiteral("E1"));
    EXPECT_EQ(withID.activityType(), QStringLiteral("com.fernwright.quillmark.editingentry"));
    EXPECT_EQ(withID.title(), QStringLiteral("Edit Entry"));
    EXPECT_TRUE(withID.isEligibleForHandoff());
    ASSERT_TRUE(withID.userInfo().has_value());
    EXPECT_EQ(*withID.userInfo(), (QVariantMap{ { QStringLiteral("entryID"), QStringLiteral("E1") } }));
    EXPECT_EQ(entryActivityRequest(withID), (QMEntryActivityRequest{ 2, { QStringLiteral("E1") } }));

    // Without an identifier the user information stays unset instead of holding an empty value, so
    // the activity can be handed off but reads back as no request.
    const platform::UserActivity withoutID = editEntry(std::nullopt);
    EXPECT_FALSE(withoutID.userInfo().has_value());
    EXPECT_TRUE(withoutID.isEligibleForHandoff());
    EXPECT_FALSE(entryActivityRequest(withoutID).has_value());
}

TEST(QMEntryUserActivity, activities_of_the_wrong_shape_give_nothing)
{
    const QString viewing = QStringLiteral("com.fernwright.quillmark.viewingentry");
    const QString editing = QStringLiteral("com.fernwright.quillmark.editingentry");
    // Most rows break one thing. One number among the strings must reject the whole list, not just
    // drop that element. The last two rows carry contents that would pass under the editing or
    // viewing type, so only their type can cause the refusal; this also shows that types are
    // compared with regard to case.
    const struct {
        const char* name;
        QString type;
        std::optional<QVariantMap> userInfo;
    } cases[] = {
        { "viewing without user info", viewing, std::nullopt },
        { "viewing with numbers", viewing, QVariantMap{ { QStringLiteral("entryIDs"), QVariantList{ 1, 2 } } } },
        { "viewing with one number among strings", viewing,
            QVariantMap{ { QStringLiteral("entryIDs"), QVariantList{ QStringLiteral("A"), 2 } } } },
        { "viewing with a single string", viewing, QVariantMap{ { QStringLiteral("entryIDs"), QStringLiteral("A") } } },
        { "viewing under the editing key", viewing, QVariantMap{ { QStringLiteral("entryID"), QStringLiteral("A") } } },
        { "editing with a list", editing,
            QVariantMap{ { QStringLiteral("entryID"), QVariantList{ QStringLiteral("A") } } } },
        { "editing with a number", editing, QVariantMap{ { QStringLiteral("entryID"), 7 } } },
        { "editing with an empty map", editing, QVariantMap{} },
        { "entry information type", QStringLiteral("com.fernwright.quillmark.viewingentryinfo"),
            QVariantMap{ { QStringLiteral("entryID"), QStringLiteral("A") } } },
        { "upper-case type", viewing.toUpper(), QVariantMap{ { QStringLiteral("entryIDs"), QVariantList{} } } },
    };
    for (const auto& c : cases) {
        platform::UserActivity activity(c.type);
        // The row without user information passes nullopt here, which leaves the activity with
        // none, while the empty map row sets a map without keys.
        activity.setUserInfo(c.userInfo);
        EXPECT_FALSE(entryActivityRequest(activity).has_value()) << c.name;
    }
}

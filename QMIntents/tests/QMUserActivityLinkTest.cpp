// The continue-activity link: built from an activity, read back, and
// refused when it is another link or carries no usable activity.

#include "QMIntents/QMUserActivityLink.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

TEST(QMUserActivityLinkTest, an_activity_survives_the_link_whatever_its_texts_hold)
{
    platform::UserActivity activity(QStringLiteral("com.fernwright.quillmark.viewingentry"));
    activity.setUserInfo(QVariantMap { { QStringLiteral("entryIDs"), QVariantList { QStringLiteral("A&b=c+d %20") } },
        { QStringLiteral("year"), 2024 } });
    const QUrl link = QMContinueActivityURL(activity);
    EXPECT_TRUE(link.toString().startsWith(QStringLiteral("quillmark://continue-activity?type=")));
    EXPECT_EQ(QUrlQuery(link).queryItems().size(), 2) << "no item leaks out of the JSON text";
    const std::optional<platform::UserActivity> back = QMUserActivityFromContinueURL(QUrl(link.toString()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->activityType(), activity.activityType());
    EXPECT_EQ(back->userInfo()->value(QStringLiteral("entryIDs")).toList().value(0).toString(),
        QStringLiteral("A&b=c+d %20"));
    EXPECT_EQ(back->userInfo()->value(QStringLiteral("year")).toInt(), 2024);

    const std::optional<platform::UserActivity> bare
        = QMUserActivityFromContinueURL(QMContinueActivityURL(platform::UserActivity(QStringLiteral("RecordIntent"))));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->activityType(), QStringLiteral("RecordIntent"));
    EXPECT_FALSE(bare->userInfo().has_value());
}

TEST(QMUserActivityLinkTest, other_links_and_broken_ones_carry_no_activity)
{
    const char* links[] = {
        "quillmark://open?type=RecordIntent",
        "https://continue-activity/?type=RecordIntent",
        "quillmark://continue-activity",
        "quillmark://continue-activity?type=",
        "quillmark://continue-activity?type=X&userInfo=%5B1%5D", // a list, not an object
        "quillmark://continue-activity?type=X&userInfo=%7Bnope",
    };
    for (const char* link : links)
        EXPECT_FALSE(QMUserActivityFromContinueURL(QUrl(QString::fromUtf8(link))).has_value()) << link;
}

} // namespace

#include "QMCore/Model/QMDevicePlatform.h"
#include "QMCore/Model/QMWidgetKind.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(QMWidgetKind, raw_values_round_trip_exactly)
{
    const struct {
        QMWidgetKind kind;
        const char* raw;
    } cases[] = {
        { QMWidgetKind::dailyPrompt, "com.fernwright.quillmark.widget.dailyPrompt" },
        { QMWidgetKind::onThisDay, "com.fernwright.quillmark.widget.onThisDay" },
        { QMWidgetKind::streak, "com.fernwright.quillmark.widget.streak" },
        { QMWidgetKind::today, "com.fernwright.quillmark.widget.today" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.kind), QString::fromLatin1(c.raw));
        EXPECT_EQ(QMWidgetKindFromRawValue(QString::fromLatin1(c.raw)), c.kind);
    }
    EXPECT_EQ(QMWidgetKindAllCases.front(), QMWidgetKind::dailyPrompt);
    EXPECT_EQ(QMWidgetKindAllCases.back(), QMWidgetKind::today);
}

TEST(QMWidgetKind, near_misses_give_nothing)
{
    for (const char* raw : { "com.fernwright.quillmark.widget.Today", "COM.FERNWRIGHT.QUILLMARK.WIDGET.TODAY",
             "com.fernwright.quillmark.widget.today ", "today", "" })
        EXPECT_FALSE(QMWidgetKindFromRawValue(QString::fromLatin1(raw)).has_value()) << raw;
}

TEST(QMDevicePlatform, raw_values_descriptions_and_lookups)
{
    const struct {
        QMDevicePlatform platform;
        const char* raw;
    } cases[] = {
        { QMDevicePlatform::macOS, "macOS" },
        { QMDevicePlatform::iOS, "iOS" },
        { QMDevicePlatform::watchOS, "watchOS" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.platform), QString::fromLatin1(c.raw));
        EXPECT_EQ(description(c.platform), QString::fromLatin1(c.raw));
        EXPECT_EQ(QMDevicePlatformFromRawValue(QString::fromLatin1(c.raw)), c.platform);
    }
    for (const char* raw : { "ios", "macos", "MacOS", "watchos", "" })
        EXPECT_FALSE(QMDevicePlatformFromRawValue(QString::fromLatin1(raw)).has_value()) << raw;
}

TEST(QMDevicePlatform, hashing_keeps_cases_apart)
{
    const QSet<QMDevicePlatform> platforms { QMDevicePlatform::macOS, QMDevicePlatform::iOS,
        QMDevicePlatform::watchOS, QMDevicePlatform::iOS };
    EXPECT_EQ(platforms.size(), 3);
    const QSet<QMWidgetKind> kinds(QMWidgetKindAllCases.begin(), QMWidgetKindAllCases.end());
    EXPECT_EQ(kinds.size(), 4);
}

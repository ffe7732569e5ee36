#include "QMCore/Model/QMDevicePlatform.h"
#include "QMCore/Model/QMTimeZoneGMT.h"
#include "QMCore/Model/QMWidgetKind.h"

#include <gtest/gtest.h>

#include <QDateTime>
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

TEST(QMTimeZone, gmt_has_no_offset_at_any_date_and_is_shared)
{
    for (const QTimeZone* zone : { &QMTimeZone::gmt(), &QMTimeZone::gmtTimeZone() }) {
        ASSERT_TRUE(zone->isValid());
        for (const char* iso : { "2024-01-15T12:00:00Z", "2024-07-15T12:00:00Z", "1970-01-01T00:00:00Z",
                 "2038-03-28T01:30:00Z" }) {
            const QDateTime at = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
            EXPECT_EQ(zone->offsetFromUtc(at), 0) << iso;
            EXPECT_FALSE(zone->isDaylightTime(at)) << iso;
        }
    }
    EXPECT_EQ(&QMTimeZone::gmt(), &QMTimeZone::gmt());
    EXPECT_EQ(&QMTimeZone::gmtTimeZone(), &QMTimeZone::gmtTimeZone());
    EXPECT_EQ(QMTimeZone::gmt(), QMTimeZone::gmtTimeZone());
}

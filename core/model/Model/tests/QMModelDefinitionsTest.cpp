// Widget kinds and device platforms: raw value round trips, near misses, descriptions, lookups and
// hashes.
#include "core/model/Model/QMDevicePlatform.h"
#include "core/model/Model/QMWidgetKind.h"

#include <gtest/gtest.h>

#include <QSet>

// Pins the strings behind two enums by comparing them with literals written out here, so a changed
// string fails even when both conversions still agree with each other. Each kind of value is taken
// to its string and back, then strings that nearly match are offered to the lookup. The last test
// ties hashing to the same strings, walking the lists of all cases.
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
    // The lookup has to match the whole string exactly: wrong case, a trailing space, the last
    // component alone and an empty string all give nullopt.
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
        // For platforms the description is the raw value itself, so both are checked against one
        // literal.
        EXPECT_EQ(description(c.platform), QString::fromLatin1(c.raw));
        EXPECT_EQ(QMDevicePlatformFromRawValue(QString::fromLatin1(c.raw)), c.platform);
    }
    for (const char* raw : { "ios", "macos", "MacOS", "watchos", "" })
        EXPECT_FALSE(QMDevicePlatformFromRawValue(QString::fromLatin1(raw)).has_value()) << raw;
}

// Hashes are the raw values' (seed passed on), so no two cases share one.
TEST(QMDevicePlatform, hashes_follow_the_raw_values)
{
    // A seed other than zero, qHash's default, shows that the caller's seed reaches the string
    // hash.
    const size_t seed = 11;
    QSet<size_t> platformHashes;
    for (const QMDevicePlatform platform : QMDevicePlatformAllCases) {
        EXPECT_EQ(qHash(platform, seed), qHash(rawValue(platform), seed)) << rawValue(platform).toStdString();
        platformHashes.insert(qHash(platform, seed));
    }
    // Equal hashes would collapse in the set, so a full count means that no two cases collide
    // under this seed.
    EXPECT_EQ(platformHashes.size(), qsizetype(QMDevicePlatformAllCases.size()));
    QSet<size_t> kindHashes;
    for (const QMWidgetKind kind : QMWidgetKindAllCases) {
        EXPECT_EQ(qHash(kind, seed), qHash(rawValue(kind), seed)) << rawValue(kind).toStdString();
        kindHashes.insert(qHash(kind, seed));
    }
    EXPECT_EQ(kindHashes.size(), qsizetype(QMWidgetKindAllCases.size()));
}

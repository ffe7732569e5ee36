// The analytics buckets: count bounds, export sizes in binary megabytes, single-precision
// percentages and dictionaries without absent values.
#include "core/services/Analytics/QMAnalytics.h"
#include "core/model/UsageEvents/QMPathlogEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(QMAnalytics, count_buckets_at_their_bounds)
{
    using Bucket = QString (*)(uint64_t);
    // The function pointer lets one table serve four bucket functions. A lower bound belongs to
    // its bucket and an upper one to the next: 99 entries give "0-100" and 100 give "100-250".
    // Zero has a name of its own, and the last bucket is open, so the largest uint64_t still gets
    // a name. Tags are named one by one up to 50, and from 51 on they fall into ranges.
    const struct {
        Bucket bucket;
        uint64_t count;
        const char* expected;
    } cases[] = {
        { QMAnalytics::bucketNameForEntryCount, 0, "0" },
        { QMAnalytics::bucketNameForEntryCount, 1, "0-100" },
        { QMAnalytics::bucketNameForEntryCount, 99, "0-100" },
        { QMAnalytics::bucketNameForEntryCount, 100, "100-250" },
        { QMAnalytics::bucketNameForEntryCount, 999, "500-1K" },
        { QMAnalytics::bucketNameForEntryCount, 15999, "8K-16K" },
        { QMAnalytics::bucketNameForEntryCount, 16000, "16K+" },
        { QMAnalytics::bucketNameForEntryCount, std::numeric_limits<uint64_t>::max(), "16K+" },
        { QMAnalytics::bucketNameForCharCount, 0, "0" },
        { QMAnalytics::bucketNameForCharCount, 9, "0-10" },
        { QMAnalytics::bucketNameForCharCount, 10, "10-20" },
        { QMAnalytics::bucketNameForCharCount, 49, "20-50" },
        { QMAnalytics::bucketNameForCharCount, 4999, "2K-5K" },
        { QMAnalytics::bucketNameForCharCount, 99999, "50K-100K" },
        { QMAnalytics::bucketNameForCharCount, 100000, "100K+" },
        { QMAnalytics::bucketNameForWordCount, 0, "0" },
        { QMAnalytics::bucketNameForWordCount, 1, "0-1" },
        { QMAnalytics::bucketNameForWordCount, 2, "2-5" },
        { QMAnalytics::bucketNameForWordCount, 5, "5-15" },
        { QMAnalytics::bucketNameForWordCount, 29, "15-30" },
        { QMAnalytics::bucketNameForWordCount, 30, "30-50" },
        { QMAnalytics::bucketNameForWordCount, 49999, "10K-50K" },
        { QMAnalytics::bucketNameForWordCount, 50000, "50K+" },
        { QMAnalytics::bucketNameForTagCount, 0, "0" },
        { QMAnalytics::bucketNameForTagCount, 7, "7" },
        { QMAnalytics::bucketNameForTagCount, 50, "50" },
        { QMAnalytics::bucketNameForTagCount, 51, "50-100" },
        { QMAnalytics::bucketNameForTagCount, 100, "100-200" },
        { QMAnalytics::bucketNameForTagCount, 9999, "5K-10K" },
        { QMAnalytics::bucketNameForTagCount, 10000, "10K+" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bucket(c.count), QString::fromLatin1(c.expected)) << c.count << " -> " << c.expected;
}

TEST(QMAnalytics, export_sizes_use_binary_megabytes)
{
    // A megabyte here is 1,048,576 bytes. One byte less is still "<1MB", and 2,097,151 bytes, one
    // short of two megabytes, is still "1MB-2MB". 1,073,741,824 bytes are 1024 megabytes and open
    // the last bucket. The size is signed, so negative values down to the smallest are included
    // and count as nothing.
    const struct {
        int64_t size;
        const char* expected;
    } cases[] = {
        { -5, "0" },
        { 0, "0" },
        { 1, "<1MB" },
        { 1048575, "<1MB" },
        { 1048576, "1MB-2MB" },
        { 2097151, "1MB-2MB" },
        { 2097152, "2MB-4MB" },
        { 536870911, "256MB-512MB" },
        { 1073741823, "512MB-1GB" },
        { 1073741824, "1GB+" },
        { std::numeric_limits<int64_t>::min(), "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMAnalytics::bucketNameForExportFileSize(c.size), QString::fromLatin1(c.expected)) << c.size;
}

TEST(QMAnalytics, percentages_compare_in_single_precision)
{
    // Lower bounds belong to their bucket here too: 0.1f gives "10-20%", while the nearest float
    // below it gives "0-10%". "0%" and "100%" are kept for the ends, so 0.05 is not "0%" and 0.95
    // is not "100%". Values outside the range go to the nearer end. NaN compares false with every
    // number and so needs a result of its own, "0%".
    const struct {
        float fraction;
        const char* expected;
    } cases[] = {
        { 0.95f, "90-100%" },
        { 1.0f, "100%" },
        { 1.5f, "100%" },
        { 0.05f, "0-10%" },
        { 0.0f, "0%" },
        { -0.3f, "0%" },
        { std::nanf(""), "0%" },
        { 0.1f, "10-20%" },
        { std::nextafter(0.1f, 0.0f), "0-10%" },
        { 0.5f, "50-60%" },
        { 0.8999f, "80-90%" },
        { 0.2f, "20-30%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMAnalytics::bucketNameForPercentage(c.fraction), QString::fromLatin1(c.expected)) << c.fraction;
    EXPECT_EQ(QMAnalytics::paramNameForBool(true), QStringLiteral("Yes"));
    EXPECT_EQ(QMAnalytics::paramNameForBool(false), QStringLiteral("No"));
}

TEST(QMAnalytics, dictionary_builders_drop_absent_values)
{
    // An invalid QVariant marks a value as absent. "b" must be missing from the result altogether;
    // a key with an empty value would make the maps differ.
    const std::vector<QMDictionaryPair> pairs = { { "a", 1 }, { "b", QVariant() }, { "c", QStringLiteral("3") } };
    const QVariantMap expected { { "a", 1 }, { "c", QStringLiteral("3") } };
    EXPECT_EQ(_dictof(pairs), expected);
    // The second builder must follow the same rules as the first, so both are held to the same
    // expected map.
    EXPECT_EQ(_mdictof(pairs), expected);
    // No pairs, and pairs that are all absent, both give an empty map and not an error.
    EXPECT_TRUE(_dictof({}).isEmpty());
    EXPECT_TRUE(_dictof({ { "x", QVariant() } }).isEmpty());
    // A later key replaces an earlier one; an absent later value leaves it.
    EXPECT_EQ(_dictof({ { "k", 1 }, { "k", 2 } }), (QVariantMap { { "k", 2 } }));
    EXPECT_EQ(_dictof({ { "k", 1 }, { "k", QVariant() } }), (QVariantMap { { "k", 1 } }));
}

// The coarse analytics buckets: entry, character, word and tag counts, export file sizes and
// percentages mapped to their names.
#include "core/services/Analytics/QMAnalytics.h"

#include <initializer_list>
#include <utility>

namespace {

// One table row: the inclusive lower bound and the name reported from there up to the bound of the
// row above it.
template <typename T> using Bucket = std::pair<T, const char*>;

// The name of the first row, from the top, whose inclusive lower bound
// `value` reaches.
template <typename T> QString bucketName(T value, std::initializer_list<Bucket<T>> rows, const char* below)
{
    // The first match wins, so rows must run from the highest bound to the lowest; a smaller bound
    // placed earlier would swallow the larger ones. An entry count of 300 fails every row down to
    // 500, reaches 250 and gives "250-500".
    for (const auto& [lowerBound, name] : rows) {
        if (value >= lowerBound)
            return QString::fromLatin1(name);
    }
    return QString::fromLatin1(below);
}

} // namespace

QString QMAnalytics::bucketNameForEntryCount(uint64_t count)
{
    // The last row starts at 1, so "0-100" covers 1 to 99 and an empty store is kept apart as "0".
    // A count of exactly 100 already belongs to "100-250".
    return bucketName<uint64_t>(count,
        { { 16000, "16K+" }, { 8000, "8K-16K" }, { 4000, "4K-8K" }, { 2000, "2K-4K" }, { 1000, "1K-2K" },
            { 500, "500-1K" }, { 250, "250-500" }, { 100, "100-250" }, { 1, "0-100" } },
        "0");
}

QString QMAnalytics::bucketNameForCharCount(uint64_t count)
{
    return bucketName<uint64_t>(count,
        { { 100000, "100K+" }, { 50000, "50K-100K" }, { 10000, "10K-50K" }, { 5000, "5K-10K" }, { 2000, "2K-5K" },
            { 1000, "1K-2K" }, { 500, "500-1K" }, { 200, "200-500" }, { 100, "100-200" }, { 50, "50-100" },
            { 20, "20-50" }, { 10, "10-20" }, { 1, "0-10" } },
        "0");
}

QString QMAnalytics::bucketNameForWordCount(uint64_t count)
{
    // Low counts are split finely: 1 gives "0-1", 2 to 4 give "2-5", and 5 moves on to "5-15".
    return bucketName<uint64_t>(count,
        { { 50000, "50K+" }, { 10000, "10K-50K" }, { 5000, "5K-10K" }, { 2000, "2K-5K" }, { 1000, "1K-2K" },
            { 500, "500-1K" }, { 200, "200-500" }, { 100, "100-200" }, { 50, "50-100" }, { 30, "30-50" },
            { 15, "15-30" }, { 5, "5-15" }, { 2, "2-5" }, { 1, "0-1" } },
        "0");
}

QString QMAnalytics::bucketNameForTagCount(uint64_t count)
{
    if (count <= 50)
        return QString::number(count);
    // Counts up to 50 have returned by now, so what falls below the last row is 51 to 99. That is
    // why the fallback is a range here and not "0".
    return bucketName<uint64_t>(count,
        { { 10000, "10K+" }, { 5000, "5K-10K" }, { 2000, "2K-5K" }, { 1000, "1K-2K" }, { 500, "500-1K" },
            { 200, "200-500" }, { 100, "100-200" } },
        "50-100");
}

QString QMAnalytics::bucketNameForExportFileSize(int64_t size)
{
    // The 64-bit type keeps the products below in 64 bits. A size of 3000000 bytes reaches 2 * MB
    // (2097152) but not 4 * MB, giving "2MB-4MB".
    constexpr int64_t MB = 1048576;
    return bucketName<int64_t>(size,
        { { 1024 * MB, "1GB+" }, { 512 * MB, "512MB-1GB" }, { 256 * MB, "256MB-512MB" }, { 128 * MB, "128MB-256MB" },
            { 64 * MB, "64MB-128MB" }, { 32 * MB, "32MB-64MB" }, { 16 * MB, "16MB-32MB" }, { 8 * MB, "8MB-16MB" },
            { 4 * MB, "4MB-8MB" }, { 2 * MB, "2MB-4MB" }, { MB, "1MB-2MB" }, { 1, "<1MB" } },
        "0");
}

QString QMAnalytics::bucketNameForPercentage(float fraction)
{
    // Compared in single precision against single-precision constants; NaN
    // passes no test.
    if (fraction >= 1.0f)
        return QStringLiteral("100%");
    // A fraction under 0.1 reaches no row, so the fallback is picked by sign: 0.05 gives "0-10%".
    // A full 1 has to be caught above, or it would land in "90-100%".
    return bucketName<float>(fraction,
        { { 0.9f, "90-100%" }, { 0.8f, "80-90%" }, { 0.7f, "70-80%" }, { 0.6f, "60-70%" }, { 0.5f, "50-60%" },
            { 0.4f, "40-50%" }, { 0.3f, "30-40%" }, { 0.2f, "20-30%" }, { 0.1f, "10-20%" } },
        fraction > 0.0f ? "0-10%" : "0%");
}

QString QMAnalytics::paramNameForBool(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

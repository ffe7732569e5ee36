// Counts for a key: numbers become integers and anything else zero.
#include "core/model/SyncRecords/Coding/QMCountForKey.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Looks up eight keys in one map and compares the counts, printing the key on failure so that a
// broken row names itself.
TEST(QMCountForKey, numbers_become_integers_and_anything_else_zero)
{
    const QVariantMap dictionary {
        { QStringLiteral("int"), 7 },
        { QStringLiteral("long"), qint64(1) << 40 },
        { QStringLiteral("double"), 3.9 },
        { QStringLiteral("negative"), -2.5 },
        { QStringLiteral("text"), QStringLiteral("12") },
        { QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN() },
        { QStringLiteral("null"), QVariant() },
    };
    // Fractions are cut toward zero: 3.9 gives 3 and -2.5 gives -2, where rounding down would give
    // -3. Text is not parsed, so "12" counts as 0.
    const struct {
        const char* key;
        qint64 count;
    } cases[] = {
        { "int", 7 },
        { "long", qint64(1) << 40 },
        { "double", 3 },
        { "negative", -2 },
        { "text", 0 },
        { "nan", 0 },
        { "null", 0 },
        { "absent", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(countForKey(dictionary, QString::fromLatin1(c.key)), c.count) << c.key;
}

} // namespace
